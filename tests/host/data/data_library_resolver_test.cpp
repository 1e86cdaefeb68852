// Tests the parser's view of the data library: handles for named data sets, their variables,
// the defaults of DATA= and OUT=, and errors as one sentence naming the data set.
#include "host/data/data_library_resolver.h"

#include <gtest/gtest.h>

#include "host/data/sidecar.h"
#include "host/lang/data_set_resolver.h"
#include "tests/host/data/step_fixture.h"

namespace qor::data {
namespace {

class ResolverTest : public StepFixture {
 protected:
  ResolverTest() {
    install_data_library_resolver();
    put_file("acts.csv", "ACT,DUR\nA,1\n");
  }
  ~ResolverTest() override { lang::set_data_set_resolver(nullptr); }

  static lang::DataSetResolver& resolver() { return *lang::data_set_resolver(); }
};

TEST_F(ResolverTest, NamesDataSetsAndListsTheirVariables) {
  step([] {
    std::string error;
    QorDataSet* ds =
        resolver().name_data_set({"work.acts", lang::DataSetMode::input, true, "rename=(dur=days)"}, error);
    ASSERT_NE(ds, nullptr) << error;
    EXPECT_EQ(resolver().display_name(ds), "WORK.ACTS");
    std::vector<lang::VariableInfo> vars;
    ASSERT_TRUE(resolver().variables(ds, vars, error));
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[0].name, "ACT");
    EXPECT_FALSE(vars[0].numeric);
    EXPECT_EQ(vars[1].name, "days");
    EXPECT_TRUE(vars[1].numeric);

    QorDataSet* out = resolver().name_data_set({"'new plan'", lang::DataSetMode::output, false, ""}, error);
    ASSERT_NE(out, nullptr) << error;
    ASSERT_TRUE(resolver().variables(out, vars, error));
    EXPECT_TRUE(vars.empty());  // an output has no variables before it is defined
  });
}

TEST_F(ResolverTest, ErrorsAreSentencesNamingTheDataSet) {
  step([] {
    struct Case {
      lang::DataSetRequest request;
      const char* part;
    };
    const Case cases[] = {
        {{"nothere", lang::DataSetMode::input, false, ""}, "WORK.NOTHERE"},
        {{"acts", lang::DataSetMode::input, true, "where=(x)"}, "WORK.ACTS"},
        {{"nolib.x", lang::DataSetMode::output, false, ""}, "NOLIB"},
        {{"1bad", lang::DataSetMode::output, false, ""}, "1bad"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.part);
      std::string error;
      EXPECT_EQ(resolver().name_data_set(c.request, error), nullptr);
      EXPECT_NE(error.find(c.part), std::string::npos) << error;
    }
  });
}

// A column typed character by its cells is explained by the first cell that made it so, found
// through KEEP= and RENAME=; a data set with a sidecar says nothing more than its type.
TEST_F(ResolverTest, CharacterEvidenceNamesFileRowColumnAndValue) {
  put_file("tasks.csv", "act,note,dur\nA,x,2\nB,y,4d\n");
  put_file("typed.csv", "act,dur\nA,x\n");
  DataSetMeta typed_meta;
  for (const char* name : {"act", "dur"}) {
    Variable v;
    v.name = name;
    v.type = VarType::character;
    v.length = 1;
    typed_meta.variables.push_back(v);
  }
  put_file("typed.csv-metadata.json", write_sidecar(typed_meta, "typed.csv"));
  step([] {
    std::string error;
    QorDataSet* ds =
        resolver().name_data_set({"tasks", lang::DataSetMode::input, true, "keep=act dur rename=(dur=days)"}, error);
    ASSERT_NE(ds, nullptr) << error;
    const std::string evidence = resolver().character_evidence(ds, 2);
    EXPECT_NE(evidence.find("Row 3 of "), std::string::npos) << evidence;
    EXPECT_NE(evidence.find("tasks.csv has \"4d\" in column 3 (dur)"), std::string::npos) << evidence;
    EXPECT_NE(evidence.find("ISO 8601 date"), std::string::npos) << evidence;
    EXPECT_NE(resolver().character_evidence(ds, 1).find("has \"A\" in column 1 (act)"), std::string::npos);

    QorDataSet* typed = resolver().name_data_set({"typed", lang::DataSetMode::input, false, ""}, error);
    ASSERT_NE(typed, nullptr) << error;
    EXPECT_EQ(resolver().character_evidence(typed, 2), "");
  });
}

TEST_F(ResolverTest, DefaultsOfDataAndOut) {
  step([] {
    std::string error;
    EXPECT_EQ(resolver().default_input(error), nullptr);  // nothing created yet
    EXPECT_TRUE(error.empty());
    QorDataSet* out = resolver().default_output(error);
    ASSERT_NE(out, nullptr) << error;
    EXPECT_EQ(resolver().display_name(out), "WORK.DATA1");
  });
}

}  // namespace
}  // namespace qor::data
