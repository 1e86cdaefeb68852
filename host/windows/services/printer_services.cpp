// The services of family 14 (printer pages): thin adapters to the window system's print jobs.
#include "host/runtime/services.h"
#include "host/windows/services/adapter_support.h"

namespace qor::svc {

using windows::current_windows;
using windows::kFailed;
using windows::WindowSystem;

// Clears `*printer` before any check, so every failure with a valid out pointer leaves it null.
// The five integer arguments and the task handle are ignored. It returns QOR_PRINT_PAGE_FAILED
// when there is no window system or no out pointer; otherwise it returns open_printer's result.
int32_t host_printer_open(QorSurface** printer, int32_t, int32_t, int32_t, int32_t, int32_t, QorTaskHandle*) {
  WindowSystem* w = current_windows();
  if (printer) *printer = nullptr;
  if (w == nullptr || printer == nullptr) return QOR_PRINT_PAGE_FAILED;
  windows::Surface* page = nullptr;
  int32_t result = w->open_printer(&page);
  // The handle is published only when open_printer returns 0. On any other result `*printer` stays
  // null.
  if (result == 0) *printer = WindowSystem::handle_of(page);
  return result;
}

// `target` may name any surface. Only a page surface gets a new page; any other known surface,
// such as a pane, succeeds with nothing done.
int32_t host_printer_new_page(void* target) {
  WindowSystem* w = current_windows();
  windows::Surface* s = w ? w->surface(target) : nullptr;
  if (s == nullptr) return kFailed;
  // On a pane this shows the backing store now; the model's backing store is what every backend
  // shows, so there is nothing to copy.
  if (s->kind == windows::SurfaceKind::page) w->printer_new_page(*s);
  return 0;
}

int32_t host_printer_close(QorSurface* printer) {
  WindowSystem* w = current_windows();
  windows::Surface* s = w ? w->surface(printer) : nullptr;
  if (s == nullptr || s->kind != windows::SurfaceKind::page) return kFailed;
  w->close_printer(*s);
  return 0;
}

int32_t host_printer_progress(QorSurface* printer, int32_t page, int32_t pages) {
  WindowSystem* w = current_windows();
  windows::Surface* s = w ? w->surface(printer) : nullptr;
  if (s == nullptr || s->kind != windows::SurfaceKind::page) return kFailed;
  // When printer_progress returns false, the result is QOR_PRINT_CANCELLED rather than kFailed, so
  // the caller can tell a cancelled job from a bad handle.
  return w->printer_progress(*s, page, pages) ? 0 : QOR_PRINT_CANCELLED;
}

int32_t host_printer_discard(QorSurface* printer) {
  WindowSystem* w = current_windows();
  windows::Surface* s = w ? w->surface(printer) : nullptr;
  if (s == nullptr || s->kind != windows::SurfaceKind::page) return kFailed;
  w->discard_printer(*s);
  return 0;
}

// Widens each 8-bit channel of 0xRRGGBB to 16 bits by multiplying by 257, which copies the byte
// into both halves: 0xFF becomes 0xFFFF and 0x80 becomes 0x8080. The top byte of `colour` is
// ignored.
int32_t host_printer_item_text(uint32_t colour, QorPaletteEntry* entry, QorTaskHandle*) {
  if (entry == nullptr) return kFailed;
  entry->red = static_cast<uint16_t>(((colour >> 16) & 0xFF) * 257);
  entry->green = static_cast<uint16_t>(((colour >> 8) & 0xFF) * 257);
  entry->blue = static_cast<uint16_t>((colour & 0xFF) * 257);
  return 0;
}

}  // namespace qor::svc
