// Implements the conversion between a variable of the data-set model and the attribute record
// that modules exchange with the host (QorVariableAttributes, qor/data_set.h).
//
// Invariant: from_attribute_record(to_attribute_record(v)) gives v back for every valid v.
#pragma once

#include <string>

#include "host/data/variable.h"
#include "qor/abi.h"

namespace qor::data {

// Fills `record` from `v` (names and labels blank-padded, formats upper case).
void to_attribute_record(const Variable& v, QorVariableAttributes& record);

// Reads a record a module filled. False with `problem` saying what is wrong: an invalid name,
// type or length, or a length field beyond its text.
bool from_attribute_record(const QorVariableAttributes& record, Variable& v, std::string& problem);

// Resets a record: numeric, length 8, blank name and label, no formats.
void clear_attribute_record(QorVariableAttributes& record);

}  // namespace qor::data
