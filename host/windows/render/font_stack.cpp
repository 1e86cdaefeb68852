// Implements the pinned fonts (see font_stack.h).
#include "host/windows/render/font_stack.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <cctype>
#include <cmath>

namespace qor::windows {
namespace {

// Each name in kFontFiles is joined to this folder. A file that fails to load makes the
// constructor throw, so every pinned family is present once construction succeeds.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kFontFiles[] = {"DejaVuSans.ttf",          "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                      "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf"};
// Letters the DejaVu files lack are drawn from these, when installed: Chinese and Japanese
// (fonts-droid-fallback), Korean (fonts-nanum: its one regular Gothic file; bold is drawn
// emboldened, as with the others), Thai (fonts-arundina: drawn to match DejaVu, in the same three
// families, regular and bold), Devanagari (fonts-lohit-deva) and emoji and other symbols
// (fonts-symbola). Pango shapes each run of a script with its font, so combining marks (Thai
// vowels and tones, Devanagari vowel signs, a Latin accent written after its letter) sit on their
// base letter without a width of their own. Without these files, and for scripts none holds,
// such letters show as boxes with their code; no other font of the machine is ever used.
constexpr const char* kFallbackFiles[] = {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                          "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                                          "/usr/share/fonts/truetype/arundina/ArundinaSans.ttf",
                                          "/usr/share/fonts/truetype/arundina/ArundinaSans-Bold.ttf",
                                          "/usr/share/fonts/truetype/arundina/ArundinaSansMono.ttf",
                                          "/usr/share/fonts/truetype/arundina/ArundinaSansMono-Bold.ttf",
                                          "/usr/share/fonts/truetype/arundina/ArundinaSerif.ttf",
                                          "/usr/share/fonts/truetype/arundina/ArundinaSerif-Bold.ttf",
                                          "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
                                          "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"};
// The screen resolution is set on the font map and on both screen contexts. The printer context
// uses 300 dpi to match the 1/300-inch printer pixel, so a 10 point font is about 13 px high on
// screen and about 42 px on a page.
constexpr double kScreenDpi = 96.0;
constexpr double kPrinterDpi = 300.0;

// All contexts share one font map and differ only in these options and the resolution. The context
// keeps its own copy of the font options, so the options object is destroyed right away.
PangoContext* make_context(PangoFontMap* map, double dpi, cairo_antialias_t antialias, cairo_hint_style_t hints,
                           cairo_hint_metrics_t hint_metrics) {
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, antialias);
  cairo_font_options_set_hint_style(options, hints);
  cairo_font_options_set_hint_metrics(options, hint_metrics);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context, dpi);
  return context;
}

// Any weight of 700 or more maps to bold and anything lower to normal. Only slant 1 gives italic.
// The caller frees the returned description.
PangoFontDescription* describe(const FontSpec& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.family.c_str());
  pango_font_description_set_size(d, font.size * PANGO_SCALE);
  pango_font_description_set_weight(d, font.weight >= 700 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, font.slant == 1 ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// Compares byte by byte, ignoring ASCII case. Strings of different lengths never match.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::string FontSpec::name() const {
  std::string n = family;
  if (weight >= 700) n += " Bold";
  if (slant == 1) n += " Italic";
  return n + " " + std::to_string(size);
}

// On failure, g_utf8_validate sets `bad` to the first byte that does not start a valid sequence.
// That byte alone becomes '?', and scanning resumes one byte later, so "a\xFFb" becomes "a?b". A
// sequence cut short, such as "\xC3b", becomes "?b".
std::string valid_utf8(std::string_view text) {
  std::string out;
  size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  const char* p = text.data();
  const char* stop = p + text.size();
  while (p < stop) {
    const gchar* bad = nullptr;
    if (g_utf8_validate(p, stop - p, &bad)) {
      out.append(p, stop);
      break;
    }
    out.append(p, bad);
    out += '?';
    p = bad + 1;
  }
  return out;
}

FontStack::FontStack() {
  FcConfig* config = FcConfigCreate();
  for (const char* file : kFontFiles) {
    std::string path = std::string(kFontFolder) + file;
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
      FcConfigDestroy(config);
      throw FontStackError("the font file " + path + " cannot be loaded (the package fonts-dejavu-core provides it)");
    }
  }
  // A fallback file that cannot be added is skipped without error, so missing fallbacks only
  // change how uncovered letters are drawn.
  for (const char* file : kFallbackFiles) FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file));
  map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_), config);
  FcConfigDestroy(config);  // the font map holds its own reference
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map_), kScreenDpi);
  // The two screen contexts differ only in antialiasing. The printer context turns off hinting and
  // hinted metrics, so its glyph widths are not snapped to whole pixels.
  screen_smooth_ = make_context(map_, kScreenDpi, CAIRO_ANTIALIAS_GRAY, CAIRO_HINT_STYLE_SLIGHT, CAIRO_HINT_METRICS_ON);
  screen_plain_ = make_context(map_, kScreenDpi, CAIRO_ANTIALIAS_NONE, CAIRO_HINT_STYLE_SLIGHT, CAIRO_HINT_METRICS_ON);
  printer_ = make_context(map_, kPrinterDpi, CAIRO_ANTIALIAS_GRAY, CAIRO_HINT_STYLE_NONE, CAIRO_HINT_METRICS_OFF);

  // The cell width is the mono font's average digit width on the smooth screen context, rounded.
  // The cell height comes from metrics(), which also puts the cell font's screen entry into the
  // cache.
  PangoFontDescription* cell = describe(cell_font());
  PangoFontMetrics* m = pango_context_get_metrics(screen_smooth_, cell, nullptr);
  cell_.width =
      static_cast<int32_t>(std::lround(pango_font_metrics_get_approximate_digit_width(m) / double(PANGO_SCALE)));
  pango_font_metrics_unref(m);
  pango_font_description_free(cell);
  cell_.height = metrics(cell_font(), FontDevice::screen).height();
}

// The contexts are released before the font map they were created from.
FontStack::~FontStack() {
  g_object_unref(screen_smooth_);
  g_object_unref(screen_plain_);
  g_object_unref(printer_);
  g_object_unref(map_);
}

const std::vector<std::string>& FontStack::families() {
  static const std::vector<std::string> names = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"};
  return names;
}

// Only trailing spaces are trimmed, and the match ignores case. The canonical spelling is
// returned, so "dejavu sans mono  " gives "DejaVu Sans Mono", while a name with a leading space
// matches nothing.
std::optional<std::string> FontStack::pinned_family(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (const std::string& family : families())
    if (same_letters(family, name)) return family;
  return std::nullopt;
}

// The printer has a single context, so `smooth` is ignored for it.
PangoContext* FontStack::context(FontDevice device, bool smooth) const {
  if (device == FontDevice::printer) return printer_;
  return smooth ? screen_smooth_ : screen_plain_;
}

// The text is cut at its first NUL and made valid UTF-8 before it reaches Pango. The description
// can be freed at once because the layout keeps its own copy. The returned pointer releases the
// layout with g_object_unref.
FontStack::LayoutPtr FontStack::layout(const FontSpec& font, FontDevice device, bool smooth, std::string_view text) {
  PangoLayout* l = pango_layout_new(context(device, smooth));
  PangoFontDescription* d = describe(font);
  pango_layout_set_font_description(l, d);
  pango_font_description_free(d);
  std::string utf8 = valid_utf8(text);
  pango_layout_set_text(l, utf8.data(), static_cast<int>(utf8.size()));
  return LayoutPtr(l, g_object_unref);
}

// Results are cached per font and device, so each pair is measured only once. The sample "Hg" is
// laid out on the smooth context. The ascent is the baseline rounded to whole pixels, and the
// descent is the rounded line height minus that ascent. For example, a baseline of 12.6 px and a
// height of 15.4 px give ascent 13 and descent 2, so height() equals the rounded line height.
LineMetrics FontStack::metrics(const FontSpec& font, FontDevice device) {
  auto key = std::make_pair(font, device);
  auto found = metrics_cache_.find(key);
  if (found != metrics_cache_.end()) return found->second;
  LayoutPtr l = layout(font, device, true, "Hg");
  PangoRectangle logical;
  pango_layout_get_extents(l.get(), nullptr, &logical);
  LineMetrics result;
  result.ascent = static_cast<int32_t>(std::lround(pango_layout_get_baseline(l.get()) / double(PANGO_SCALE)));
  int32_t height = static_cast<int32_t>(std::lround(logical.height / double(PANGO_SCALE)));
  result.descent = height - result.ascent;
  metrics_cache_.emplace(key, result);
  return result;
}

// The text is always laid out on the smooth context for its device, and the logical width is
// rounded to whole pixels.
int32_t FontStack::text_width(const FontSpec& font, FontDevice device, std::string_view text) {
  LayoutPtr l = layout(font, device, true, text);
  PangoRectangle logical;
  pango_layout_get_extents(l.get(), nullptr, &logical);
  return static_cast<int32_t>(std::lround(logical.width / double(PANGO_SCALE)));
}

}  // namespace qor::windows
