// A drawing surface as the services see it: a pane's backing store, an off-screen image or a
// printer page, each one Canvas drawn by the same code.
//
// Invariants: a pane surface's canvas is exactly its pane's visible size in pixels (at least
// 1 x 1) and is remade, cleared to its background, whenever that size changes; the scroll grid
// of a pane surface and the size of an image are at most kLargestSide pixels a side.
#pragma once

#include <memory>

#include "host/windows/model/frame.h"
#include "host/windows/render/canvas.h"
#include "qor/abi.h"

namespace qor::windows {

class PrinterJob;

enum class SurfaceKind { pane, image, page };

struct Surface {
  SurfaceKind kind = SurfaceKind::image;
  Pane* pane = nullptr;            // pane surfaces
  PrinterJob* job = nullptr;       // printer pages
  std::unique_ptr<Canvas> canvas;  // null for a page (the job owns the page canvas)
  int32_t grid_columns = 0;        // scroll grid (pane) or size (image), cells
  int32_t grid_rows = 0;
  QorPaintRoutine paint = nullptr;
  void* paint_context = nullptr;
  bool paint_owed = false;
};

}  // namespace qor::windows
