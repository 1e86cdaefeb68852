// Small helpers shared by the service adapters: reading module texts safely and keeping device
// coordinates in range.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/windows/model/units.h"
#include "host/windows/services/window_instance.h"
#include "qor/abi.h"

namespace qor::windows {

constexpr int32_t kFailed = 1;

// Up to `limit` bytes of a module text, cut at a NUL, without trailing blanks ("" for null).
inline std::string module_text(const char* text, int32_t limit) {
  if (text == nullptr || limit <= 0) return std::string();
  std::string s(text, strnlen(text, static_cast<size_t>(limit)));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::string trim_front(std::string s) {
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// A name with its 16-bit length, held to its 32 characters.
inline std::string name_text(const QorName32* n) {
  if (n == nullptr) return std::string();
  return module_text(n->text, std::min<int32_t>(n->length, sizeof n->text));
}

// A device coordinate from a module: callers clamp to -16384..16383 first; a value outside is a
// caller's fault, caught in debug builds and clamped again in release builds.
inline int32_t device(int32_t v) {
  assert(v >= kDeviceMin && v <= kDeviceMax && "device coordinate outside -16384..16383");
  return clamp_device(v);
}

inline QorPoint16 point16(PxPoint p) {
  return QorPoint16{static_cast<int16_t>(clamp_device(p.x)), static_cast<int16_t>(clamp_device(p.y))};
}

// Blank-pads `text` into a module buffer of `capacity` bytes (cut when longer).
inline void fill_buffer(char* buffer, int32_t capacity, const std::string& text) {
  if (buffer == nullptr || capacity <= 0) return;
  std::memset(buffer, ' ', capacity);
  std::memcpy(buffer, text.data(), std::min<size_t>(text.size(), capacity));
}

}  // namespace qor::windows
