// What a backend does for the window system: it waits for input and turns it into events on
// the model's queues, feeds drags, and runs the host's own prompts (popup list, message box,
// argument prompt, font chooser, print dialog, help window). Everything else lives in the
// backend-neutral model and renderer.
//
// All calls come from the window system on the module's thread; a backend never calls module
// code itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/windows/model/frame.h"
#include "host/windows/render/font_stack.h"
#include "host/windows/render/printer_job.h"

namespace qor::windows {

class WindowSystem;

// A list to choose from: a popup list or a context menu. Choices are 1-based; 0 dismisses.
struct ChoiceRequest {
  std::string title;
  std::vector<std::string> labels;
  std::vector<bool> enabled;          // per label
  std::vector<int32_t> item_numbers;  // menu item per label in a context menu (0: help)
};

struct PromptRequest {
  std::string title;
  std::string text;
  std::string default_text;
};

struct DragStep {
  enum class Kind { move, release, end } kind = Kind::end;
  PxPoint at;  // in the dragged pane's pixels (move, release)
};

struct PrintRequest {
  bool cancelled = false;
  PrintSettings settings;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Display grid in cells (the largest frame that fits).
  virtual int32_t display_rows() const = 0;
  virtual int32_t display_columns() const = 0;

  // Reads input until `frame` has an event queued. False when the input has ended.
  virtual bool wait(WindowSystem& windows, Frame& frame) = 0;
  // Reads input that is already there without waiting; `frame` is the frame asked about.
  // True when the input has ended.
  virtual bool poll(WindowSystem& windows, Frame& frame) = 0;
  // The next step of a drag on `pane`.
  virtual DragStep drag_step(WindowSystem& windows, Pane& pane) = 0;

  virtual int32_t choose(WindowSystem& windows, const ChoiceRequest& request) = 0;
  // The text entered, or nullopt when the prompt was cancelled.
  virtual std::optional<std::string> prompt(WindowSystem& windows, const PromptRequest& request) = 0;
  virtual void notice(WindowSystem& windows, const std::string& title, const std::string& text) = 0;
  virtual std::optional<FontSpec> choose_font(WindowSystem& windows, const FontSpec& current) = 0;
  virtual PrintRequest print_target(WindowSystem& windows) = 0;
  virtual void show_help(WindowSystem& windows, const std::string& entry, const std::string& text) = 0;
  // A print job was written (or failed to be).
  virtual void printed(const std::string& path, int32_t pages, bool complete) = 0;
  // Page `page` of `pages` of the print to `path` is about to be drawn: shows how far it has
  // gone. False when the user cancelled the print.
  virtual bool print_progress(WindowSystem& windows, const std::string& path, int32_t page, int32_t pages) = 0;
  // A print job was ended without being delivered; its file is gone.
  virtual void print_discarded(const std::string& path) = 0;
  // A step ended and its frames are gone: a backend that shows windows takes theirs down.
  virtual void step_ended(WindowSystem&) {}
};

}  // namespace qor::windows
