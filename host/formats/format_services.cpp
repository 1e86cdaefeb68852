// Implements the host services of the formats family (family 8 of include/qor/services.def,
// where each service's contract is written): format lookup and formatting by handle, and the
// date services. The work is done by the qor::formats API; this file checks the arguments
// that a module hands over and turns results into the services' status numbers.
//
// Invariants: no service writes outside the buffer and capacity it is given, and every
// failure leaves its out-parameters in the documented state.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/formats/date_services.h"
#include "host/formats/format_registry.h"
#include "host/formats/format_render.h"
#include "host/formats/format_spec.h"
#include "host/runtime/services.h"

namespace qor::svc {
namespace {

using formats::FormatKind;
using formats::FormatSpec;

constexpr int32_t kLookupBadArguments = 6;
constexpr int32_t kFormatUnknownHandle = 3;
constexpr int32_t kFormatBadBuffer = 4;

void fill(char* buffer, int32_t from, int32_t to, char c) {
  if (to > from) std::memset(buffer + from, c, static_cast<size_t>(to - from));
}

// The format spec of a handle; handle 0 is plain w.d.
std::optional<FormatSpec> spec_of(int32_t handle) {
  if (handle == 0) {
    FormatSpec plain;
    plain.id = formats::FormatId::kPlain;
    plain.family = formats::FormatFamily::kNumeric;
    return plain;
  }
  return formats::format_of_handle(handle);
}

int32_t format_into(double value, int32_t width, int32_t handle, int32_t decimals, char* buffer, int32_t capacity) {
  if (buffer == nullptr || capacity <= 0) return kFormatBadBuffer;
  if (width > capacity) {  // checked first: the text is never made wider than the buffer
    fill(buffer, 0, capacity, '*');
    return kFormatBadBuffer;
  }
  std::string text;
  int32_t status = kFormatUnknownHandle;
  std::optional<FormatSpec> spec = spec_of(handle);
  if (spec) {
    status = static_cast<int32_t>(formats::render_value(*spec, value, width, decimals > 0 ? decimals : -1, &text));
  } else {
    text.assign(static_cast<size_t>(std::max(width, 0)), '*');
  }
  int32_t length = static_cast<int32_t>(text.size());
  if (length > capacity) {  // a default width wider than the buffer
    fill(buffer, 0, capacity, '*');
    return kFormatBadBuffer;
  }
  if (length > 0) std::memcpy(buffer, text.data(), text.size());
  fill(buffer, length, capacity, ' ');
  return status;
}

}  // namespace

int32_t host_format_lookup(QorTaskHandle* task, const char* name, int64_t name_length, char kind, int32_t reserved,
                           int32_t* handle) {
  (void)task;  // handles are process-wide
  if (handle == nullptr) return kLookupBadArguments;
  *handle = 0;
  if (name == nullptr || name_length < 0 || reserved != 0 || (kind != 'F' && kind != 'I')) {
    return kLookupBadArguments;
  }
  FormatKind format_kind = kind == 'I' ? FormatKind::kInformat : FormatKind::kFormat;
  FormatSpec spec;
  formats::LookupStatus status =
      formats::parse_format_name(std::string_view(name, static_cast<size_t>(name_length)), format_kind, &spec);
  if (status != formats::LookupStatus::kOk) return static_cast<int32_t>(status);
  *handle = formats::format_handle_of(spec, format_kind);
  return 0;
}

int32_t host_format_value(double value, int32_t width, int32_t handle, int32_t decimals, char* buffer,
                          int32_t capacity) {
  return format_into(value, width, handle, decimals, buffer, capacity);
}

int32_t host_format_value_spec(int32_t handle, int32_t width, double value, char* buffer, int32_t capacity) {
  return format_into(value, width, handle, 0, buffer, capacity);
}

int32_t host_date_split(double date, int32_t* year, int32_t* month, int32_t* day) {
  std::optional<formats::CivilDate> parts = formats::date_split(date);
  if (year != nullptr) *year = parts ? parts->year : -1;
  if (month != nullptr) *month = parts ? parts->month : -1;
  if (day != nullptr) *day = parts ? parts->day : -1;
  return parts ? 0 : 1;
}

double host_date_make(int32_t month, int32_t day, int32_t year) { return formats::date_make(month, day, year); }

double host_date_normalize(double date) { return formats::date_normalize(date); }

double host_date_today() { return formats::date_today(); }

double host_datetime_now() { return formats::datetime_now(); }

}  // namespace qor::svc
