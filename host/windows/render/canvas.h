// Implements the renderer: one cairo surface with its drawing state, and the primitives with the
// window system's exact pixel semantics.
//
// Semantics (each pinned by a renderer test):
//  - device = user - origin; the clip rectangle is in user pixels.
//  - A rectangle (x, y, w, h) covers [x, x+w) x [y, y+h); an outline lies on the border pixels
//    of that area and thickens inward, so outline and fill cover the same pixels.
//  - An axis-aligned line covers every pixel between its end points inclusive (cap 0 leaves the
//    end point out); width w > 1 covers [c - w/2, c - w/2 + w - 1] across; dashes start at the
//    first end point. Other lines are stroked through pixel centres.
//  - Arcs and wedges: 1/64 degree, counter-clockwise from +x as seen on screen, centred on the
//    centre of pixel (cx, cy); a zero radius draws nothing.
//  - Antialiasing is off for every shape; text is smoothed (grey) in copy mode only.
//  - Invert (raster op 10, fill codes 100 and 101) rasterises the shape into an A8 mask with the
//    copy-mode path code and flips every pixel under it (p ^= 0xFFFFFF), so drawing a shape
//    twice restores the image bit for bit. On a printer page it uses cairo's DIFFERENCE.
//  - Text puts the baseline start at (x, y).
//  - A blit copies pixels unscaled; source pixels outside the image come out in the
//    destination's background colour.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/windows/model/units.h"
#include "host/windows/render/font_stack.h"

namespace qor::windows {

constexpr int32_t kRasterCopy = 3;
constexpr int32_t kRasterInvert = 10;

enum FillCode : int32_t { kOutline = 0, kFilled = 1, kOutlineInverted = 100, kFilledInverted = 101 };

struct LineStyle {
  int32_t width = 0;  // 0 and 1 mean one pixel
  int32_t dash = 0;   // 0 solid, 1 dashed 4 on / 4 off, 2 dotted 1 on / 1 off
  int32_t cap = 1;    // 0 not-last, 1 butt, 2 round, 3 projecting
  int32_t join = 0;   // 0 miter, 1 round, 2 bevel (kept; every call draws one segment)
};

struct DrawState {
  uint32_t colour = 0x000000;      // 0x00RRGGBB
  uint32_t background = 0xFFFFFF;  // clears, blit gaps, page background
  LineStyle line;
  int32_t fill_mode = 0;
  int32_t raster_op = kRasterCopy;
  PxPoint origin;              // user point drawn at device (0, 0)
  std::optional<PxRect> clip;  // user pixels
  FontSpec font;
  PxPoint current;  // end of the last line
};

class Canvas {
 public:
  // An RGB24 image of `width` x `height` pixels, cleared to white.
  Canvas(FontStack& fonts, int32_t width, int32_t height);
  // Drawing on a printer page: user pixels are 1/300 inch, offset by `margin` printer pixels;
  // the surface is not owned.
  Canvas(FontStack& fonts, cairo_surface_t* page, int32_t width, int32_t height, double margin);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  DrawState& state() { return state_; }
  const DrawState& state() const { return state_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool is_page() const { return page_; }
  FontStack& fonts() { return fonts_; }
  cairo_surface_t* surface() const { return surface_; }

  // Fills the whole surface with `colour` (state untouched).
  void clear(uint32_t colour);
  void rectangle(PxRect r, int32_t fill);
  // Draws a -> b and leaves b current.
  void line(PxPoint a, PxPoint b);
  // Pie slice through the centre (filled) and elliptic arc (stroked).
  void wedge(PxPoint centre, int32_t rx, int32_t ry, int32_t start, int32_t extent);
  void arc(PxPoint centre, int32_t rx, int32_t ry, int32_t start, int32_t extent);
  void text(PxPoint baseline_start, std::string_view text);
  // Width of `text` in the current font as this canvas draws it.
  int32_t text_width(std::string_view text);
  LineMetrics font_metrics();
  // Copies `w` x `h` pixels of `source` at `from` to user point `to`.
  void blit(const Canvas& source, PxPoint from, PxPoint to, int32_t w, int32_t h);

  // The pixel at device (x, y) as 0x00RRGGBB (images only).
  uint32_t pixel(int32_t x, int32_t y) const;
  // Writes an image as PNG; false when the file cannot be written.
  bool write_png(const std::string& path) const;

 private:
  using PathFn = std::function<void(cairo_t*)>;
  enum class Paint { fill, stroke };

  cairo_t* begin(cairo_surface_t* target, PxPoint mask_offset) const;
  void draw(const PathFn& path, Paint paint, bool invert);
  void draw_inverted_image(const PathFn& path, Paint paint);
  void apply_stroke(cairo_t* cr) const;
  // On a printer page a dashed run is one dashed stroke instead of a rectangle per dash, which
  // keeps printouts of dotted grids small. The same pixels as add_run: `count` pixels from
  // `first` in direction `step`, `thick` across from `across`.
  void stroke_dashed_run(bool horizontal, int32_t first, int32_t step, int32_t count, int32_t across, int32_t thick,
                         int32_t dash);
  FontDevice device() const { return page_ ? FontDevice::printer : FontDevice::screen; }

  FontStack& fonts_;
  cairo_surface_t* surface_ = nullptr;
  bool owned_ = false;
  bool page_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  double scale_ = 1.0;   // device units per user pixel
  double margin_ = 0.0;  // printer pixels before the printable area
  DrawState state_;
};

}  // namespace qor::windows
