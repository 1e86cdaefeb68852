// Implements rendering a value with a format (see format_render.h).
#include "host/formats/format_render.h"

#include <algorithm>

#include "host/data/missing_value.h"
#include "host/formats/date_text.h"
#include "host/formats/number_text.h"
#include "host/formats/time_text.h"

namespace qor::formats {
namespace {

constexpr int kBestDefaultWidth = 12;

// A negative width gives an empty text rather than a negative size.
std::string stars(int width) { return std::string(static_cast<size_t>(std::max(width, 0)), '*'); }

std::string missing_text(double value, int width) {
  char code = data::stored_missing_code(value);
  return right_align(std::string(1, code == '.' ? '.' : code), width);
}

std::string render_present(const FormatSpec& spec, double value, int width, int decimals) {
  switch (spec.family) {
    case FormatFamily::kDate: return render_date(spec, value, width);
    case FormatFamily::kDatetime: return render_datetime(value, width, decimals);
    case FormatFamily::kTime: return render_time(spec, value, width, decimals);
    default: break;
  }
  // An unknown name with decimals is shown as w.d; without decimals it falls through to BESTw, as
  // for other numeric formats.
  if (spec.id == FormatId::kPlain || (spec.id == FormatId::kUnknown && decimals > 0)) {
    return render_fixed(value, width, decimals);
  }
  return render_best(value, width);
}

}  // namespace

int effective_width(const FormatSpec& spec, int width) {
  // Only 0 defers to the spec; a negative width is passed on as given.
  if (width != 0) return width;
  return spec.width != 0 ? spec.width : format_default_width(spec);
}

RenderStatus render_value(const FormatSpec& spec, double value, int width, int decimals, std::string* out) {
  int w = effective_width(spec, width);
  if (spec.family == FormatFamily::kCharacter) {
    // A character format given a number has no width of its own to fall back on, so BEST's width
    // 12 is used.
    if (w <= 0) w = kBestDefaultWidth;
    *out = data::is_missing(value) ? missing_text(value, w) : render_best(value, w);
    return RenderStatus::kNotNumeric;
  }
  // The width is checked before the value, so an out-of-range width gives stars for missing values
  // too.
  if (w < format_min_width(spec) || w > format_max_width(spec)) {
    *out = stars(w);
    return RenderStatus::kWidthOutOfRange;
  }
  int d = decimals < 0 ? spec.decimals : decimals;
  // Decimals are capped at what the format can show, e.g. a DATE format shows no fraction of a
  // day.
  d = std::min(d, format_max_decimals(spec));
  *out = data::is_missing(value) ? missing_text(value, w) : render_present(spec, value, w, d);
  return RenderStatus::kOk;
}

std::string render_text(const FormatSpec& spec, std::string_view text, int width) {
  int w = effective_width(spec, width);
  // With no width the text keeps its own length, neither cut nor padded.
  if (w <= 0) return std::string(text);
  std::string out(text.substr(0, static_cast<size_t>(w)));
  // The text is cut to the width, then blank-padded on the right, which leaves it left-aligned.
  out.resize(static_cast<size_t>(w), ' ');
  return out;
}

}  // namespace qor::formats
