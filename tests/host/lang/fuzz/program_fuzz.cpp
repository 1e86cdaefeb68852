// libFuzzer target: runs arbitrary text as a whole program through the program runner:
// statement splitting, comments and quotes, macro substitution, the global statements (%LET,
// %PUT, LIBNAME, OPTIONS) and, for every step, the batch procedure's start and the binding of
// its statements to the data sets of a WORK folder that holds a small project (with a sidecar)
// and its holidays (without one).
//
// A step ends once its statements are bound: its outputs are closed without being finished, so
// nothing is ever written, wherever a LIBNAME points. The macro variables, options and library
// references are reset before each input, so every input runs as a program of its own. Any
// crash, hang or sanitizer report is a finding, and so is a status other than the runner's three.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "host/lang/program_runner.h"
#include "host/log/log.h"
#include "host/runtime/macro_table.h"
#include "host/runtime/service_root.h"
#include "host/runtime/session.h"
#include "host/runtime/step_runner.h"
#include "input/project_context.h"
#include "input/run_options_edit.h"
#include "zep/procedure_start.h"
#include "zep/statements_bind.h"
#include "zep/zep_driver.h"

namespace {

struct WorkFolder {
  std::filesystem::path path;
  WorkFolder() {
    path = std::filesystem::temp_directory_path() / ("qor-program-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::ofstream(path / "acts.csv") << "act,succ,dur,start,kind,note\n"
                                        "A,B,2,2027-03-01,SGE,first\n"
                                        "B,C,3,,,\n"
                                        "C,,1,2027-03-10,FLE,last\n";
    std::ofstream(path / "acts.csv-metadata.json")
        << R"({"tableSchema": {"columns": [)"
           R"({"name": "act", "qor:length": 8}, {"name": "succ", "qor:length": 8},)"
           R"({"name": "dur", "datatype": "number"},)"
           R"({"name": "start", "datatype": "number", "qor:format": {"name": "DATE", "width": 9}},)"
           R"({"name": "kind", "qor:length": 3}, {"name": "note", "qor:length": 12}]}})";
    std::ofstream(path / "hols.csv") << "hol,hname\n2027-03-05,Spring day\n";
  }
  ~WorkFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Closes an output without finishing it, so that the step end discards it.
void drop_output(QorDataSet*& handle) {
  if (handle == nullptr) return;
  host_ds_close(handle, 0);
  handle = nullptr;
}

// The procedure of every step: the batch procedure up to the binding of its statements.
void bind_statements() {
  zep::procedure_start();
  zep::ProjectContext* context = zep::project_context_create();
  zep::statements_bind(context, zep::run_options_edit(*context));
  drop_output(context->out_ds);
  drop_output(context->resout_ds);
  drop_output(context->rsched_ds);
  zep::zep_exit(context, zep::EXIT_OK);
}

qor::runtime::StepResult run_step(const qor::runtime::StepSource& step) {
  return {true, qor::runtime::run_procedure(qor::runtime::service_root(), step, &bind_statements)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WorkFolder work;
  static std::FILE* null_log = [] {
    std::FILE* f = std::fopen("/dev/null", "w");
    qor::log::set_sink(f);
    qor_module_root = &qor::runtime::service_root();
    return f;
  }();
  (void)null_log;
  qor::runtime::Session& session = qor::runtime::session();
  session = qor::runtime::Session{};
  session.work_directory = work.path.string();
  qor::runtime::global_macros().values.clear();
  std::string program(reinterpret_cast<const char*>(data), size);
  int status = qor::lang::run_program(program, &run_step);
  if (status != qor::lang::kProgramOk && status != qor::lang::kProgramStepFailed &&
      status != qor::lang::kProgramNotRun) {
    std::abort();
  }
  return 0;
}
