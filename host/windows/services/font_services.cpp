// The services of family 13 (fonts, text measurement, printer fonts): thin adapters to the
// window system's fonts. Screen fonts measure in screen pixels (96 dpi), printer fonts in
// printer pixels (300 dpi).
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "host/runtime/services.h"
#include "host/windows/model/text_clusters.h"
#include "host/windows/services/adapter_support.h"

namespace qor::svc {

using windows::current_windows;
using windows::FontDevice;
using windows::FontSpec;
using windows::FontStack;
using windows::kFailed;
using windows::WindowSystem;

namespace {

// Faces, full names and printer font names are read up to 200 bytes.
constexpr int32_t kNameLimit = 200;
// Sizes above this are refused. A description's size of 0 or less keeps the default size instead.
constexpr int32_t kLargestPoints = 200;
constexpr int32_t kPrinterList = 1;  // the one printer-font list that holds fonts

// A font list handed to a module, with the storage its pointers point into.
struct FontListStore {
  // list.names points into names, so each list lives on the heap with its storage. That keeps the
  // address handed out fixed while the map holds it.
  QorFontList list{};
  std::vector<const char*> names;
};

// The registry is keyed by the address the module receives. A list stays alive until
// host_font_list_free erases it.
std::map<const QorFontList*, std::unique_ptr<FontListStore>>& font_lists() {
  static std::map<const QorFontList*, std::unique_ptr<FontListStore>> lists;
  return lists;
}

QorFontList* make_list(bool with_fonts) {
  auto store = std::make_unique<FontListStore>();
  if (with_fonts)
    for (const std::string& family : FontStack::families()) store->names.push_back(family.c_str());
  // The data pointer is taken only after every name is pushed, so later growth cannot move it.
  // Without fonts the list has count 0.
  store->list.count = static_cast<int32_t>(store->names.size());
  store->list.names = store->names.data();
  store->list.sizes = nullptr;  // scalable: candidates carry no sizes
  QorFontList* list = &store->list;
  font_lists()[list] = std::move(store);
  return list;
}

// The pinned family that a face or a full name ("DejaVu Sans Bold 12") names.
std::optional<std::string> family_of(const std::string& text) {
  // An exact pinned family wins outright. Otherwise the text must start with a family name,
  // compared without case, followed by its end or a blank, and the longest such family wins.
  if (auto f = FontStack::pinned_family(text)) return f;
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::optional<std::string> best;
  for (const std::string& family : FontStack::families()) {
    std::string f = family;
    for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The family must be followed by the end of the text or a blank. With families "Sans" and
    // "Sans Mono", "sans mono bold" picks "Sans Mono", while "Sansation" matches neither.
    bool prefix = lower.rfind(f, 0) == 0 && (lower.size() == f.size() || lower[f.size()] == ' ');
    if (prefix && (!best || family.size() > best->size())) best = family;
  }
  return best;
}

// The font a description asks for; nullopt for another family or an impossible size.
std::optional<FontSpec> spec_of(const QorFontDescription* d) {
  FontSpec spec = FontStack::default_font();
  if (d == nullptr) return spec;
  std::string face = windows::module_text(d->face, kNameLimit);
  std::string name = windows::module_text(d->name, kNameLimit);
  // The face is used when present, else the full name. A family that cannot be matched fails the
  // whole request rather than falling back to the default.
  if (!face.empty() || !name.empty()) {
    std::optional<std::string> family = family_of(face.empty() ? name : face);
    if (!family) return std::nullopt;
    spec.family = *family;
  }
  if (d->size > kLargestPoints) return std::nullopt;
  if (d->size > 0) spec.size = d->size;
  // Weight snaps to two values: 600 or more becomes 700, anything else 400. Only slant 1 is kept;
  // every other slant becomes 0.
  spec.weight = d->weight >= 600 ? 700 : 400;
  spec.slant = d->slant == 1 ? 1 : 0;
  return spec;
}

windows::Surface* page_of(const void* handle) {
  WindowSystem* w = current_windows();
  windows::Surface* s = w ? w->surface(handle) : nullptr;
  // Pane and image surfaces are refused, so the printer font services work only on pages.
  return s && s->kind == windows::SurfaceKind::page ? s : nullptr;
}

std::string_view text_of(const char* text, int32_t length) {
  if (text == nullptr || length <= 0) return std::string_view();
  // The view stops at the first NUL within length, so the text may be shorter than length.
  return std::string_view(text, strnlen(text, static_cast<size_t>(length)));
}

}  // namespace

int32_t host_font_open(QorFont** font, const QorFontDescription* description, QorTaskHandle*) {
  WindowSystem* w = current_windows();
  if (w == nullptr || font == nullptr) return kFailed;
  std::optional<FontSpec> spec = spec_of(description);
  if (!spec) return kFailed;
  *font = WindowSystem::handle_of(w->open_font(*spec, FontDevice::screen));
  return 0;
}

int32_t host_font_metrics(QorFont* font, QorFontMetrics* metrics) {
  WindowSystem* w = current_windows();
  if (w == nullptr || metrics == nullptr) return kFailed;
  // A null font handle means the default font. An unknown handle fails.
  windows::Font* f = font ? w->font(font) : &w->default_font();
  if (f == nullptr) return kFailed;
  w->fill_metrics(*f, *metrics);
  return 0;
}

int32_t host_font_choose(QorFrameRecord*, QorFont* font, QorFontDescription* description, int32_t) {
  WindowSystem* w = current_windows();
  if (w == nullptr || description == nullptr) return kFailed;
  // An unknown handle also falls back to the default spec as the chooser's starting point.
  // Cancelling the chooser fails the call.
  windows::Font* current = font ? w->font(font) : &w->default_font();
  std::optional<FontSpec> chosen = w->choose_font(current ? current->spec : FontStack::default_font());
  if (!chosen) return kFailed;
  *description = QorFontDescription{};
  description->size = chosen->size;
  description->face = w->intern(chosen->family);
  description->weight = chosen->weight;
  description->slant = chosen->slant;
  // The device field is 8 blank-padded bytes with no NUL, following the module text convention.
  std::memcpy(description->device, "DISPLAY ", 8);
  description->name = w->intern(chosen->name());
  return 0;
}

int32_t host_text_extent(QorFont* font, const char* text, int32_t length) {
  WindowSystem* w = current_windows();
  windows::Font* f = w ? (font ? w->font(font) : &w->default_font()) : nullptr;
  if (f == nullptr) return 0;
  // Width is measured on the font's own device, so a printer font gives printer pixels.
  return w->fonts().text_width(f->spec, f->device, text_of(text, length));
}

int32_t host_text_fit(QorFont* font, const char* text, int32_t length, int32_t caret) {
  WindowSystem* w = current_windows();
  windows::Font* f = w ? (font ? w->font(font) : &w->default_font()) : nullptr;
  if (f == nullptr) return 0;
  std::string_view all = text_of(text, length);
  // A caret outside the text measures one blank: for "abc", caret 3 gives the width of " ".
  // Otherwise the whole cluster starting at the caret is measured.
  if (caret < 0 || static_cast<size_t>(caret) >= all.size()) return w->fonts().text_width(f->spec, f->device, " ");
  const auto at = static_cast<size_t>(caret);
  return w->fonts().text_width(f->spec, f->device, all.substr(at, windows::cluster_next(all, at) - at));
}

int32_t host_text_letter_start(const char* text, int32_t length, int32_t at) {
  std::string_view all = text_of(text, length);
  if (at <= 0) return 0;
  // Positions before the text give 0 and positions past it give its length. Only positions inside
  // go through cluster_boundary.
  if (static_cast<size_t>(at) >= all.size()) return static_cast<int32_t>(all.size());
  return static_cast<int32_t>(windows::cluster_boundary(all, static_cast<size_t>(at)));
}

int32_t host_text_letter_end(const char* text, int32_t length, int32_t at) {
  std::string_view all = text_of(text, length);
  // A negative position counts as 0. The result is the end of the cluster holding that position,
  // or the text length once the position reaches the end.
  if (static_cast<size_t>(std::max(0, at)) >= all.size()) return static_cast<int32_t>(all.size());
  return static_cast<int32_t>(
      windows::cluster_next(all, windows::cluster_boundary(all, static_cast<size_t>(std::max(0, at)))));
}

int32_t host_font_list(int32_t list, QorFontList** names) {
  // List numbers 0 to 10 are accepted, but only kPrinterList gets font names. The others come back
  // empty.
  if (names == nullptr || list < 0 || list > 10) return kFailed;
  *names = make_list(list == kPrinterList);
  return 0;
}

// Only lists made here can be freed; an unknown or already freed pointer fails. Erasing destroys
// the store, so the list and its names are gone afterwards.
int32_t host_font_list_free(QorFontList* names) { return font_lists().erase(names) ? 0 : kFailed; }

int32_t host_font_lookup(QorSurface* printer, const QorFontRequest* request, QorFontList** candidates) {
  if (page_of(printer) == nullptr || request == nullptr || candidates == nullptr) return kFailed;
  // A request without the list flag always gets the fonts. With the flag, it gets them only when
  // it names kPrinterList.
  bool listed = (request->flags & QOR_FONT_REQUEST_LIST) == 0 || request->list == kPrinterList;
  *candidates = make_list(listed);
  return 0;
}

int32_t host_font_load(QorSurface* printer, const QorFontRequest* request, QorFont** font) {
  WindowSystem* w = current_windows();
  if (page_of(printer) == nullptr || request == nullptr || font == nullptr) return kFailed;
  // Unlike spec_of, no prefix matching is done: the name must be a pinned family. Size must be
  // 1..200, and weight and slant stay at FontSpec's defaults.
  std::optional<std::string> family = FontStack::pinned_family(windows::module_text(request->name, kNameLimit));
  if (!family || request->size < 1 || request->size > kLargestPoints) return kFailed;
  FontSpec spec;
  spec.family = *family;
  spec.size = request->size;
  *font = WindowSystem::handle_of(w->open_font(spec, FontDevice::printer));
  return 0;
}

int32_t host_font_set_attribute(QorSurface* printer, QorFont* font, QorFontMetrics* metrics) {
  WindowSystem* w = current_windows();
  windows::Surface* page = page_of(printer);
  if (page == nullptr) return kFailed;
  windows::Font* f = font ? w->font(font) : nullptr;
  if (font != nullptr && f == nullptr) return kFailed;
  FontSpec spec = f ? f->spec : FontStack::default_font();
  // Metrics are always taken for the printer device, whatever device the handle was opened on.
  // Metrics are optional, so a null pointer just validates the handles.
  if (metrics) w->fill_metrics(windows::Font{spec, FontDevice::printer}, *metrics);
  return 0;
}

// Only the page handle is checked; the font is ignored.
int32_t host_font_set_size(QorSurface* printer, QorFont*) {
  windows::Surface* page = page_of(printer);
  if (page == nullptr) return kFailed;
  return 0;
}

int32_t host_font_set_property(QorSurface* printer, const QorPaletteEntry* palette, int32_t count) {
  windows::Surface* page = page_of(printer);
  // Up to 256 entries are copied into the page's job, replacing its previous palette. A count of 0
  // clears it.
  if (page == nullptr || count < 0 || count > 256 || (count > 0 && palette == nullptr)) return kFailed;
  page->job->palette.assign(palette, palette + count);
  return 0;
}

}  // namespace qor::svc
