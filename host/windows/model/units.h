// Units of the window system: cells of a grid and device pixels, as distinct types so that no
// signature leaves its unit to be guessed.
//
// Cells are 1-based, rows before columns, rectangles inclusive; kToEdge (9999) in a bottom or
// right cell means "to the parent's edge". Pixels are integers, y down; pixel (x, y) covers
// [x, x+1) x [y, y+1). Device coordinates that reach the renderer lie in -16384..16383.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qor::windows {

constexpr int32_t kToEdge = 9999;
constexpr int32_t kDeviceMin = -16384;
constexpr int32_t kDeviceMax = 16383;
constexpr int32_t kLargestSide = 16383;  // pixels of a surface or image side, at most

struct CellRect {
  int32_t top = 1;
  int32_t left = 1;
  int32_t bottom = 1;
  int32_t right = 1;
  int32_t rows() const { return bottom - top + 1; }
  int32_t columns() const { return right - left + 1; }
  bool empty() const { return bottom < top || right < left; }
};

struct CellSize {
  int32_t width = 0;   // pixels of one cell across
  int32_t height = 0;  // pixels of one cell down
};

struct PxPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PxPoint&) const = default;
};

struct PxRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool contains(PxPoint p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// The intersection of two rectangles (empty when they do not meet).
inline PxRect intersect(const PxRect& a, const PxRect& b) {
  int32_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int32_t x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return PxRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A rectangle with negative sizes turned into the same area with positive ones.
inline PxRect normalised(PxRect r) {
  if (r.w < 0) {
    r.x += r.w;
    r.w = -r.w;
  }
  if (r.h < 0) {
    r.y += r.h;
    r.h = -r.h;
  }
  return r;
}

// A device coordinate held in the 16-bit range; callers clamp first, so this only catches
// what slipped through and never lets a value wrap.
inline int32_t clamp_device(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, kDeviceMin, kDeviceMax)); }

// Saturating conversion of a double to a device coordinate (NaN gives 0).
inline int32_t device_from_double(double v) {
  if (std::isnan(v)) return 0;
  return clamp_device(static_cast<int64_t>(std::clamp(v, -1e9, 1e9)));
}

// Pixels per millimetre on screen and images (96 dpi) and on printer pages (300 dpi).
constexpr double kScreenPixelsPerMm = 3.7795;
constexpr double kPrinterPixelsPerMm = 11.811;

}  // namespace qor::windows
