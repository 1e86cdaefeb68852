// Starting the process's window system from the session's --display and --events options.
#include "host/windows/services/window_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/runtime/session.h"

namespace qor::windows {
namespace {

class WindowInstance : public ::testing::Test {
 protected:
  void SetUp() override { kept_ = runtime::session(); }
  void TearDown() override {
    runtime::session() = kept_;
    install_windows(nullptr);
    if (!script_.empty()) std::filesystem::remove(script_);
  }
  void use(const std::string& display, const std::string& events) {
    runtime::session().display = display;
    runtime::session().events_file = events;
    restart_windows();
  }
  std::string write_script(const std::string& text) {
    // one file per process: the tests of this suite run side by side under ctest -j
    std::string path =
        (std::filesystem::path(::testing::TempDir()) / ("qor-window-instance-" + std::to_string(::getpid()) + ".jsonl"))
            .string();
    std::ofstream(path) << text;
    script_ = path;
    return path;
  }
  runtime::Session kept_;
  std::string script_;
};

TEST_F(WindowInstance, HeadlessTakesItsDisplayGridFromTheScript) {
  use("headless", write_script("{\"display\": {\"rows\": 24, \"columns\": 90}}\n{\"close\": true}\n"));
  ASSERT_NE(current_windows(), nullptr);
  EXPECT_EQ(current_windows()->display_rows(), 24);
  EXPECT_EQ(current_windows()->display_columns(), 90);
}

TEST_F(WindowInstance, HeadlessWithoutAScriptHasTheDefaultGridAndNoInput) {
  use("headless", "");
  ASSERT_NE(current_windows(), nullptr);
  EXPECT_EQ(current_windows()->display_rows(), 40);
  EXPECT_EQ(current_windows()->display_columns(), 120);
}

TEST_F(WindowInstance, NoDisplayAnUnusableScriptOrGtkRunWithoutWindows) {
  // gtk with no display to open (or in a build without it) runs without windows.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const std::pair<std::string, std::string> cases[] = {
      {"none", ""},
      {"headless", "/no/such/script.jsonl"},
      {"headless", write_script("{\"press\": \"chart\"}\n")},
      {"gtk", ""},
  };
  for (const auto& [display, events] : cases) {
    use(display, events);
    EXPECT_EQ(current_windows(), nullptr) << display << " " << events;
  }
}

}  // namespace
}  // namespace qor::windows
