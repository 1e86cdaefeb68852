// The main context of an interactive run: the class registry, the work pool, the document and
// the drawing and printing state that every window and view reads. One per run, made by
// zq_create_context and freed at the end of zq_entry.
//
// Called only on the module thread.
#pragma once

#include <cstdint>

#include "interactive/core/object_heap.h"
#include "qor/abi.h"

namespace zq {

struct ClassRegistry;
struct Palette;
struct ProjectDocument;

inline constexpr int64_t kWorkPoolInitial = 5120;
inline constexpr int64_t kWorkPoolIncrement = 1024;
inline constexpr int32_t kPrintLineLength = 80;

struct MainContext {
  ClassRegistry* registry;           // the prototypes of every class
  MemoryPool* work_pool;             // pool of the interactive objects' buffers
  uint32_t work_pool_initial;        // its initial size (5120)
  uint32_t work_pool_increment;      // its increment (1024)
  ProjectDocument* document;         // the run's one project document
  ProjectDocument* active_document;  // the document whose windows the event loop runs
  Palette* print_palette;            // printer colours (with a display only)
  int32_t print_mode;                // print layout mode (command 7052)
  double scale_x;                    // drawing scale across: 1.0 on the screen
  double scale_y;                    // drawing scale down: 1.0 on the screen
  double print_font_margin;          // margin of printer text heights
  double print_font_minimum;         // smallest printer text height (window session)
  int32_t print_switch_e;            // print switches (command 7052)
  int32_t print_switch_a;
  char print_title[kPrintLineLength];   // printed page title, blank-padded
  char print_footer[kPrintLineLength];  // printed page footer, blank-padded
  uint8_t printing;                     // 1 while the project window prints
  uint32_t display_metric_a;            // display height in text rows
  uint32_t display_metric_b;            // display width in text columns
  ObjectHeap object_heap;               // the memory of the objects (RootObject alloc and release)
};

}  // namespace zq
