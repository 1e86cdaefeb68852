/* Time values as the host and the modules exchange them: doubles on one epoch whose day 0 is
 * 1 January 1960, a Friday. A date counts days; a datetime or a time counts seconds.
 *
 * Invariant: a datetime divided by QOR_SECONDS_PER_DAY and rounded down is the day number of
 * its date, and a day number times QOR_SECONDS_PER_DAY is the datetime of its first second.
 */
#pragma once

/* Seconds in a day (a double, as every time value is). */
#define QOR_SECONDS_PER_DAY 86400.0
