// Tests update access by key on a settings data set: select, read (2049 when absent), replace,
// append, and the write-back under the commit rule.
#include "host/data/keyed_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/data/data_set_reader.h"
#include "host/data/missing_value.h"
#include "host/data/output_commit.h"
#include "host/data/sidecar.h"
#include "tests/host/data/file_text.h"
#include "tests/host/data/temp_directory.h"

namespace qor::data {
namespace {

class KeyedTableTest : public ::testing::Test {
 protected:
  // The data set has three rows: FN_PSZ's PRATCVAL cell is a single blank and FN_FNM's PRATNVAL
  // cell is empty, which reads as missing.
  KeyedTableTest() {
    loc_.csv = dir_.path() / "attr.csv";
    loc_.sidecar = dir_.path() / "attr.csv-metadata.json";
    loc_.display = "WORK.ATTR";
    meta_.variables = {{"PROJATTR", VarType::character, 8, "", {}, {}},
                       {"PRATCVAL", VarType::character, 200, "", {}, {}},
                       {"PRATNVAL", VarType::numeric, 8, "", {}, {}}};
    std::ofstream(loc_.csv) << "PROJATTR,PRATCVAL,PRATNVAL\n"
                               "FN_FNM,Sans,\n"
                               "FN_PSZ, ,10\n"
                               "GV_BRA, ,1\n";
    std::ofstream(loc_.sidecar) << write_sidecar(meta_, "attr.csv");
  }

  // The metadata comes back from the written sidecar rather than from meta_, and column 1,
  // PROJATTR, is indexed with key length 8; columns are numbered from 1.
  std::unique_ptr<KeyedTable> load() {
    DataError e;
    DataSetMeta stored;
    EXPECT_TRUE(load_meta(loc_, stored, e)) << describe(e);
    auto t = KeyedTable::load(loc_, stored, e);
    EXPECT_NE(t, nullptr) << describe(e);
    EXPECT_TRUE(t->create_index(1, 8, e)) << describe(e);
    return t;
  }

  // The same key is both ends of the selection, so read_next gives 0 for the matching row and
  // kNoRowWithKey once none is left.
  int read_key(KeyedTable& t, const char* key) {
    t.select(key, 'E', key, 'E');
    return t.read_next();
  }

  TempDirectory dir_;
  DataSetLocation loc_;
  DataSetMeta meta_;
};

TEST_F(KeyedTableTest, SelectAndRead) {
  auto t = load();
  ASSERT_EQ(read_key(*t, "FN_PSZ"), 0);
  EXPECT_EQ(t->get_number(3), 10.0);
  // A character cell reads back padded to its variable's length: the one blank becomes 200.
  EXPECT_EQ(t->get_text(2), std::string(200, ' '));
  EXPECT_EQ(t->read_next(), kNoRowWithKey);  // one row per key

  ASSERT_EQ(read_key(*t, "FN_FNM  "), 0);  // padded or not, the same key
  EXPECT_EQ(t->get_text(2).substr(0, 5), "Sans ");
  EXPECT_TRUE(is_missing(t->get_number(3)));

  EXPECT_EQ(read_key(*t, "TA_INC"), kNoRowWithKey);
  // A failed read leaves a blank, missing row rather than the last one found.
  EXPECT_TRUE(is_missing(t->get_number(3)));  // the current row is cleared
  EXPECT_EQ(t->get_text(1), std::string(8, ' '));
}

TEST_F(KeyedTableTest, RangesOfKeys) {
  auto t = load();
  // The range takes both FN_ keys and leaves out GV_BRA, so two rows are counted.
  t->select("FN", 'E', "FN_\x7F", 'X');
  int n = 0;
  while (t->read_next() == 0) ++n;
  EXPECT_EQ(n, 2);
}

TEST_F(KeyedTableTest, ReplaceAndAppendLikeTheSettingsWriter) {
  auto t = load();
  // Replace an existing key.
  ASSERT_EQ(read_key(*t, "FN_PSZ"), 0);
  ASSERT_TRUE(t->put_text(1, "FN_PSZ"));
  ASSERT_TRUE(t->put_text(2, " "));
  ASSERT_TRUE(t->put_number(3, 12));
  ASSERT_TRUE(t->replace());
  // Append a new key.
  ASSERT_EQ(read_key(*t, "TA_INC"), kNoRowWithKey);
  // replace needs a row found by the last read; after kNoRowWithKey there is none.
  EXPECT_FALSE(t->replace());  // nothing was read
  ASSERT_TRUE(t->put_text(1, "TA_INC"));
  ASSERT_TRUE(t->put_text(2, "DAY"));
  ASSERT_TRUE(t->put_number(3, missing_value()));
  // append adds the current values as a fourth row, and the read below shows the index learns the
  // new key.
  t->append();
  EXPECT_TRUE(t->modified());
  EXPECT_EQ(t->row_count(), 4);

  ASSERT_EQ(read_key(*t, "TA_INC"), 0);  // found at once through the index
  EXPECT_EQ(t->get_text(2).substr(0, 4), "DAY ");
  ASSERT_EQ(read_key(*t, "FN_PSZ"), 0);
  EXPECT_EQ(t->get_number(3), 12.0);
}

TEST_F(KeyedTableTest, PutRefusesWhatWouldBeLost) {
  auto t = load();
  // The failed read gives a cleared row to put values into.
  read_key(*t, "X");
  EXPECT_FALSE(t->put_text(1, "TOO_LONG_KEY"));
  EXPECT_TRUE(t->put_text(1, "EIGHT_CH    "));  // trailing blanks are padding
  EXPECT_FALSE(t->put_text(3, "text"));
  EXPECT_FALSE(t->put_number(1, 1.0));
}

TEST_F(KeyedTableTest, ChangingAKeyMovesItsRowInTheIndex) {
  auto t = load();
  ASSERT_EQ(read_key(*t, "GV_BRA"), 0);
  ASSERT_TRUE(t->put_text(1, "GV_NEW"));
  ASSERT_TRUE(t->replace());
  // The index drops the old key when replace stores the new one.
  EXPECT_EQ(read_key(*t, "GV_BRA"), kNoRowWithKey);
  EXPECT_EQ(read_key(*t, "GV_NEW"), 0);
}

TEST_F(KeyedTableTest, WriteBackGoesThroughTheCommitRule) {
  const std::string original = [&] {
    std::ifstream in(loc_.csv);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  DataLibrary library(dir_.path());
  // Code 1020 leaves the stored file as it was, so the next load still reads 10; code 0 commits
  // 14, and neither adds a row.
  for (int code : {1020, 0}) {
    SCOPED_TRACE(code);
    auto t = load();
    ASSERT_EQ(read_key(*t, "FN_PSZ"), 0);
    ASSERT_TRUE(t->put_number(3, 14));
    ASSERT_TRUE(t->replace());
    DataError e;
    auto w = t->write_back(loc_, e);
    ASSERT_NE(w, nullptr) << describe(e);
    PendingOutputs pending;
    pending.add(std::move(w), {"WORK", "ATTR", ""}, true);
    pending.end_step(code, library);

    auto again = load();
    ASSERT_EQ(read_key(*again, "FN_PSZ"), 0);
    EXPECT_EQ(again->get_number(3), code == 0 ? 14.0 : 10.0);
    EXPECT_EQ(again->row_count(), 3);
  }
}

// The changes of a table loaded from one version, given to a later version that another run
// stored: by key, that version's other rows stay where they are.
TEST_F(KeyedTableTest, ChangesAreAppliedByKeyToALaterVersion) {
  const std::string later = "PROJATTR,PRATCVAL,PRATNVAL\nFN_FNM,Serif,\nFN_PSZ,,11\nGV_BRA,,5\nTV_CN17,tag,\n";
  // Column 1 is written in both branches, so an appended row carries its key.
  auto put = [&](KeyedTable& t, const char* key, double v) {
    const bool found = read_key(t, key) == 0;
    ASSERT_TRUE(t.put_text(1, key));
    ASSERT_TRUE(t.put_number(3, v));
    if (found) {
      ASSERT_TRUE(t.replace());
    } else {
      t.append();
    }
  };
  struct Case {
    const char* name;
    bool indexed;  // the index is made before the change
    std::function<void(KeyedTable&)> change;
    const char* result;  // the later version with the changes, or empty when they are refused
  } cases[] = {
      {"replaced and appended keys", true,
       [&](KeyedTable& t) {
         put(t, "FN_PSZ", 12);
         put(t, "TA_INC", 3);
       },
       "PROJATTR,PRATCVAL,PRATNVAL\nFN_FNM,Serif,\nFN_PSZ,,12\nGV_BRA,,5\nTV_CN17,tag,\nTA_INC,,3\n"},
      {"a key given another name", true,
       [&](KeyedTable& t) {
         // The expected file drops GV_BRA from its place and ends with GV_NEW holding this table's
         // value 1, not the later version's 5.
         ASSERT_EQ(read_key(t, "GV_BRA"), 0);
         ASSERT_TRUE(t.put_text(1, "GV_NEW"));
         ASSERT_TRUE(t.replace());
       },
       "PROJATTR,PRATCVAL,PRATNVAL\nFN_FNM,Serif,\nFN_PSZ,,11\nTV_CN17,tag,\nGV_NEW,,1\n"},
      {"a row appended before the index", false,
       [&](KeyedTable& t) {
         // A row appended while there is no index is not tied to a key, so applying it is refused.
         DataError e;
         t.append();
         ASSERT_TRUE(t.create_index(1, 8, e));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataError e;
    StoredVersion version;
    ASSERT_TRUE(open_stored_version(loc_, version, e)) << describe(e);
    auto mine = KeyedTable::load(loc_, version, e);
    ASSERT_NE(mine, nullptr) << describe(e);
    if (c.indexed) {
      ASSERT_TRUE(mine->create_index(1, 8, e));
    }
    c.change(*mine);

    // The later version shares meta_ but differs in values and has an extra row, TV_CN17, which
    // the results keep.
    DataSetLocation other{dir_.path() / "later.csv", dir_.path() / "later.csv-metadata.json", "WORK.LATER"};
    std::ofstream(other.csv) << later;
    std::ofstream(other.sidecar) << write_sidecar(meta_, "later.csv");
    ASSERT_TRUE(open_stored_version(other, version, e)) << describe(e);
    auto current = KeyedTable::load(other, version, e);
    ASSERT_NE(current, nullptr) << describe(e);
    const bool applied = mine->apply_changes_to(*current, "WORK.ATTR", e);
    // A non-empty expected text means the changes must be applied.
    EXPECT_EQ(applied, *c.result != '\0') << describe(e);
    if (!applied) {
      EXPECT_NE(describe(e).find("not made by key"), std::string::npos) << describe(e);
      continue;
    }
    auto writer = current->write_back(other, e);
    ASSERT_NE(writer, nullptr) << describe(e);
    // The writer is finished and committed directly, without PendingOutputs.
    ASSERT_TRUE(writer->finish() && writer->commit()) << describe(writer->error());
    EXPECT_EQ(slurp(other.csv), c.result);
  }
}

TEST_F(KeyedTableTest, ChangesAreNotAppliedToOtherColumns) {
  auto mine = load();
  ASSERT_EQ(read_key(*mine, "FN_PSZ"), 0);
  ASSERT_TRUE(mine->put_number(3, 12));
  ASSERT_TRUE(mine->replace());
  DataSetMeta wider = meta_;
  // Only the stored sidecar widens PRATCVAL; mine was loaded with length 200, so its variables no
  // longer match and the change is refused with the data set's name.
  wider.variables[1].length = 300;
  std::ofstream(loc_.sidecar) << write_sidecar(wider, "attr.csv");
  DataError e;
  StoredVersion version;
  ASSERT_TRUE(open_stored_version(loc_, version, e)) << describe(e);
  auto current = KeyedTable::load(loc_, version, e);
  ASSERT_NE(current, nullptr) << describe(e);
  EXPECT_FALSE(mine->apply_changes_to(*current, "WORK.ATTR", e));
  EXPECT_NE(describe(e).find("WORK.ATTR"), std::string::npos) << describe(e);
  EXPECT_NE(describe(e).find("with other variables"), std::string::npos) << describe(e);
}

TEST_F(KeyedTableTest, IndexNeedsACharacterKey) {
  DataError e;
  DataSetMeta stored;
  ASSERT_TRUE(load_meta(loc_, stored, e));
  auto t = KeyedTable::load(loc_, stored, e);
  // Column 3 is numeric, 9 is not PROJATTR's key length of 8, and there is no column 4; failed
  // attempts leave no index behind.
  EXPECT_FALSE(t->create_index(3, 8, e));
  EXPECT_FALSE(t->create_index(1, 9, e));
  EXPECT_FALSE(t->create_index(4, 8, e));
  EXPECT_FALSE(t->has_index());
}

}  // namespace
}  // namespace qor::data
