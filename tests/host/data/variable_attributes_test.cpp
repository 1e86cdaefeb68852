// Tests the attribute records that modules exchange with the host.
#include "host/data/variable_attributes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qor::data {
namespace {

// Each variable is written to a record and read back, and the result must equal the original in
// every field; the cases reach a 32-character name and a 256-byte string in the fourth field.
TEST(VariableAttributes, RecordsRoundTrip) {
  const Variable variables[] = {
      {"E_START", VarType::numeric, 8, "Early Start", {"DATE", 9, 0}, {"DATE", 9, 0}},
      {"NOTE", VarType::character, 200, std::string(256, 'L'), {"$", 200, 0}, {}},
      {std::string(32, 'N'), VarType::numeric, 8, "", {"", 10, 2}, {}},
  };
  for (const Variable& v : variables) {
    SCOPED_TRACE(v.name);
    QorVariableAttributes record;
    to_attribute_record(v, record);
    Variable back;
    std::string problem;
    // On failure from_attribute_record fills problem with the reason, and the assertion message
    // shows it.
    ASSERT_TRUE(from_attribute_record(record, back, problem)) << problem;
    EXPECT_EQ(back, v);
  }
}

TEST(VariableAttributes, ClearedRecordIsANumericTemplate) {
  QorVariableAttributes record;
  // Filling every byte with 'x' first means any checked field that clear_attribute_record left
  // alone would still hold 'x' bytes and fail below.
  std::memset(&record, 'x', sizeof record);
  clear_attribute_record(record);
  EXPECT_EQ(record.type, QOR_VAR_NUMERIC);
  EXPECT_EQ(record.length, 8);
  EXPECT_EQ(record.name_length, 0);
  // The label is padded with blanks across all 256 bytes, not filled with zeros.
  EXPECT_EQ(std::string(record.label, sizeof record.label), std::string(256, ' '));
  EXPECT_EQ(record.format.name_length, 0);
}

// Every case starts from the same valid numeric record for X1 and spoils a single field, so the
// refusal can only come from that field.
TEST(VariableAttributes, BadRecordsAreRefused) {
  struct Case {
    const char* name;
    void (*spoil)(QorVariableAttributes&);
  };
  const Case cases[] = {
      {"no name", [](QorVariableAttributes& r) { r.name_length = 0; }},
      {"name length beyond the field", [](QorVariableAttributes& r) { r.name_length = 33; }},
      {"invalid name", [](QorVariableAttributes& r) { r.name[0] = '1'; }},
      {"unknown type", [](QorVariableAttributes& r) { r.type = 3; }},
      {"numeric of 4 bytes", [](QorVariableAttributes& r) { r.length = 4; }},
      {"negative label length", [](QorVariableAttributes& r) { r.label_length = -1; }},
      {"negative format width", [](QorVariableAttributes& r) { r.format.width = -2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorVariableAttributes record;
    to_attribute_record({"X1", VarType::numeric, 8, "", {}, {}}, record);
    c.spoil(record);
    Variable v;
    std::string problem;
    EXPECT_FALSE(from_attribute_record(record, v, problem));
    // A refused record must also come with a reason, not just a false result.
    EXPECT_FALSE(problem.empty());
  }
}

}  // namespace
}  // namespace qor::data
