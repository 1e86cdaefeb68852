// The services of family 222 (drawing): thin adapters to the renderer. Every coordinate a
// module passes goes through device() (asserted in range, clamped again) before it is drawn.
#include <algorithm>
#include <cmath>

#include "host/runtime/services.h"
#include "host/windows/services/adapter_support.h"

namespace qor::svc {

using windows::Canvas;
using windows::current_windows;
using windows::device;
using windows::kFailed;
using windows::PxPoint;
using windows::PxRect;
using windows::WindowSystem;

namespace {

// Line widths are clamped to 0..1000 pixels.
constexpr int32_t kLineWidthLimit = 1000;
constexpr int32_t kPaletteLimit = 1024;

// The canvas of a surface handle (a pane's record stands for its surface), or null.
Canvas* canvas_of(const void* handle) {
  WindowSystem* w = current_windows();
  windows::Surface* s = w ? w->surface(handle) : nullptr;
  // Page surfaces hold no canvas of their own, so the window system's canvas() is asked rather
  // than the surface's field.
  return s ? &w->canvas(*s) : nullptr;
}

std::string_view text_of(const char* text, int32_t length) {
  if (text == nullptr || length <= 0) return std::string_view();
  return std::string_view(text, strnlen(text, static_cast<size_t>(length)));
}

// Turns a 16-bit channel into 8 bits with rounding: 65535 gives 255 and 32896 gives 128.
uint16_t channel(uint16_t v) { return static_cast<uint16_t>(std::lround(v / 257.0)); }

}  // namespace

int32_t host_palette_allocate(QorPaletteEntry* palette, int32_t count, QorTaskHandle*) {
  if (palette == nullptr || count < 0 || count > kPaletteLimit) return kFailed;
  // Each entry's colour is packed as 0xRRGGBB. Red 65535, green 0 and blue 32896 give 0xFF0080.
  for (int32_t i = 0; i < count; ++i)
    palette[i].colour = (uint32_t{channel(palette[i].red)} << 16) | (uint32_t{channel(palette[i].green)} << 8) |
                        channel(palette[i].blue);
  return 0;
}

int32_t host_gfx_surface_create(QorPaneRecord* pane, QorSurface** surface, int32_t, int32_t, int32_t columns,
                                int32_t rows, int32_t, QorPaintRoutine paint, void* context) {
  WindowSystem* w = current_windows();
  windows::Pane* p = w ? w->pane(pane) : nullptr;
  if (p == nullptr || surface == nullptr) return kFailed;
  // A refusal by the window system fails the call, and no handle is written.
  windows::Surface* s = w->create_pane_surface(*p, columns, rows, paint, context);
  if (s == nullptr) return kFailed;
  *surface = WindowSystem::handle_of(s);
  return 0;
}

int32_t host_gfx_scroll_area(QorSurface* surface, int32_t, int32_t, int32_t columns, int32_t rows) {
  WindowSystem* w = current_windows();
  windows::Surface* s = w ? w->surface(surface) : nullptr;
  // A grid the window system refuses leaves the call failed.
  return s && w->set_scroll_grid(*s, columns, rows) ? 0 : kFailed;
}

int32_t host_gfx_bitmap_create(QorSurface** image, int32_t columns, int32_t rows) {
  WindowSystem* w = current_windows();
  if (w == nullptr || image == nullptr) return kFailed;
  windows::Surface* s = w->create_image(columns, rows);
  if (s == nullptr) return kFailed;
  *image = WindowSystem::handle_of(s);
  return 0;
}

int32_t host_gfx_state(QorSurface* surface, QorGfxState* state) {
  WindowSystem* w = current_windows();
  windows::Surface* s = w ? w->surface(surface) : nullptr;
  if (s == nullptr || state == nullptr) return kFailed;
  *state = w->state_of(*s);
  return 0;
}

int32_t host_gfx_set_colour(QorSurface* surface, uint32_t colour) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  // Only the low 24 bits are kept, so 0xFF123456 becomes 0x123456.
  c->state().colour = colour & 0xFFFFFFu;
  return 0;
}

int32_t host_gfx_set_line(QorSurface* surface, int32_t width, int32_t dash, int32_t cap, int32_t join) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  // Width is clamped: -5 gives 0 and 5000 gives 1000. An out-of-range dash becomes 0, cap 1 and
  // join 0.
  c->state().line = windows::LineStyle{std::clamp(width, 0, kLineWidthLimit), dash >= 0 && dash <= 2 ? dash : 0,
                                       cap >= 0 && cap <= 3 ? cap : 1, join >= 0 && join <= 2 ? join : 0};
  return 0;
}

int32_t host_gfx_set_fill_mode(QorSurface* surface, int32_t mode) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  c->state().fill_mode = mode;  // 0 and 2 are both solid: the only fill the renderer has
  return 0;
}

int32_t host_gfx_set_draw_mode(QorSurface* surface, int32_t mode) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  // Every mode other than invert becomes copy.
  c->state().raster_op = mode == windows::kRasterInvert ? windows::kRasterInvert : windows::kRasterCopy;
  return 0;
}

int32_t host_gfx_set_origin(QorSurface* surface, int32_t x, int32_t y) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  c->state().origin = PxPoint{device(x), device(y)};
  return 0;
}

int32_t host_gfx_clip(QorSurface* surface, const QorRect16* rectangle, int32_t on) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  // Turning the clip off, or passing no rectangle, removes it. Otherwise the edges become origin
  // and size before normalised is applied; left 10 with right 4 gives width -6.
  if (on == 0 || rectangle == nullptr) {
    c->state().clip.reset();
  } else {
    c->state().clip = windows::normalised(PxRect{rectangle->left, rectangle->top, rectangle->right - rectangle->left,
                                                 rectangle->bottom - rectangle->top});
  }
  return 0;
}

int32_t host_gfx_select_font(QorSurface* surface, QorFont* font) {
  WindowSystem* w = current_windows();
  Canvas* c = canvas_of(surface);
  // A null font selects the default font. Only its spec is kept on the canvas, not its device.
  windows::Font* f = font ? w->font(font) : &w->default_font();
  if (c == nullptr || f == nullptr) return kFailed;
  c->state().font = f->spec;
  return 0;
}

int32_t host_gfx_set_attribute(QorSurface* surface, uint32_t colour) {
  WindowSystem* w = current_windows();
  windows::Surface* s = w ? w->surface(surface) : nullptr;
  if (s == nullptr) return kFailed;
  // The background also keeps only the low 24 bits of the colour.
  w->set_background(*s, colour & 0xFFFFFFu);
  return 0;
}

int32_t host_gfx_line_to(QorSurface* surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  c->line(PxPoint{device(x0), device(y0)}, PxPoint{device(x1), device(y1)});
  return 0;
}

int32_t host_gfx_move_to(QorSurface* surface, int32_t x, int32_t y) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  // A line is drawn from the canvas's current point to the given point.
  c->line(c->state().current, PxPoint{device(x), device(y)});
  return 0;
}

int32_t host_gfx_rectangle(QorSurface* surface, int32_t x, int32_t y, int32_t width, int32_t height, int32_t fill) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  // Width and height use clamp_device without the assert, so oversized values are clamped
  // silently.
  c->rectangle(PxRect{device(x), device(y), windows::clamp_device(width), windows::clamp_device(height)}, fill);
  return 0;
}

int32_t host_gfx_polygon(QorSurface* surface, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start,
                         int32_t extent) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  // Radii are clamped like coordinates; start and extent go to the canvas unchanged.
  c->wedge(PxPoint{device(cx), device(cy)}, windows::clamp_device(rx), windows::clamp_device(ry), start, extent);
  return 0;
}

int32_t host_gfx_arc(QorSurface* surface, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start,
                     int32_t extent) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  c->arc(PxPoint{device(cx), device(cy)}, windows::clamp_device(rx), windows::clamp_device(ry), start, extent);
  return 0;
}

int32_t host_gfx_text(QorSurface* surface, int32_t x, int32_t y, const char* text, int32_t length) {
  Canvas* c = canvas_of(surface);
  if (c == nullptr) return kFailed;
  std::string_view t = text_of(text, length);
  // A null text, a length of 0 or less, or a text that starts with a NUL draws nothing and still
  // succeeds.
  if (!t.empty()) c->text(PxPoint{device(x), device(y)}, t);
  return 0;
}

int32_t host_gfx_blit(QorSurface* image, int32_t sx, int32_t sy, QorSurface* target, int32_t dx, int32_t dy,
                      int32_t width, int32_t height) {
  WindowSystem* w = current_windows();
  windows::Surface* from = w ? w->surface(image) : nullptr;
  Canvas* to = canvas_of(target);
  // The source must be a pane or image surface, because a page's Surface holds no canvas. The
  // target may be any surface, pages included.
  if (from == nullptr || to == nullptr || from->kind == windows::SurfaceKind::page) return kFailed;
  to->blit(*from->canvas, PxPoint{device(sx), device(sy)}, PxPoint{device(dx), device(dy)},
           std::clamp(width, 0, windows::kLargestSide), std::clamp(height, 0, windows::kLargestSide));
  return 0;
}

int32_t host_gfx_rubber_band(void* pane, const QorPoint16* left_top, const QorPoint16* right_bottom, int32_t,
                             QorPoint16* end) {
  WindowSystem* w = current_windows();
  windows::Pane* p = w ? w->pane(pane) : nullptr;
  if (p == nullptr || left_top == nullptr || right_bottom == nullptr || end == nullptr) return kFailed;
  // The corners give the band's origin and size. The release point is clamped to 16-bit device
  // range by point16.
  PxRect band{left_top->x, left_top->y, right_bottom->x - left_top->x, right_bottom->y - left_top->y};
  PxPoint release;
  if (!w->rubber_band(*p, band, &release)) return kFailed;
  *end = windows::point16(release);
  return 0;
}

int32_t host_gfx_object_create(QorFrameRecord* frame, void* pane) {
  WindowSystem* w = current_windows();
  windows::Frame* f = w ? w->frame(frame) : nullptr;
  windows::Pane* p = w ? w->pane(pane) : nullptr;
  // The pane must belong to the frame. Clearing every pane first leaves at most one pane per frame
  // marked as having the editor.
  if (f == nullptr || p == nullptr || p->frame != f) return kFailed;
  for (auto& other : f->panes) other->has_editor = false;
  p->has_editor = true;
  return 0;
}

QorEntryRecord* host_gfx_object_info(void* pane) {
  WindowSystem* w = current_windows();
  windows::Pane* p = w ? w->pane(pane) : nullptr;
  // Only the marked pane hands out its editor record; any other pane gives null.
  return p && p->has_editor ? &p->editor : nullptr;
}

int32_t host_gfx_font_info(QorSurface* surface, QorFontMetrics* metrics) {
  WindowSystem* w = current_windows();
  Canvas* c = canvas_of(surface);
  if (c == nullptr || metrics == nullptr) return kFailed;
  windows::Font selected;
  selected.spec = c->state().font;
  // The metrics device follows the canvas, not the font: printer pixels on a page, screen pixels
  // elsewhere.
  selected.device = c->is_page() ? windows::FontDevice::printer : windows::FontDevice::screen;
  w->fill_metrics(selected, *metrics);
  return 0;
}

int32_t host_gfx_text_clip(QorSurface* surface, const char* text, int32_t length) {
  Canvas* c = canvas_of(surface);
  // An unknown surface measures 0, the same as empty text.
  return c ? c->text_width(text_of(text, length)) : 0;
}

int32_t host_gfx_text_measure(void* pane, const QorPoint16* press, const QorPoint16* ends, QorPoint16* release) {
  WindowSystem* w = current_windows();
  windows::Pane* p = w ? w->pane(pane) : nullptr;
  if (p == nullptr || press == nullptr || ends == nullptr || release == nullptr) return kFailed;
  PxPoint end;
  // ends must point at two points, which are passed as the two ends of the feedback line. A
  // refusal from the window system leaves release unwritten.
  if (!w->feedback_line(*p, PxPoint{press->x, press->y}, PxPoint{ends[0].x, ends[0].y}, PxPoint{ends[1].x, ends[1].y},
                        &end))
    return kFailed;
  *release = windows::point16(end);
  return 0;
}

}  // namespace qor::svc
