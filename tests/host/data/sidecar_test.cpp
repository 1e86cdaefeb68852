// Tests the metadata sidecar: every attribute survives a write and a read, and each way a
// sidecar can be wrong is reported.
#include "host/data/sidecar.h"

#include <gtest/gtest.h>

namespace qor::data {
namespace {

DataSetMeta sample_meta() {
  DataSetMeta meta;
  meta.type = "SCHEDULE";
  meta.label = "Early schedule \xE2\x80\x94 \"draft\"";
  Variable act{"ACT", VarType::character, 12, "Activity", {}, {"$", 12, 0}};
  Variable start{"E_START", VarType::numeric, 8, "Early Start", {"DATE", 9, 0}, {"DATE", 9, 0}};
  Variable dur{"dur", VarType::numeric, 8, "", {"", 8, 2}, {}};
  meta.variables = {act, start, dur};
  return meta;
}

TEST(Sidecar, WriteThenReadGivesTheSameMeta) {
  const DataSetMeta meta = sample_meta();
  const std::string text = write_sidecar(meta, "schedule.csv");
  EXPECT_NE(text.find("\"@context\": \"http://www.w3.org/ns/csvw\""), std::string::npos);
  EXPECT_NE(text.find("\"url\": \"schedule.csv\""), std::string::npos);
  DataSetMeta back;
  DataError error;
  ASSERT_TRUE(read_sidecar(text, "s.json", back, error)) << describe(error);
  EXPECT_EQ(back, meta);
}

TEST(Sidecar, AcceptsTheVocabularysOtherSpellings) {
  const char* text = R"({"tableSchema": {"columns": [
      {"name": "a", "titles": ["Label A", "other"], "datatype": {"base": "integer"}},
      {"name": "b", "qor:length": 3},
      {"name": "c", "datatype": "double", "qor:format": {"name": "date", "width": 7}}]}})";
  DataSetMeta meta;
  DataError error;
  ASSERT_TRUE(read_sidecar(text, "s.json", meta, error)) << describe(error);
  ASSERT_EQ(meta.variables.size(), 3u);
  EXPECT_EQ(meta.variables[0].type, VarType::numeric);
  EXPECT_EQ(meta.variables[0].label, "Label A");
  EXPECT_EQ(meta.variables[1].type, VarType::character);  // no datatype means string
  EXPECT_EQ(meta.variables[1].length, 3);
  EXPECT_EQ(meta.variables[2].format, (FormatSpec{"DATE", 7, 0}));
}

TEST(Sidecar, BadSidecarsAreReported) {
  struct Case {
    const char* name;
    const char* text;
    int64_t line;  // of a JSON syntax error, else 0
  };
  const Case cases[] = {
      {"not JSON", "{\"tableSchema\": ", 1},
      {"not an object", "[]", 0},
      {"no columns", R"({"tableSchema": {}})", 0},
      {"bad name", R"({"tableSchema": {"columns": [{"name": "1x", "qor:length": 2}]}})", 0},
      {"repeated name",
       R"({"tableSchema": {"columns": [{"name": "a", "datatype": "number"},
                                       {"name": "A", "datatype": "number"}]}})",
       0},
      {"string without length", R"({"tableSchema": {"columns": [{"name": "a"}]}})", 0},
      {"length too big", R"({"tableSchema": {"columns": [{"name": "a", "qor:length": 40000}]}})", 0},
      {"fractional length", R"({"tableSchema": {"columns": [{"name": "a", "qor:length": 2.5}]}})", 0},
      {"number of length 4", R"({"tableSchema": {"columns": [{"name": "a", "datatype": "number", "qor:length": 4}]}})",
       0},
      {"unknown datatype", R"({"tableSchema": {"columns": [{"name": "a", "datatype": "boolean"}]}})", 0},
      {"type too long", R"({"qor:type": "TOOLONGTYPE", "tableSchema": {"columns": []}})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSetMeta meta;
    DataError error;
    EXPECT_FALSE(read_sidecar(c.text, "s.json", meta, error));
    EXPECT_EQ(error.kind, ErrorKind::sidecar_invalid);
    EXPECT_EQ(error.file, "s.json");
    EXPECT_EQ(error.row, c.line);
    EXPECT_TRUE(meta.variables.empty());
  }
}

TEST(UnknownFormatNames, NamesEachFormatTheHostDoesNotKnow) {
  DataSetMeta meta = sample_meta();  // DATE, $, w.d: all known
  EXPECT_TRUE(unknown_format_names(meta, "WORK.S").empty());
  meta.variables.push_back({"X", VarType::numeric, 8, "", {"NOSUCHF", 8, 0}, {"BEST", 12, 0}});
  meta.variables.push_back({"Y", VarType::numeric, 8, "", {"BEST", 12, 0}, {"NOREAD", 8, 0}});
  EXPECT_EQ(unknown_format_names(meta, "WORK.S"),
            (std::vector<std::string>{"WORK.S: the format NOSUCHF of variable X is not known to the host; it is kept "
                                      "but not used.",
                                      "WORK.S: the informat NOREAD of variable Y is not known to the host; it is kept "
                                      "but not used."}));
}

}  // namespace
}  // namespace qor::data
