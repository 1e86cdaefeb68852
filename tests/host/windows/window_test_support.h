// Shared pieces of the window-service tests: a headless window system run from a script text,
// and a miniature of what the interactive procedure does to open its project window.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/windows/headless/headless_backend.h"
#include "host/windows/services/window_instance.h"
#include "qor/host_calls.h"
#include "tests/support/fake_host.h"

namespace qor::windows {

class WindowServices : public ::testing::Test {
 protected:
  static constexpr int32_t kRows = 30;
  static constexpr int32_t kColumns = 100;

  void SetUp() override {
    // Named by process as well as by test: test programs run side by side (ctest -j, two
    // checkouts tested at once) must never share, or empty, each other's folder.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("qor-windows-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    install_windows(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Starts a headless window system on the script `lines` (after a 30 x 100 header).
  void start(const std::vector<std::string>& lines, bool strict = false) {
    std::string text =
        R"({"display": {"rows": 30, "columns": 100}, "strict": )" + std::string(strict ? "true" : "false") + "}\n";
    for (const std::string& l : lines) text += l + "\n";
    EventScript script;
    std::string error;
    ASSERT_TRUE(parse_event_script(text, script, error)) << error;
    auto backend = std::make_unique<HeadlessBackend>(std::move(script));
    backend_ = backend.get();
    install_windows(std::make_unique<WindowSystem>(std::move(backend)));
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  bool transcript_has(const std::string& text) const {
    for (const std::string& line : backend_->transcript())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  WindowSystem& windows() { return *current_windows(); }

  test::FakeHost host_;
  HeadlessBackend* backend_ = nullptr;
  std::filesystem::path dir_;
};

// The project window in miniature: a main frame naming the menu bar, four panes (chart, table,
// axis, heading) with surfaces whose paint routine fills a corner and counts.
struct MiniWindow {
  QorFrameRecord* frame = nullptr;
  QorPaneRecord* panes[4] = {};
  QorSurface* surfaces[4] = {};
  int paints[4] = {};
};

inline int32_t mini_paint(QorSurface* surface, void* context, int32_t, int32_t) {
  auto* w = static_cast<MiniWindow*>(context);
  for (int i = 0; i < 4; ++i)
    if (w->surfaces[i] == surface) ++w->paints[i];
  host_gfx_set_colour(surface, 0x336699);
  host_gfx_rectangle(surface, 0, 0, 8, 8, 1);
  return 0;
}

inline void name32(QorName32& n, const char* text) {
  n.length = static_cast<uint16_t>(std::strlen(text));
  std::memset(n.text, ' ', sizeof n.text);
  std::memcpy(n.text, text, n.length);
}

inline void open_mini_window(MiniWindow& w, int32_t rows = 30, int32_t columns = 100) {
  int32_t id = 0;
  ASSERT_EQ(host_window_create_child(nullptr, &w.frame, 8, &id, 7), 0);
  name32(w.frame->menu_library, "QX");
  std::memcpy(w.frame->screen_entry, "ZQWINDOW", 8);
  const int32_t cells[4][4] = {{4, 34, 9999, 9999}, {4, 1, 9999, 33}, {1, 34, 3, 9999}, {1, 1, 3, 33}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(host_window_create(w.frame, &w.panes[i], cells[i][0], cells[i][1], cells[i][2], cells[i][3], 0), 0);
    ASSERT_EQ(host_gfx_surface_create(w.panes[i], &w.surfaces[i], 1, 1, columns, rows, 3, mini_paint, &w), 0);
  }
  ASSERT_EQ(host_window_position(w.frame, rows / 4, columns / 4, rows, columns), 0);
  ASSERT_EQ(host_window_run_modal(w.frame), 0);
  ASSERT_EQ(host_window_set_state(w.frame, 2), 0);
}

}  // namespace qor::windows
