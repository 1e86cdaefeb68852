// A fixture for tests of the settings rows: a fresh WORK directory holding a settings data set
// (attr.csv), and steps run through the fake host with that data set bound in a project
// context as the statement binding binds it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "host/data/data_set_handle.h"
#include "host/runtime/session.h"
#include "input/project_context.h"
#include "qor/host_calls.h"
#include "tests/host/data/temp_directory.h"
#include "tests/support/fake_host.h"

namespace zq::test {

class SettingsDataSet : public ::testing::Test {
 protected:
  // The rows the data set starts with.
  static constexpr const char* kSettingsRows = "PROJATTR,PRATCVAL,PRATNVAL\nFN_FNM,DejaVu Sans,\nFN_PSZ,,10\n";

  void SetUp() override {
    qor::runtime::session().work_directory = work_.path().string();
    qor::runtime::session().libnames.clear();
    put_file("attr.csv", kSettingsRows);
    put_file("attr.csv-metadata.json", R"({"tableSchema": {"columns": [
        {"name": "PROJATTR", "datatype": "string", "qor:length": 8},
        {"name": "PRATCVAL", "datatype": "string", "qor:length": 200},
        {"name": "PRATNVAL", "datatype": "number"}]}})");
  }

  // Runs `body` in a step with the settings data set bound as the statement binding binds it.
  int32_t step(std::function<void(zep::ProjectContext*)> body) {
    body_ = std::move(body);
    return host_.run(&entry, {"ZQ", {{"PROC ZQ", 1, 1}}});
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

  qor::test::FakeHost host_;
  qor::data::TempDirectory work_;

 private:
  static void bind(zep::ProjectContext* c) {
    qor::data::DataError error;
    c->attr_ds = qor::data::data_set_for_statement("attr", qor::data::DataSetRole::input, error);
    ASSERT_NE(c->attr_ds, nullptr);
    ASSERT_EQ(host_ds_open(c->attr_ds), 0);
    ASSERT_EQ(host_ds_set_mode(c->attr_ds, QOR_DS_MODE_UPDATE), 0);
    c->attr_key_var = host_ds_find_variable(c->attr_ds, "PROJATTR", 8);
    c->attr_char_var = host_ds_find_variable(c->attr_ds, "PRATCVAL", 8);
    c->attr_num_var = host_ds_find_variable(c->attr_ds, "PRATNVAL", 8);
    QorIndexDescription d{};
    std::memset(d.name, ' ', sizeof d.name);
    std::memcpy(d.name, "PROJATTR", 8);
    d.key_variable = c->attr_key_var;
    d.key_length = 8;
    QorDataSetIndex* index = host_ds_index_create(c->attr_ds, &d, 0, 2);
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(host_ds_index_use(c->attr_ds, index), 0);
    c->attr_ds_locator = index;
  }

  static void entry() {
    auto context = std::make_unique<zep::ProjectContext>();
    bind(context.get());
    body_(context.get());
    if (context->attr_ds != nullptr) host_ds_close(context->attr_ds, 0);
    host_procedure_end(0, 0);
  }

  static inline std::function<void(zep::ProjectContext*)> body_;
};

}  // namespace zq::test
