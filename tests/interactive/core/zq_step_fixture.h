// A test fixture that runs PROC ZQ steps through the host's real parser and data library: CSV
// data sets in a fresh WORK directory, a step of the given statements, and a body that runs on
// the loaded and first-scheduled project document (its baseline prepared) inside the step before the document's finish
// ends it. Notices and messages are recorded by their catalogue numbers instead of being shown.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/data/data_library_resolver.h"
#include "host/runtime/session.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/main_context.h"
#include "interactive/core/project_document.h"
#include "interactive/zq_life_cycle.h"
#include "tests/host/data/temp_directory.h"
#include "tests/support/fake_host.h"
#include "zep/procedure_start.h"

namespace zq::test {

// Activity `index` of the document's array, fetched for reading and changing.
inline zep::ActivityRecord* activity(ProjectDocument* document, int32_t index) {
  return zep::activity_at(document->context->activities, index, zep::RECORD_MODIFY);
}

class ZqStep : public ::testing::Test {
 protected:
  ZqStep() {
    qor::data::install_data_library_resolver();
    qor::runtime::session().work_directory = work_.path().string();
    host_.hooks.host_message_text = [this](int32_t catalogue, int32_t number, int32_t, const QorMessageArg*,
                                           char* buffer, int32_t capacity) {
      texts_asked_.push_back(catalogue * 1000 + number);
      if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
      return 0;
    };
  }

  void write_data(const std::string& member, const std::string& csv) {
    std::ofstream(work_.path() / (member + ".csv")) << csv;
  }

  // Runs "PROC ZQ <options>" with `statements`; `body` runs on the document after its load,
  // first schedule and time range. Gives the completion code.
  int32_t run(const std::string& options, const std::vector<std::string>& statements,
              std::function<void(ProjectDocument*)> body) {
    body_ = std::move(body);
    current_ = this;
    qor::runtime::StepSource step = qor::test::step_source("ZQ", options, statements);
    return host_.run(&entry, step);
  }

  // How often the text (catalogue, number) was asked for (a notice shown, a message written).
  long texts_asked(int32_t catalogue, int32_t number) const {
    return std::count(texts_asked_.begin(), texts_asked_.end(), catalogue * 1000 + number);
  }

  qor::test::FakeHost host_;

 private:
  static void entry() {
    zep::procedure_start();
    MainContext* main = nullptr;
    zq_create_context(&main);
    ProjectDocument* document = nullptr;
    auto* prototype = prototype_of<ProjectDocument>(main->registry, RegistryWord::project_document);
    if (clone_object(prototype, &document) != 0) host_procedure_end(1016, 0);
    ProjectDocumentClass* ops = document_ops(document);
    ops->load(document);
    EXPECT_EQ(ops->schedule(document), 0);
    ops->prepare_baseline(document);
    EXPECT_EQ(ops->compute_time_range(document), 0);
    current_->body_(document);
    ops->finish(document);
  }

  static inline ZqStep* current_ = nullptr;
  std::function<void(ProjectDocument*)> body_;
  std::vector<int32_t> texts_asked_;
  qor::data::TempDirectory work_;
};

}  // namespace zq::test
