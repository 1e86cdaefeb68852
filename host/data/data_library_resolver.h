// Implements the statement parser's view of the data library (lang::DataSetResolver): the
// handles of data sets that statements name, their variables, and the defaults of DATA= and
// OUT=, all served by data_set_handle.h.
//
// Uses only data_set_handle.h and the resolver interface of host/lang; the parser never sees
// how data sets are stored.
#pragma once

namespace qor::data {

// Makes the data library the parser's resolver for the process. Called once at start-up,
// before the first step; calling it again changes nothing.
void install_data_library_resolver();

}  // namespace qor::data
