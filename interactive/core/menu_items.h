// The items of ZQ's menu bar that more than one file greys, checks or reads, by the number the
// menu bar (host/windows/menus/zqwindow.json) gives each; the names follow the items' labels.
// Invariant: a number here is the one in the menu bar; each is written in this file only.
#pragma once

#include <cstdint>

namespace zq {

// File and Edit.
inline constexpr int32_t MENU_SETTINGS = 2796;
inline constexpr int32_t MENU_INSERT_TASK = 2776;
inline constexpr int32_t MENU_INSERT_SUBTASK = 2777;
inline constexpr int32_t MENU_COPY_TASK = 2778;
inline constexpr int32_t MENU_DELETE_TASK = 2780;
inline constexpr int32_t MENU_DELETE_TASK_AND_SUBTASKS = 2798;
inline constexpr int32_t MENU_ENTER_PROGRESS_MODE = 2759;
inline constexpr int32_t MENU_LEAVE_PROGRESS_MODE = 2760;

// View: columns, outline, filter, sort, rows and bars.
inline constexpr int32_t MENU_COLUMNS_ACTIVITY = 2718;
inline constexpr int32_t MENU_COLUMNS_SCHEDULE = 2719;
inline constexpr int32_t MENU_COLUMNS_RESOURCE = 2720;
inline constexpr int32_t MENU_COLUMNS_ID = 2721;
inline constexpr int32_t MENU_COLUMNS_ALIGNMENT = 2722;
inline constexpr int32_t MENU_COLUMNS_PROGRESS = 2723;
inline constexpr int32_t MENU_COLUMNS_BASELINE = 2772;
inline constexpr int32_t MENU_OUTLINE = 2779;
inline constexpr int32_t MENU_OUTLINE_ALL_LEVELS = 2797;
inline constexpr int32_t MENU_OUTLINE_LEVEL_1 = 2781;
inline constexpr int32_t MENU_OUTLINE_LEVEL_2 = 2782;
inline constexpr int32_t MENU_OUTLINE_LEVEL_3 = 2783;
inline constexpr int32_t MENU_PROJECT_SUMMARY = 2771;
inline constexpr int32_t MENU_FILTER_ALL_TASKS = 1901;
inline constexpr int32_t MENU_FILTER_FINISHED = 1902;
inline constexpr int32_t MENU_FILTER_CRITICAL = 1903;
inline constexpr int32_t MENU_FILTER_STARTING = 1904;
inline constexpr int32_t MENU_FILTER_NOT_FINISHED = 1905;
inline constexpr int32_t MENU_FILTER_MILESTONES = 1906;
inline constexpr int32_t MENU_FILTER_LINKED = 1907;
inline constexpr int32_t MENU_FILTER_USING_RESOURCE = 1908;
inline constexpr int32_t MENU_SORT_RESOURCE_START = 2784;
inline constexpr int32_t MENU_SORT_RESOURCE_START_LATEST = 2785;
inline constexpr int32_t MENU_HIDE_ROW = 1956;
inline constexpr int32_t MENU_ACTUAL_BARS = 2773;
inline constexpr int32_t MENU_RESOURCE_BARS = 2774;
inline constexpr int32_t MENU_BASELINE_BARS = 2775;

// Baseline.
inline constexpr int32_t MENU_SET_BASELINE = 2761;
inline constexpr int32_t MENU_SET_BASELINE_RESOURCE = 2765;
inline constexpr int32_t MENU_SET_BASELINE_ACTUAL = 2766;
inline constexpr int32_t MENU_FILL_BASELINE = 2790;
inline constexpr int32_t MENU_FILL_BASELINE_RESOURCE = 2769;
inline constexpr int32_t MENU_FILL_BASELINE_ACTUAL = 2770;
inline constexpr int32_t MENU_REPLACE_BASELINE = 2791;
inline constexpr int32_t MENU_REPLACE_BASELINE_EARLY = 2792;
inline constexpr int32_t MENU_REPLACE_BASELINE_LATE = 2793;
inline constexpr int32_t MENU_REPLACE_BASELINE_RESOURCE = 2794;
inline constexpr int32_t MENU_REPLACE_BASELINE_ACTUAL = 2795;
inline constexpr int32_t MENU_REMOVE_BASELINE = 2762;

// Scale: the intervals of the time axis, shortest first.
inline constexpr int32_t MENU_INTERVAL_SECOND = 2787;
inline constexpr int32_t MENU_INTERVAL_MINUTE = 2788;
inline constexpr int32_t MENU_INTERVAL_HOUR = 2789;
inline constexpr int32_t MENU_INTERVAL_DAY = 2799;
inline constexpr int32_t MENU_INTERVAL_WEEK = 1973;
inline constexpr int32_t MENU_INTERVAL_MONTH = 1974;
inline constexpr int32_t MENU_INTERVAL_QUARTER = 1975;
inline constexpr int32_t MENU_INTERVAL_YEAR = 1976;

// The items that act on the task table's current row: the table makes them available while it
// has one.
inline constexpr int32_t MENU_ROW_ITEMS[] = {MENU_INSERT_TASK, MENU_INSERT_SUBTASK,           MENU_COPY_TASK,
                                             MENU_DELETE_TASK, MENU_DELETE_TASK_AND_SUBTASKS, MENU_HIDE_ROW};

}  // namespace zq
