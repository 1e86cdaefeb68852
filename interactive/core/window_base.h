// The window base class: `WindowBase` (registry word 4), derived from `RootObject`, is the base
// of the project window and of the Task Information dialog. It owns the window's event routine
// and menu command dispatcher, the palette and font, printing of all views, saving of the
// project, and the forwarding of table changes to the task list and then to every view.
//
// Invariants:
//  (1) a forwarded table change reaches the task list first and then every pane view (the
//      children of `root_view`) in child order;
//  (2) a command that needs pending cell edits committed does nothing more when the commit is
//      refused (commit_edits gives 1);
//  (3) the title is at most 40 characters followed by a NUL, never empty ("ZQ Window").
//
// Results are 0 unless a slot says otherwise. Called only on the module thread.
#pragma once

#include <cstdint>

#include "interactive/core/object_system.h"

namespace zq {

struct ProjectDocument;
struct TaskList;
struct ViewBase;

// The `replace` argument of the document's set_baseline.
inline constexpr int32_t BASELINE_FILL_MISSING = 0;
inline constexpr int32_t BASELINE_REPLACE_ALL = 1;
// insert_activity mode: a new top-level task at the end.
inline constexpr int32_t INSERT_AT_END = 2;

// Colours of the views; bar styles and colour indices index it.
inline constexpr int32_t PALETTE_SIZE = 23;
inline constexpr int32_t PALETTE_CHART_BACKGROUND = 20;
inline constexpr int32_t PALETTE_TABLE_BACKGROUND = 21;

inline constexpr int32_t WINDOW_TITLE_LENGTH = 40;
inline constexpr int32_t FONT_NAME_LENGTH = 200;

// The scroll commands of the View > Scroll menu, which WindowClass::scroll takes; the table's
// paging keys send them too.
inline constexpr int32_t SCROLL_TABLE_RIGHT = 3023;
inline constexpr int32_t SCROLL_TABLE_LEFT = 3024;
inline constexpr int32_t SCROLL_PAGE_DOWN = 3025;
inline constexpr int32_t SCROLL_PAGE_UP = 3026;
inline constexpr int32_t SCROLL_FIRST_ROW = 3027;
inline constexpr int32_t SCROLL_LAST_ROW = 3028;

struct WindowBase : RootObject {
  using Base = RootObject;
  ProjectDocument* document;
  ViewBase* root_view;  // its children are the pane views
  TaskList* task_list;
  WindowBase* next_window;              // next window of the same document (none here)
  char title[WINDOW_TITLE_LENGTH + 2];  // invariant (3); the rest blank
  QorFrameRecord* frame;
  uint32_t char_width, char_height;      // display cell size, pixels
  int32_t frame_rows, frame_columns;     // frame size in cells
  uint8_t redraw_requested, redraw_all;  // either makes the event routine redraw first
  QorPaletteEntry* palette;              // PALETTE_SIZE entries
  QorFont* font;
  char font_name[FONT_NAME_LENGTH + 1];  // blank-padded; NUL after the name once loaded
  char font_face[FONT_NAME_LENGTH + 1];
  QorFontDescription font_description;
  int32_t font_orientation;               // kept for the settings rows (FN_POR)
  uint32_t font_metric_a, font_metric_b;  // ascent and descent, pixels
  uint32_t text_height;                   // their sum
  int32_t splitter_x;
  QorSurface* pointer_pane;  // surface of the view last found under the pointer
  int32_t scroll_bar_counter;
  QorName32 help_catalogue, help_entry;  // the window's own help
  char edit_buffer[200];                 // text of the table's line editor
  int32_t frame_id;
  QorPoint16 pointer_position;  // written by the views on pointer movement
  void* drag_record;            // the drag in progress
  char previous_view_kind[8];   // kind of the view under the pointer one event ago
  uint8_t project_written;      // a close wrote and finished OUT= (window_save_before_close)
};

struct WindowClass : RootClass {
  using Base = RootClass;
  int32_t (*run_events)(WindowBase* self, int32_t* status, int32_t* aux);                  // 6
  int32_t (*close)(WindowBase* self, WindowBase** next);                                   // 7
  int32_t (*save_project)(WindowBase* self);                                               // 8
  int32_t (*print)(WindowBase* self);                                                      // 9
  int32_t (*handle_command)(WindowBase* self, int32_t command);                            // 10
  void (*slot_11)();                                                                       // 11: not used
  void (*slot_12)();                                                                       // 12: not used
  int32_t (*set_title)(WindowBase* self, const char* text, int32_t length);                // 13
  int32_t (*open)(WindowBase* self);                                                       // 14
  int32_t (*resize)(WindowBase* self);                                                     // 15
  int32_t (*choose_fonts)(WindowBase* self);                                               // 16
  int32_t (*create_palette)(WindowBase* self);                                             // 17
  int32_t (*insert_row)(WindowBase* self, int32_t after, int32_t row);                     // 18
  int32_t (*show_progress)(WindowBase* self);                                              // 19
  int32_t (*hide_progress)(WindowBase* self);                                              // 20
  int32_t (*show_baseline)(WindowBase* self);                                              // 21
  int32_t (*hide_baseline)(WindowBase* self);                                              // 22
  int32_t (*remove_row)(WindowBase* self, int32_t row);                                    // 23
  int32_t (*remove_link)(WindowBase* self, int32_t link);                                  // 24
  int32_t (*add_link)(WindowBase* self, int32_t link);                                     // 25
  int32_t (*show_segment_bars)(WindowBase* self);                                          // 26
  int32_t (*hide_segment_bars)(WindowBase* self);                                          // 27
  int32_t (*scroll)(WindowBase* self, int32_t command);                                    // 28
  int32_t (*scroll_into_view)(WindowBase* self);                                           // 29
  int32_t (*save_settings)(WindowBase* self);                                              // 30
  int32_t (*load_settings)(WindowBase* self);                                              // 31
  int32_t (*refresh_pane)(WindowBase* self, QorSurface* pane, int32_t x, int32_t y);       // 32
  int32_t (*redraw)(WindowBase* self);                                                     // 33
  int32_t (*set_scale)(WindowBase* self, int32_t zoom);                                    // 34
  int32_t (*set_interval)(WindowBase* self, int32_t code);                                 // 35
  int32_t (*commit_edits)(WindowBase* self);                                               // 36: 1 refused
  int32_t (*set_increment)(WindowBase* self, int32_t increment);                           // 37
  int32_t (*set_view_root)(WindowBase* self, ViewBase* root);                              // 38
  int32_t (*view_under_pointer)(WindowBase* self, int32_t x, int32_t y, ViewBase** view);  // 39
  int32_t (*press)(WindowBase* self);                                                      // 40
  int32_t (*hover)(WindowBase* self);                                                      // 41
  int32_t (*sort_rows)(WindowBase* self, int32_t command);                                 // 42
  int32_t (*renumber_rows)(WindowBase* self);                                              // 43
  int32_t (*set_columns)(WindowBase* self, int32_t command);                               // 44
  void (*slots_45_52[8])();                                                                // 45-52: empty
};
static_assert(sizeof(WindowClass) == 53 * 8, "the window's class record has 53 slots");

inline WindowClass* window_class(const WindowBase* window) { return class_of<WindowClass>(window); }

// ---- default operations ----
int32_t window_clone(RootObject* self, RootObject** out);
int32_t window_destroy(RootObject** window);
int32_t window_run_events(WindowBase* self, int32_t* status, int32_t* aux);
int32_t window_close(WindowBase* self, WindowBase** next);
int32_t window_save_project(WindowBase* self);
// The save a user's close makes while the window is still open: every output's target is
// checked, then OUT= is written whole and finished. 0 when it is (the close then writes only
// the resource outputs); else 1 after a notice that names the reason, with the versions begun
// dropped, and the window stays open with its edits.
int32_t window_save_before_close(WindowBase* self);
int32_t window_print(WindowBase* self);
int32_t window_handle_command(WindowBase* self, int32_t command);
int32_t window_set_title(WindowBase* self, const char* text, int32_t length);
int32_t window_choose_fonts(WindowBase* self);
int32_t window_create_palette(WindowBase* self);
int32_t window_insert_row(WindowBase* self, int32_t after, int32_t row);
int32_t window_show_progress(WindowBase* self);
int32_t window_hide_progress(WindowBase* self);
int32_t window_show_baseline(WindowBase* self);
int32_t window_hide_baseline(WindowBase* self);
int32_t window_remove_row(WindowBase* self, int32_t row);
int32_t window_remove_link(WindowBase* self, int32_t link);
int32_t window_add_link(WindowBase* self, int32_t link);
int32_t window_show_segment_bars(WindowBase* self);
int32_t window_hide_segment_bars(WindowBase* self);
int32_t window_save_settings(WindowBase* self);
int32_t window_load_settings(WindowBase* self);
int32_t window_set_scale(WindowBase* self, int32_t zoom);
int32_t window_set_interval(WindowBase* self, int32_t code);
int32_t window_commit_edits(WindowBase* self);
int32_t window_set_increment(WindowBase* self, int32_t increment);
int32_t window_set_view_root(WindowBase* self, ViewBase* root);
int32_t window_view_under_pointer(WindowBase* self, int32_t x, int32_t y, ViewBase** view);
int32_t window_sort_rows(WindowBase* self, int32_t command);
int32_t window_renumber_rows(WindowBase* self);
int32_t window_set_columns(WindowBase* self, int32_t command);

// Makes the WindowBase prototype and class record and stores the prototype in registry word 4.
// 0, or 1 when memory could not be had.
// REQUIRES: RootObject is registered.
int32_t register_window_base(ClassRegistry* registry);

}  // namespace zq
