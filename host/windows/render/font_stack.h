// The pinned fonts: a private fontconfig configuration holding only the six files of the
// DejaVu core package (and, for the letters they lack, the fallback files when installed), one
// PangoCairo font map at 96 dpi and fixed rendering options, so that text measures and draws
// alike on every machine.
//
// Invariants: the process's own fontconfig setup is never consulted; measuring and drawing use
// layouts made by the same contexts (screen grey, screen unsmoothed, printer), so a measured
// width is the drawn width. Cell sizes and default-font metrics are measured once at start-up.
#pragma once

#include <pango/pangocairo.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/windows/model/units.h"

namespace qor::windows {

// What a text is drawn on: the screen (panes, images) or a printer page (300 dpi).
enum class FontDevice { screen, printer };

// A font of the pinned families. `family` is one of FontStack::families().
struct FontSpec {
  std::string family = "DejaVu Sans";
  int32_t size = 10;     // points
  int32_t weight = 400;  // 400 or 700
  int32_t slant = 0;     // 0 upright, 1 italic
  bool operator<(const FontSpec& o) const {
    return std::tie(family, size, weight, slant) < std::tie(o.family, o.size, o.weight, o.slant);
  }
  bool operator==(const FontSpec&) const = default;
  std::string name() const;  // "DejaVu Sans Bold 12"
};

struct LineMetrics {
  int32_t ascent = 0;   // the layout's baseline, rounded
  int32_t descent = 0;  // line height less the ascent
  int32_t height() const { return ascent + descent; }
};

struct FontStackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FontStack {
 public:
  // Throws FontStackError naming the missing file when a pinned font cannot be loaded.
  FontStack();
  ~FontStack();
  FontStack(const FontStack&) = delete;
  FontStack& operator=(const FontStack&) = delete;

  // The pinned families, in the order the chooser and the printer list show them.
  static const std::vector<std::string>& families();
  // The pinned family `name` names (any case), if any.
  static std::optional<std::string> pinned_family(std::string_view name);

  CellSize cell_size() const { return cell_; }
  static FontSpec cell_font() { return FontSpec{"DejaVu Sans Mono", 10, 400, 0}; }
  static FontSpec default_font() { return FontSpec{}; }

  LineMetrics metrics(const FontSpec& font, FontDevice device);
  // Width in pixels of the layout of `text` (bytes up to the first NUL).
  int32_t text_width(const FontSpec& font, FontDevice device, std::string_view text);

  // A layout of `text` ready to draw; `smooth` selects grey antialiasing (screen only).
  using LayoutPtr = std::unique_ptr<PangoLayout, void (*)(void*)>;
  LayoutPtr layout(const FontSpec& font, FontDevice device, bool smooth, std::string_view text);

 private:
  PangoContext* context(FontDevice device, bool smooth) const;

  PangoFontMap* map_ = nullptr;
  PangoContext* screen_smooth_ = nullptr;
  PangoContext* screen_plain_ = nullptr;
  PangoContext* printer_ = nullptr;
  CellSize cell_;
  std::map<std::pair<FontSpec, FontDevice>, LineMetrics> metrics_cache_;
};

// `text` cut at its first NUL with every byte that is not part of valid UTF-8 replaced by '?'.
std::string valid_utf8(std::string_view text);

}  // namespace qor::windows
