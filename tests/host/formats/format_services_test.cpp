// Tests the host services of the formats family as a module calls them: lookups with their
// status numbers, formatting into fixed buffers (never past the capacity), and the date
// services.
#include <gtest/gtest.h>

#include <string>

#include "host/data/missing_value.h"
#include "host/runtime/services.h"

namespace qor::svc {
namespace {

const double k1Mar2027 = 24531;
const double k1Mar2027At0830 = k1Mar2027 * 86400 + 30600;

// Looks up a name through the module-facing service, with 'F' for format and the reserved argument
// 0. Status 0 is success, and the handle written out is returned.
int32_t lookup(const std::string& name, char kind = 'F') {
  int32_t handle = -1;
  EXPECT_EQ(host_format_lookup(nullptr, name.data(), static_cast<int64_t>(name.size()), kind, 0, &handle), 0) << name;
  return handle;
}

// A buffer of `capacity` bytes between guard bytes that must survive every call.
struct Buffer {
  // Two extra bytes hold '#' guards, one before and one after the capacity. Any write past either
  // end of the region handed to the service changes a guard.
  explicit Buffer(int32_t capacity) : bytes(static_cast<size_t>(capacity) + 2, '#') {}
  char* data() { return bytes.data() + 1; }
  int32_t capacity() const { return static_cast<int32_t>(bytes.size()) - 2; }
  std::string text() const { return bytes.substr(1, bytes.size() - 2); }
  bool guards_intact() const { return bytes.front() == '#' && bytes.back() == '#'; }
  std::string bytes;
};

// Lookup statuses, as the table shows: 1 empty name, 2 bad name, 3 width out of range, 4 decimals
// out of range, 5 not an informat. Status 6 covers an unknown kind, a nonzero reserved argument, a
// null name or handle pointer and a negative length.
TEST(FormatServices, LookupStatuses) {
  int32_t handle = -1;
  EXPECT_GT(lookup("DATE9."), 0);
  EXPECT_EQ(lookup("DATE     "), lookup("date"));  // blank-padded, any case
  EXPECT_GT(lookup("DOWNAME"), 0);                 // read for its name even if never rendered
  EXPECT_GT(lookup("E8601DA10."), 0);              // kept as metadata
  struct Case {
    const char* name;
    char kind;
    int32_t reserved;
    int32_t status;
  };
  const Case cases[] = {
      {"", 'F', 0, 1},         {"9X", 'F', 0, 2},   {"DATE3.", 'F', 0, 3}, {"DATE9.2", 'F', 0, 4},
      {"WEEKDATE", 'I', 0, 5}, {"DATE", 'X', 0, 6}, {"DATE", 'F', 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handle = -1;
    EXPECT_EQ(host_format_lookup(nullptr, c.name, static_cast<int64_t>(std::string(c.name).size()), c.kind, c.reserved,
                                 &handle),
              c.status);
    // The handle is reset to -1 before each call, so reading 0 shows the refusing call wrote it.
    EXPECT_EQ(handle, 0);
  }
  EXPECT_EQ(host_format_lookup(nullptr, "DATE", 4, 'F', 0, nullptr), 6);
  EXPECT_EQ(host_format_lookup(nullptr, nullptr, 4, 'F', 0, &handle), 6);
  EXPECT_EQ(host_format_lookup(nullptr, "DATE", -1, 'F', 0, &handle), 6);
}

// Width 0 takes the handle's own width, and handle 0 means plain numeric with the given decimals.
// Text is written from the start of the buffer and blanks fill the rest of the capacity. Decimals
// spend columns, so DATETIME19 with two decimals falls back to a two-digit year. Status 1 is a bad
// width, 2 a number through a character format. Status 4 is a result wider than the capacity,
// which fills the whole buffer with stars.
TEST(FormatServices, FormatIntoBuffers) {
  struct Case {
    double value;
    int32_t width;
    const char* format;  // "" for handle 0
    int32_t decimals;
    int32_t capacity;
    int32_t status;
    const char* expected;  // the whole buffer
  };
  const Case cases[] = {
      {k1Mar2027, 9, "DATE", 0, 20, 0, "01MAR2027           "},
      {k1Mar2027, 0, "DATE9.", 0, 12, 0, "01MAR2027   "},
      {k1Mar2027, 7, "DATE", 0, 7, 0, "01MAR27"},
      {2.5, 16, "", 2, 16, 0, "            2.50"},  // a lag value with two decimals
      {2.0, 16, "", 0, 16, 0, "               2"},
      {30600, 8, "TIME", 0, 20, 0, " 8:30:00            "},
      {k1Mar2027At0830, 19, "DATETIME", 0, 20, 0, " 01MAR2027:08:30:00 "},
      {k1Mar2027At0830 + 0.25, 19, "DATETIME", 2, 19, 0, "01MAR27:08:30:00.25"},
      {1.5, 7, "F", 2, 7, 0, "   1.50"},
      {data::missing_value(), 7, "F", 0, 7, 0, "      ."},
      {k1Mar2027, 4, "DATE", 0, 6, 1, "****  "},
      {2.5, 0, "$", 0, 12, 2, "         2.5"},
      {2.5, 0, "$", 0, 5, 4, "*****"},  // BEST12 does not fit: nothing past the buffer
      {k1Mar2027, 25, "DATE", 0, 20, 4, "********************"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " width " + std::to_string(c.width));
    int32_t handle = std::string(c.format).empty() ? 0 : lookup(c.format);
    Buffer buffer(c.capacity);
    EXPECT_EQ(host_format_value(c.value, c.width, handle, c.decimals, buffer.data(), buffer.capacity()), c.status);
    EXPECT_EQ(buffer.text(), c.expected);
    EXPECT_TRUE(buffer.guards_intact());
  }
}

// An unknown handle gives status 3 but still writes stars for the width. A null buffer or zero
// capacity is status 4, and the guards show nothing was written.
TEST(FormatServices, UnknownHandleAndBadBuffer) {
  Buffer buffer(10);
  EXPECT_EQ(host_format_value(1, 4, 1 << 30, 0, buffer.data(), buffer.capacity()), 3);
  EXPECT_EQ(buffer.text(), "****      ");
  EXPECT_EQ(host_format_value(1, 4, 0, 0, nullptr, 10), 4);
  EXPECT_EQ(host_format_value(1, 4, 0, 0, buffer.data(), 0), 4);
  EXPECT_TRUE(buffer.guards_intact());
}

// host_format_value_spec takes the decimals from the handle rather than an argument. Width 0 means
// the handle's width, so 8.2 gives "    3.14".
TEST(FormatServices, FormatValueSpecUsesTheHandlesOwnSettings) {
  Buffer buffer(40);
  int32_t handle = lookup("DATETIME");
  EXPECT_EQ(host_format_value_spec(handle, 7, k1Mar2027At0830, buffer.data(), buffer.capacity()), 0);
  EXPECT_EQ(buffer.text(), "01MAR27" + std::string(33, ' '));
  EXPECT_EQ(host_format_value_spec(lookup("8.2"), 0, 3.14159, buffer.data(), buffer.capacity()), 0);
  EXPECT_EQ(buffer.text(), "    3.14" + std::string(32, ' '));
}

// host_date_split floors the day and fills only the outputs that are not null. A missing value
// gives status 1 and -1 in every output. host_date_make returns missing for impossible dates and
// months. host_date_normalize absorbs noise below a day: 24531 + 1e-12 + 0.999 floors back to
// 24531.
TEST(FormatServices, DateServices) {
  int32_t y = 0;
  int32_t m = 0;
  int32_t d = 0;
  EXPECT_EQ(host_date_split(k1Mar2027 + 0.5, &y, &m, &d), 0);
  EXPECT_EQ(y, 2027);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(host_date_split(-1, &y, nullptr, &d), 0);
  EXPECT_EQ(y, 1959);
  EXPECT_EQ(d, 31);
  EXPECT_EQ(host_date_split(data::missing_value(), &y, &m, &d), 1);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(m, -1);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(host_date_make(3, 1, 2027), k1Mar2027);
  EXPECT_TRUE(data::is_missing(host_date_make(2, 29, 1900)));
  EXPECT_TRUE(data::is_missing(host_date_make(14, 1, 2027)));
  EXPECT_EQ(host_date_normalize(k1Mar2027 + 1e-12 + 0.999), k1Mar2027);
  EXPECT_TRUE(data::is_missing(host_date_normalize(data::missing_value())));
  // Today and the current datetime are read at separate moments, so the check allows them to
  // differ by a day.
  EXPECT_LE(host_date_today() - host_datetime_now() / 86400, 1);
}

}  // namespace
}  // namespace qor::svc
