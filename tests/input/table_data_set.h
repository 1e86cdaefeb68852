// A DATA= data set for the input tests: a table of columns and rows served through the fake
// host's hooks for the data services the activity input uses (variable attributes, finding a
// variable by name, settling a variable's type, the input transfer list, reading observations,
// none held ahead for a peek unless the test hooks one, the observation count), so that no call
// reaches the real host's data services with the table's handle. A read error can be injected at any row, and the
// host's observation count can be made "unknown".
//
// Only one TableDataSet may serve a FakeHost at a time; it must outlive the runs that read it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "qor/abi.h"
#include "tests/support/fake_host.h"

namespace zep::test {

struct Column {
  std::string name;
  bool numeric;
  int32_t length;  // bytes of a character column
};

// A cell: a number (NaN-boxed missing values included) or a text.
using Cell = std::variant<double, std::string>;

// A missing number.
double missing();

class TableDataSet {
 public:
  TableDataSet(std::vector<Column> columns, std::vector<std::vector<Cell>> rows);

  // Serves this table through the hooks of `host`.
  void serve(qor::test::FakeHost& host);

  QorDataSet* handle() { return reinterpret_cast<QorDataSet*>(this); }
  // 1-based number of the column called `name` (0 when there is none).
  int32_t variable(const std::string& name) const;

  int32_t read_error_at_row = 0;  // host_ds_read fails at this 1-based row (0 never)
  bool count_known = true;        // false: the host says -1 observations
  int32_t rows_read = 0;

 private:
  struct Binding {
    int32_t variable;
    void* address;
    int32_t length;
  };
  void transfer_in() const;

  std::vector<Column> columns_;
  std::vector<std::vector<Cell>> rows_;
  std::vector<Binding> bindings_;
};

}  // namespace zep::test
