// Implements the renderer's primitives (see canvas.h).
#include "host/windows/render/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/runtime/services.h"

namespace qor::windows {
namespace {

constexpr int32_t kFullTurn = 23040;  // 360 degrees in 1/64 degree
constexpr double kPrinterToPoints = 72.0 / 300.0;

void set_colour(cairo_t* cr, uint32_t colour) {
  cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0);
}

// Whether pixel k (0-based from the first end point) of a dashed run is drawn.
bool dash_on(int32_t dash, int32_t k) {
  if (dash == 1) return k % 8 < 4;
  if (dash == 2) return k % 2 == 0;
  return true;
}

// Adds `count` pixels along one axis, from `first` in direction `step`, each `thick` pixels
// across starting at `across`, keeping the pixels the dash pattern draws.
void add_run(cairo_t* cr, bool horizontal, int32_t first, int32_t step, int32_t count, int32_t across, int32_t thick,
             int32_t dash) {
  int32_t k = 0;
  while (k < count) {
    if (!dash_on(dash, k)) {
      ++k;
      continue;
    }
    int32_t start = k;
    while (k < count && dash_on(dash, k)) ++k;
    int32_t a = first + step * start, b = first + step * (k - 1);
    int32_t low = std::min(a, b), length = std::abs(b - a) + 1;
    if (horizontal)
      cairo_rectangle(cr, low, across, length, thick);
    else
      cairo_rectangle(cr, across, low, thick, length);
  }
}

// The path of an ellipse arc centred on pixel `c`: from `start` over `extent` (1/64 degree,
// counter-clockwise on screen), optionally closed through the centre.
void add_ellipse(cairo_t* cr, PxPoint c, int32_t rx, int32_t ry, int32_t start, int32_t extent, bool through_centre) {
  bool full = std::abs(int64_t{extent}) >= kFullTurn;
  double t0 = start / 64.0 * M_PI / 180.0;
  double t1 = (static_cast<double>(start) + extent) / 64.0 * M_PI / 180.0;
  cairo_save(cr);
  cairo_translate(cr, c.x + 0.5, c.y + 0.5);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  if (full) {
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
  } else {
    if (through_centre) cairo_move_to(cr, 0, 0);
    // Screen y runs down, so counter-clockwise on screen is cairo's negative direction.
    if (extent >= 0)
      cairo_arc_negative(cr, 0, 0, 1, -t0, -t1);
    else
      cairo_arc(cr, 0, 0, 1, -t0, -t1);
    if (through_centre) cairo_close_path(cr);
  }
  cairo_restore(cr);
}

// The key under which an image surface keeps the pixel memory it frees when destroyed.
const cairo_user_data_key_t kPixelsKey{};

// An RGB24 image surface on pixel memory of its own whose pages are made present in one call:
// the clear that follows writes every pixel, and a page faulted in one at a time costs about
// twice as much. When that memory cannot be had, cairo is left to try, and to give its error
// surface as it does for any image it cannot make.
cairo_surface_t* create_image_surface(int32_t width, int32_t height) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  const int64_t bytes = int64_t{stride} * height;
  void* pixels = stride > 0 ? std::malloc(static_cast<size_t>(bytes)) : nullptr;
  if (pixels == nullptr) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  svc::host_memory_prepare(pixels, bytes);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels),
                                                                 CAIRO_FORMAT_RGB24, width, height, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kPixelsKey, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    std::free(pixels);
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  }
  return surface;
}

}  // namespace

Canvas::Canvas(FontStack& fonts, int32_t width, int32_t height)
    : fonts_(fonts), owned_(true), width_(std::max(1, width)), height_(std::max(1, height)) {
  surface_ = create_image_surface(width_, height_);
  clear(0xFFFFFF);
}

Canvas::Canvas(FontStack& fonts, cairo_surface_t* page, int32_t width, int32_t height, double margin)
    : fonts_(fonts),
      surface_(page),
      page_(true),
      width_(width),
      height_(height),
      scale_(kPrinterToPoints),
      margin_(margin) {}

Canvas::~Canvas() {
  if (owned_) cairo_surface_destroy(surface_);
}

cairo_t* Canvas::begin(cairo_surface_t* target, PxPoint mask_offset) const {
  cairo_t* cr = cairo_create(target);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -mask_offset.x, -mask_offset.y);
  cairo_scale(cr, scale_, scale_);
  cairo_translate(cr, margin_, margin_);
  cairo_translate(cr, -state_.origin.x, -state_.origin.y);
  if (state_.clip) {
    cairo_rectangle(cr, state_.clip->x, state_.clip->y, state_.clip->w, state_.clip->h);
    cairo_clip(cr);
  }
  return cr;
}

void Canvas::clear(uint32_t colour) {
  cairo_t* cr = cairo_create(surface_);
  if (page_) {
    cairo_scale(cr, scale_, scale_);
    cairo_rectangle(cr, 0, 0, width_ + 2 * margin_, height_ + 2 * margin_);
  } else {
    cairo_rectangle(cr, 0, 0, width_, height_);
  }
  set_colour(cr, colour);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_fill(cr);
  cairo_destroy(cr);
}

void Canvas::apply_stroke(cairo_t* cr) const {
  const LineStyle& l = state_.line;
  cairo_set_line_width(cr, std::max(1, l.width));
  // Lines run through pixel centres, so a square cap is what makes the end pixels part of the
  // line, as they are on axis-aligned lines; cap 0 leaves them to the neighbouring segment.
  cairo_set_line_cap(cr, l.cap == 2 ? CAIRO_LINE_CAP_ROUND : l.cap == 0 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, l.join == 1   ? CAIRO_LINE_JOIN_ROUND
                          : l.join == 2 ? CAIRO_LINE_JOIN_BEVEL
                                        : CAIRO_LINE_JOIN_MITER);
  if (l.dash == 1) {
    const double pattern[] = {4, 4};
    cairo_set_dash(cr, pattern, 2, 0);
  } else if (l.dash == 2) {
    const double pattern[] = {1, 1};
    cairo_set_dash(cr, pattern, 2, 0);
  }
}

void Canvas::stroke_dashed_run(bool horizontal, int32_t first, int32_t step, int32_t count, int32_t across,
                               int32_t thick, int32_t dash) {
  cairo_t* cr = begin(surface_, PxPoint{});
  set_colour(cr, state_.colour);
  // from the outer edge of the first pixel to the outer edge of the last, through the middle
  const double start = step > 0 ? first : first + 1.0, end = start + static_cast<double>(step) * count;
  const double middle = across + thick / 2.0;
  if (horizontal) {
    cairo_move_to(cr, start, middle);
    cairo_line_to(cr, end, middle);
  } else {
    cairo_move_to(cr, middle, start);
    cairo_line_to(cr, middle, end);
  }
  const double length = dash == 1 ? 4 : 1;
  const double pattern[] = {length, length};
  cairo_set_dash(cr, pattern, 2, 0);
  cairo_set_line_width(cr, thick);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
  cairo_destroy(cr);
}

void Canvas::draw(const PathFn& path, Paint paint, bool invert) {
  if (invert && !page_) {
    draw_inverted_image(path, paint);
    return;
  }
  cairo_t* cr = begin(surface_, PxPoint{});
  path(cr);
  if (invert) {
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
  } else {
    set_colour(cr, state_.colour);
  }
  if (paint == Paint::stroke) {
    apply_stroke(cr);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_destroy(cr);
}

void Canvas::draw_inverted_image(const PathFn& path, Paint paint) {
  // Find the device pixels the shape can touch, rasterise it there into an A8 mask with the
  // same path code as copy mode, then flip every pixel under the mask.
  cairo_t* probe = begin(surface_, PxPoint{});
  path(probe);
  if (paint == Paint::stroke) apply_stroke(probe);
  double x0, y0, x1, y1;
  if (paint == Paint::stroke)
    cairo_stroke_extents(probe, &x0, &y0, &x1, &y1);
  else
    cairo_fill_extents(probe, &x0, &y0, &x1, &y1);
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(probe, &cx0, &cy0, &cx1, &cy1);
  cairo_user_to_device(probe, &x0, &y0);
  cairo_user_to_device(probe, &x1, &y1);
  cairo_user_to_device(probe, &cx0, &cy0);
  cairo_user_to_device(probe, &cx1, &cy1);
  cairo_destroy(probe);
  int32_t bx0 = std::max({0, static_cast<int32_t>(std::floor(x0)) - 1, static_cast<int32_t>(std::floor(cx0))});
  int32_t by0 = std::max({0, static_cast<int32_t>(std::floor(y0)) - 1, static_cast<int32_t>(std::floor(cy0))});
  int32_t bx1 = std::min({width_, static_cast<int32_t>(std::ceil(x1)) + 1, static_cast<int32_t>(std::ceil(cx1))});
  int32_t by1 = std::min({height_, static_cast<int32_t>(std::ceil(y1)) + 1, static_cast<int32_t>(std::ceil(cy1))});
  if (bx1 <= bx0 || by1 <= by0) return;

  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, bx1 - bx0, by1 - by0);
  cairo_t* cr = begin(mask, PxPoint{bx0, by0});
  path(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  if (paint == Paint::stroke) {
    apply_stroke(cr);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  cairo_surface_flush(surface_);
  const unsigned char* m = cairo_image_surface_get_data(mask);
  int mask_stride = cairo_image_surface_get_stride(mask);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  for (int32_t y = by0; y < by1; ++y) {
    const unsigned char* mrow = m + (y - by0) * mask_stride;
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int32_t x = bx0; x < bx1; ++x)
      if (mrow[x - bx0] != 0) row[x] ^= 0xFFFFFFu;
  }
  cairo_surface_mark_dirty(surface_);
  cairo_surface_destroy(mask);
}

void Canvas::rectangle(PxRect r, int32_t fill) {
  r = normalised(r);
  if (r.empty()) return;
  bool invert = fill >= 100 || state_.raster_op == kRasterInvert;
  bool filled = fill == kFilled || fill == kFilledInverted;
  int32_t t = std::max(1, state_.line.width);
  if (!filled && (2 * t >= r.w || 2 * t >= r.h) && state_.line.dash == 0) filled = true;
  if (filled) {
    draw([r](cairo_t* cr) { cairo_rectangle(cr, r.x, r.y, r.w, r.h); }, Paint::fill, invert);
    return;
  }
  int32_t dash = state_.line.dash;
  t = std::min({t, r.w, r.h});
  if (page_ && dash != 0 && !invert) {
    int32_t right = r.x + r.w - 1, bottom = r.y + r.h - 1;
    stroke_dashed_run(true, r.x, 1, r.w, r.y, t, dash);
    stroke_dashed_run(false, r.y, 1, r.h, right - t + 1, t, dash);
    stroke_dashed_run(true, right, -1, r.w, bottom - t + 1, t, dash);
    stroke_dashed_run(false, bottom, -1, r.h, r.x, t, dash);
    return;
  }
  draw(
      [r, t, dash](cairo_t* cr) {
        int32_t right = r.x + r.w - 1, bottom = r.y + r.h - 1;
        add_run(cr, true, r.x, 1, r.w, r.y, t, dash);                // top, left to right
        add_run(cr, false, r.y, 1, r.h, right - t + 1, t, dash);     // right, downwards
        add_run(cr, true, right, -1, r.w, bottom - t + 1, t, dash);  // bottom, right to left
        add_run(cr, false, bottom, -1, r.h, r.x, t, dash);           // left, upwards
      },
      Paint::fill, invert);
}

void Canvas::line(PxPoint a, PxPoint b) {
  state_.current = b;
  bool invert = state_.raster_op == kRasterInvert;
  const LineStyle l = state_.line;
  if (a.x != b.x && a.y != b.y) {
    draw(
        [a, b](cairo_t* cr) {
          cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
          cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
        },
        Paint::stroke, invert);
    return;
  }
  bool horizontal = a.y == b.y;
  int32_t from = horizontal ? a.x : a.y, to = horizontal ? b.x : b.y;
  int32_t step = to >= from ? 1 : -1;
  int32_t count = std::abs(to - from) + 1;
  int32_t thick = std::max(1, l.width);
  int32_t half = thick > 1 ? thick / 2 : 0;
  if (l.cap == 0) --count;
  if (l.cap == 3 && thick > 1) {
    from -= step * half;
    count += 2 * half;
  }
  if (count <= 0) return;
  int32_t across = (horizontal ? a.y : a.x) - half;
  int32_t dash = l.dash;
  if (page_ && dash != 0 && !invert) {
    stroke_dashed_run(horizontal, from, step, count, across, thick, dash);
    return;
  }
  draw([=](cairo_t* cr) { add_run(cr, horizontal, from, step, count, across, thick, dash); }, Paint::fill, invert);
}

void Canvas::wedge(PxPoint centre, int32_t rx, int32_t ry, int32_t start, int32_t extent) {
  if (rx <= 0 || ry <= 0 || extent == 0) return;
  draw([=](cairo_t* cr) { add_ellipse(cr, centre, rx, ry, start, extent, true); }, Paint::fill,
       state_.raster_op == kRasterInvert);
}

void Canvas::arc(PxPoint centre, int32_t rx, int32_t ry, int32_t start, int32_t extent) {
  if (rx <= 0 || ry <= 0 || extent == 0) return;
  draw([=](cairo_t* cr) { add_ellipse(cr, centre, rx, ry, start, extent, false); }, Paint::stroke,
       state_.raster_op == kRasterInvert);
}

LineMetrics Canvas::font_metrics() { return fonts_.metrics(state_.font, device()); }

int32_t Canvas::text_width(std::string_view text) { return fonts_.text_width(state_.font, device(), text); }

// The layout's own baseline goes on `at`: a text with letters from a fallback font whose line is
// taller than the font's own (Thai, Devanagari) would otherwise sit below its neighbours.
void Canvas::text(PxPoint at, std::string_view text) {
  bool invert = state_.raster_op == kRasterInvert;
  FontStack::LayoutPtr layout = fonts_.layout(state_.font, device(), !invert, text);
  PangoLayout* l = layout.get();
  const auto ascent = static_cast<int32_t>(std::lround(pango_layout_get_baseline(l) / double(PANGO_SCALE)));
  if (!invert) {
    cairo_t* cr = begin(surface_, PxPoint{});
    set_colour(cr, state_.colour);
    cairo_move_to(cr, at.x, at.y - ascent);
    pango_cairo_show_layout(cr, l);
    cairo_destroy(cr);
    return;
  }
  draw(
      [l, at, ascent](cairo_t* cr) {
        cairo_move_to(cr, at.x, at.y - ascent);
        pango_cairo_layout_path(cr, l);
      },
      Paint::fill, true);
}

void Canvas::blit(const Canvas& source, PxPoint from, PxPoint to, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  cairo_t* cr = begin(surface_, PxPoint{});
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, to.x, to.y, w, h);
  set_colour(cr, state_.background);
  cairo_fill(cr);
  PxRect inside = intersect(PxRect{from.x, from.y, w, h}, PxRect{0, 0, source.width(), source.height()});
  if (!inside.empty()) {
    cairo_surface_flush(source.surface());
    cairo_set_source_surface(cr, source.surface(), to.x - from.x, to.y - from.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, to.x + (inside.x - from.x), to.y + (inside.y - from.y), inside.w, inside.h);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
}

uint32_t Canvas::pixel(int32_t x, int32_t y) const {
  if (page_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  return reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFFu;
}

bool Canvas::write_png(const std::string& path) const {
  if (page_) return false;
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace qor::windows
