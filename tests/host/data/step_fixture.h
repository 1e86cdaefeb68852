// A fixture for tests of the data-set services: a fresh WORK directory, the log captured, and
// steps run through the real step runner (so the step-end commit rule runs as in `qor`).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "host/data/data_set_handle.h"
#include "host/log/log.h"
#include "host/runtime/service_root.h"
#include "host/runtime/services.h"
#include "host/runtime/session.h"
#include "host/runtime/step_runner.h"
#include "tests/host/data/temp_directory.h"

namespace qor::data {

class StepFixture : public ::testing::Test {
 protected:
  StepFixture() {
    runtime::session().work_directory = work_.path().string();
    runtime::session().libnames.clear();
    log_ = std::tmpfile();
    log::set_sink(log_);
  }
  ~StepFixture() override {
    log::set_sink(nullptr);
    std::fclose(log_);
  }

  // Runs `body` as the procedure of a step that then ends with `code` (unless the body ends
  // the step itself); gives the step's completion code.
  int32_t step(const std::function<void()>& body, int32_t code = 0, const std::string& procedure = "TEST") {
    body_ = body;
    end_code_ = code;
    runtime::StepSource source{procedure, {{"PROC " + procedure, 1, 1}}};
    return runtime::run_procedure(runtime::service_root(), source, &entry);
  }

  // Everything logged so far.
  std::string log_text() {
    std::fflush(log_);
    std::rewind(log_);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, log_)) > 0) text.append(buf, n);
    return text;
  }

  void put_file(const std::string& name, const std::string& bytes) {
    std::ofstream(work_.path() / name, std::ios::binary) << bytes;
  }

  std::string file(const std::string& name) {
    std::ifstream in(work_.path() / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  bool exists(const std::string& name) { return std::filesystem::exists(work_.path() / name); }

  // A handle for `spec`, which must be valid.
  static QorDataSet* named(const std::string& spec, DataSetRole role) {
    DataError error;
    QorDataSet* ds = data_set_for_statement(spec, role, error);
    EXPECT_NE(ds, nullptr) << describe(error);
    return ds;
  }

  TempDirectory work_;

 private:
  static void entry() {
    body_();
    svc::host_procedure_end(end_code_, 0);
  }

  static inline std::function<void()> body_;
  static inline int32_t end_code_ = 0;
  std::FILE* log_ = nullptr;
};

}  // namespace qor::data
