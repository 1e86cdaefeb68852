// The headless backend: input comes from an event script (event_script.h), pictures go to PNG
// files, print jobs to PDF files and everything that happened to a transcript.
//
// Events are consumed by the module's blocking calls, answers only by the prompt they fit, and
// directives when the reader reaches them (after owed paints). A mismatch is noted in the
// transcript ("unanswered ..."): a dialog that the next entry does not fit gets command 3001
// without the entry being consumed; a prompt whose answer is not next takes its default; an
// entry that fits nothing is skipped. With "strict": true every mismatch fails the run (the
// step ends with 9999).
#pragma once

#include <fstream>
#include <map>
#include <string>

#include "host/windows/backend.h"
#include "host/windows/headless/event_script.h"

namespace qor::windows {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(EventScript script);

  int32_t display_rows() const override { return script_.display_rows; }
  int32_t display_columns() const override { return script_.display_columns; }
  bool wait(WindowSystem& windows, Frame& frame) override;
  bool poll(WindowSystem& windows, Frame& frame) override;
  DragStep drag_step(WindowSystem& windows, Pane& pane) override;
  int32_t choose(WindowSystem& windows, const ChoiceRequest& request) override;
  std::optional<std::string> prompt(WindowSystem& windows, const PromptRequest& request) override;
  void notice(WindowSystem& windows, const std::string& title, const std::string& text) override;
  std::optional<FontSpec> choose_font(WindowSystem& windows, const FontSpec& current) override;
  PrintRequest print_target(WindowSystem& windows) override;
  void show_help(WindowSystem& windows, const std::string& entry, const std::string& text) override;
  void printed(const std::string& path, int32_t pages, bool complete) override;
  bool print_progress(WindowSystem& windows, const std::string& path, int32_t page, int32_t pages) override;
  void print_discarded(const std::string& path) override;

  // The transcript lines written so far (also written to the transcript file, when named).
  const std::vector<std::string>& transcript() const { return lines_; }

 private:
  bool at_end() const { return next_ >= script_.entries.size(); }
  const ScriptEntry& peek_entry() const { return script_.entries[next_]; }
  // Carries out the next entry (it may queue an event or a scroll action).
  void step(WindowSystem& windows);
  // Carries out directives at the reader's position; false at the end of the script.
  bool skip_directives(WindowSystem& windows);
  void directive(WindowSystem& windows, const ScriptEntry& e);
  void dialog_entry(WindowSystem& windows, Frame& dialog, const ScriptEntry& e);
  void main_entry(WindowSystem& windows, Frame& main, const ScriptEntry& e);
  bool fits_dialog(const ScriptEntry& e) const;
  // Notes a mismatch; fails the run when strict.
  void mismatch(WindowSystem& windows, const std::string& what);
  void note(const std::string& line);
  // The entry's point in `to`'s pixels.
  PxPoint point_in(WindowSystem& windows, const ScriptEntry& e, const Pane& to);

  EventScript script_;
  size_t next_ = 0;
  std::ofstream transcript_file_;
  std::vector<std::string> lines_;
  std::optional<PrintSettings> print_to_;
  bool cancel_next_print_ = false;
  int32_t default_prints_ = 0;
  std::map<int32_t, int32_t> dialog_ends_;  // 3001s given to each dialog for entries it refused
  bool in_drag_ = false;                    // directives met during a drag run no module paints
};

}  // namespace qor::windows
