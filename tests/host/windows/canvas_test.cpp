// Exact pixel semantics of the renderer on image surfaces.
#include "host/windows/render/canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace qor::windows {
namespace {

// Colours are 0xRRGGBB with no alpha byte, as pixel() returns them; a new canvas reads as all
// white.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// One font stack serves every canvas and is built on first use, since each test makes several
// canvases.
FontStack& fonts() {
  static FontStack stack;
  return stack;
}

using Pixels = std::set<std::pair<int, int>>;

// The pixels of `c` that are not white.
Pixels inked(const Canvas& c) {
  // Collects device pixels as (x, y) pairs in a set, so comparisons ignore drawing order.
  Pixels out;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.pixel(x, y) != kWhite) out.insert({x, y});
  return out;
}

Pixels box(int x0, int y0, int x1, int y1) {  // inclusive corners
  Pixels out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
  return out;
}

// Flushes the surface before reading its memory directly. Rows are addressed by stride, which may
// exceed four bytes per pixel, and only the low 24 bits of each pixel are kept, three bytes per
// pixel, so the comparison is of colour alone.
std::vector<unsigned char> bytes(const Canvas& c) {
  cairo_surface_flush(c.surface());
  const unsigned char* data = cairo_image_surface_get_data(c.surface());
  int stride = cairo_image_surface_get_stride(c.surface());
  std::vector<unsigned char> out;
  for (int y = 0; y < c.height(); ++y) {
    const unsigned char* row = data + y * stride;
    for (int x = 0; x < c.width(); ++x) {
      uint32_t p;
      std::memcpy(&p, row + 4 * x, 4);
      p &= 0xFFFFFF;
      out.insert(out.end(), reinterpret_cast<unsigned char*>(&p), reinterpret_cast<unsigned char*>(&p) + 3);
    }
  }
  return out;
}

struct RectCase {
  PxRect rect;
  int32_t fill;
  int32_t width;
  Pixels expected;
};

// Rectangles are half-open: {2, 3, 4, 2} covers x 2 to 5 and y 3 to 4, and {6, 5, -4, -2} is
// normalised to the same area. An outline of width w keeps a ring w pixels wide inside the area,
// so width 2 on an 8x8 square leaves the inner square 2..5 blank.
TEST(Canvas, RectanglesCoverTheirHalfOpenAreaAndOutlinesThickenInward) {
  const RectCase cases[] = {
      {{2, 3, 4, 2}, kFilled, 0, box(2, 3, 5, 4)},
      {{6, 5, -4, -2}, kFilled, 0, box(2, 3, 5, 4)},  // negative sizes normalised
      {{2, 3, 0, 5}, kFilled, 0, {}},                 // zero draws nothing
      {{1, 1, 5, 4},
       kOutline,
       1,
       [] {
         Pixels p = box(1, 1, 5, 4);
         for (auto q : box(2, 2, 4, 3)) p.erase(q);
         return p;
       }()},
      {{0, 0, 8, 8},
       kOutline,
       2,
       [] {
         Pixels p = box(0, 0, 7, 7);
         for (auto q : box(2, 2, 5, 5)) p.erase(q);
         return p;
       }()},
      {{3, 3, 2, 6}, kOutline, 1, box(3, 3, 4, 8)},  // too thin for a hole: the filled area
  };
  for (const RectCase& c : cases) {
    // A fresh canvas per case, so one case's ink cannot count in the next.
    Canvas canvas(fonts(), 12, 12);
    canvas.state().line.width = c.width;
    canvas.rectangle(c.rect, c.fill);
    EXPECT_EQ(inked(canvas), c.expected) << c.rect.x << "," << c.rect.y << " " << c.rect.w << "x" << c.rect.h;
  }
}

struct LineCase {
  PxPoint a, b;
  LineStyle style;
  Pixels expected;
};

Pixels pixels_at(std::initializer_list<std::pair<int, int>> list) { return Pixels(list); }

// A line includes both end points unless the cap field is 0, width 0 draws as one pixel, and even
// widths put the extra pixel before the centre. A dash of 1 runs four on and four off from the
// first end, so over 0..11 it lights 0..3 and 8..11 in either direction; a dash of 2 lights every
// other pixel, giving 9, 7, 5 and 3.
TEST(Canvas, AxisAlignedLinesCoverTheirEndPointsWidthsAndDashes) {
  const LineCase cases[] = {
      {{2, 5}, {6, 5}, {0, 0, 1, 0}, box(2, 5, 6, 5)},
      {{6, 5}, {2, 5}, {1, 0, 1, 0}, box(2, 5, 6, 5)},
      {{4, 1}, {4, 7}, {1, 0, 1, 0}, box(4, 1, 4, 7)},  // one pixel column
      {{4, 1}, {4, 7}, {1, 0, 0, 0}, box(4, 1, 4, 6)},  // cap 0 leaves the end point out
      {{4, 4}, {4, 4}, {0, 0, 0, 0}, {}},
      {{4, 4}, {4, 4}, {0, 0, 1, 0}, box(4, 4, 4, 4)},
      {{1, 6}, {8, 6}, {3, 0, 1, 0}, box(1, 5, 8, 7)},  // width 3: [c - 1, c + 1]
      {{5, 1}, {5, 4}, {4, 0, 1, 0}, box(3, 1, 6, 4)},  // width 4: [c - 2, c + 1]
      {{0, 2},
       {11, 2},
       {1, 1, 1, 0},
       [] {  // dashed 4 on / 4 off from the start
         Pixels p = box(0, 2, 3, 2);
         for (auto q : box(8, 2, 11, 2)) p.insert(q);
         return p;
       }()},
      {{11, 2},
       {0, 2},
       {1, 1, 1, 0},
       [] {  // the pattern starts at the first end
         Pixels p = box(8, 2, 11, 2);
         for (auto q : box(0, 2, 3, 2)) p.insert(q);
         return p;
       }()},
      {{9, 3}, {3, 3}, {1, 2, 1, 0}, pixels_at({{9, 3}, {7, 3}, {5, 3}, {3, 3}})},
  };
  for (const LineCase& c : cases) {
    Canvas canvas(fonts(), 12, 12);
    canvas.state().line = c.style;
    canvas.line(c.a, c.b);
    EXPECT_EQ(inked(canvas), c.expected) << "(" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y << ")";
    // The current point moves to the second end even when nothing is drawn.
    EXPECT_EQ(canvas.state().current, c.b);
  }
}

TEST(Canvas, DiagonalLineLightsItsEndPointsAndPixelsBetween) {
  Canvas canvas(fonts(), 12, 12);
  canvas.line({1, 1}, {8, 8});
  Pixels p = inked(canvas);
  // Only the diagonal pixels and one far corner are checked, so any stepping between the ends is
  // allowed.
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(p.count({i, i})) << i;
  EXPECT_FALSE(p.count({1, 8}));
}

// Device position is user position minus origin, for drawing and for the clip alike. With origin
// {2, 2}, the user clip 4..6 becomes device 2..4, which is all the 20x20 fill leaves.
TEST(Canvas, OriginShiftsDrawingAndClipIsInUserPixels) {
  Canvas canvas(fonts(), 20, 20);
  canvas.state().origin = {-5, -3};  // user (0, 0) lands on device (5, 3)
  canvas.rectangle({0, 0, 2, 2}, kFilled);
  EXPECT_EQ(inked(canvas), box(5, 3, 6, 4));

  Canvas clipped(fonts(), 20, 20);
  clipped.state().origin = {2, 2};
  clipped.state().clip = PxRect{4, 4, 3, 3};  // user 4..6 = device 2..4
  clipped.rectangle({0, 0, 20, 20}, kFilled);
  EXPECT_EQ(inked(clipped), box(2, 2, 4, 4));
}

// Angles are in 64ths of a degree, as the cases show: 5760 is 90 degrees and 23040 a full turn.
struct WedgeCase {
  int32_t start;
  int32_t extent;
  int dx, dy;  // quadrant that must be lit: signs of x - cx and y - cy
};

// One pixel six steps along each diagonal from the centre samples each quadrant. Since y grows
// downward, turning counter-clockwise from +x reaches the upper right first, and a negative extent
// turns the other way.
TEST(Canvas, WedgesTurnCounterClockwiseOnScreenFromPlusX) {
  const WedgeCase cases[] = {
      {0, 5760, 1, -1},      // 0 to 90 degrees: upper right
      {5760, 5760, -1, -1},  // 90 to 180: upper left
      {11520, 5760, -1, 1},  // 180 to 270: lower left
      {0, -5760, 1, 1},      // 0 to -90: lower right
  };
  for (const WedgeCase& c : cases) {
    Canvas canvas(fonts(), 41, 41);
    canvas.wedge({20, 20}, 12, 12, c.start, c.extent);
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        bool lit = canvas.pixel(20 + 6 * sx, 20 + 6 * sy) == kBlack;
        EXPECT_EQ(lit, sx == c.dx && sy == c.dy) << c.start << " " << c.extent << " quadrant " << sx << sy;
      }
  }
}

// The ends of both radii, 10 across and 6 up, lie on the stroked outline while the centre stays
// white. A zero radius in either direction draws nothing, for an arc or a wedge.
TEST(Canvas, ArcStrokesTheOutlineAndZeroRadiusDrawsNothing) {
  Canvas canvas(fonts(), 41, 41);
  canvas.arc({20, 20}, 10, 6, 0, 23040);
  EXPECT_EQ(canvas.pixel(30, 20), kBlack);
  EXPECT_EQ(canvas.pixel(10, 20), kBlack);
  EXPECT_EQ(canvas.pixel(20, 14), kBlack);
  EXPECT_EQ(canvas.pixel(20, 20), kWhite);
  Canvas empty(fonts(), 41, 41);
  empty.arc({20, 20}, 0, 6, 0, 23040);
  empty.wedge({20, 20}, 5, 0, 0, 23040);
  EXPECT_TRUE(inked(empty).empty());
}

// A coloured block and text under the shapes make inversion act on varied pixels. Each shape must
// first change the bytes, so a shape that draws nothing cannot pass, and a second identical draw
// must restore them exactly.
TEST(Canvas, InvertingAShapeTwiceRestoresTheImageExactly) {
  Canvas canvas(fonts(), 60, 40);
  canvas.state().colour = 0x3366CC;
  canvas.rectangle({5, 5, 30, 20}, kFilled);
  canvas.state().colour = 0xCC2200;
  canvas.text({8, 30}, "Grey text");
  const std::vector<unsigned char> before = bytes(canvas);

  using Draw = void (*)(Canvas&);
  const Draw shapes[] = {
      [](Canvas& c) {
        c.rectangle({3, 3, 20, 10}, kFilledInverted);
      },
      [](Canvas& c) {
        c.rectangle({3, 3, 20, 10}, kOutlineInverted);
      },
      [](Canvas& c) {
        c.state().raster_op = kRasterInvert;
        c.line({0, 0}, {59, 39});
      },
      [](Canvas& c) {
        c.state().raster_op = kRasterInvert;
        c.state().line = {1, 2, 1, 0};
        c.line({30, 0}, {30, 39});
      },
      [](Canvas& c) {
        c.state().raster_op = kRasterInvert;
        c.wedge({30, 20}, 15, 9, 1000, 9000);
      },
      [](Canvas& c) {
        c.state().raster_op = kRasterInvert;
        c.arc({30, 20}, 15, 9, 0, 23040);
      },
      [](Canvas& c) {
        c.state().raster_op = kRasterInvert;
        c.text({2, 20}, "Inverted");
      },
  };
  for (size_t i = 0; i < std::size(shapes); ++i) {
    shapes[i](canvas);
    EXPECT_NE(bytes(canvas), before) << "shape " << i << " changed nothing";
    shapes[i](canvas);
    EXPECT_EQ(bytes(canvas), before) << "shape " << i;
    // Reset after each shape, so the next one starts from copy mode and the default line.
    canvas.state().raster_op = kRasterCopy;
    canvas.state().line = LineStyle{};
  }
}

// 0x123456 XOR 0xFFFFFF is 0xEDCBA9. The inverted area {2, 2, 3, 3} covers 2..4, so (5, 5) keeps
// the fill.
TEST(Canvas, InvertFlipsEveryChannelOfThePixelsUnderTheShape) {
  Canvas canvas(fonts(), 10, 10);
  canvas.state().colour = 0x123456;
  canvas.rectangle({0, 0, 10, 10}, kFilled);
  canvas.rectangle({2, 2, 3, 3}, kFilledInverted);
  EXPECT_EQ(canvas.pixel(3, 3), 0x123456u ^ 0xFFFFFFu);
  EXPECT_EQ(canvas.pixel(5, 5), 0x123456u);
}

// Target (x, y) takes source (x - 3, y - 3) within the 6x6 area at (1, 1). Target (1, 1) maps to
// source (-2, -2), which is outside, so it gets the target's background; (6, 6) maps to (3, 3) and
// is red. Target (7, 7) lies past 1 + 6 - 1 = 6.
TEST(Canvas, BlitCopiesUnscaledAndFillsOutsideTheSourceWithTheBackground) {
  Canvas source(fonts(), 10, 10);
  source.state().colour = 0xFF0000;
  source.rectangle({0, 0, 10, 10}, kFilled);
  Canvas target(fonts(), 12, 12);
  target.state().background = 0x0000FF;
  target.blit(source, {-2, -2}, {1, 1}, 6, 6);
  EXPECT_EQ(target.pixel(1, 1), 0x0000FFu);  // source (-2, -2): outside
  EXPECT_EQ(target.pixel(2, 3), 0x0000FFu);  // source (-1, 0): outside
  EXPECT_EQ(target.pixel(3, 3), 0xFF0000u);  // source (0, 0)
  EXPECT_EQ(target.pixel(6, 6), 0xFF0000u);  // source (3, 3)
  EXPECT_EQ(target.pixel(7, 7), kWhite);     // not part of the blit
  EXPECT_EQ(target.pixel(0, 0), kWhite);
}

// Ink starts at or right of x and ends inside the measured width, within its last four pixels, so
// side bearings leave little slack.
TEST(Canvas, TextExtentIsTheDrawnWidthAndCellsAreWholeDigits) {
  Canvas canvas(fonts(), 200, 30);
  int32_t width = canvas.text_width("Schedule");
  canvas.text({10, 20}, "Schedule");
  Pixels ink = inked(canvas);
  ASSERT_FALSE(ink.empty());
  int right = 0, left = 200, top = 30, bottom = 0;
  for (auto [x, y] : ink) {
    right = std::max(right, x), left = std::min(left, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  EXPECT_GE(left, 10);
  EXPECT_LT(right, 10 + width);
  EXPECT_GT(right, 10 + width - 4);
  EXPECT_LE(bottom, 20 + canvas.font_metrics().descent);  // the baseline sits at y
  EXPECT_GE(top, 20 - canvas.font_metrics().ascent);

  // With the cell font each digit is one cell wide: ten digits are ten cell widths, and the cell
  // height equals the font's line height.
  canvas.state().font = FontStack::cell_font();
  EXPECT_EQ(canvas.text_width("0123456789"), 10 * fonts().cell_size().width);
  EXPECT_EQ(fonts().cell_size().height, canvas.font_metrics().height());
}

// Letters from a fallback font with a taller line (Thai, Devanagari) keep the text on the
// baseline asked for: the Latin letters before them are drawn exactly where they are without them.
TEST(Canvas, LettersFromATallerFallbackFontKeepTheBaseline) {
  // Measured on a throwaway canvas. The comparison stops one column short of the end of Hx, where
  // the fallback letters start.
  const int32_t latin_width = Canvas(fonts(), 10, 10).text_width("Hx");
  for (const char* script : {"งาน", "योजना"}) {
    Canvas alone(fonts(), 120, 40), mixed(fonts(), 120, 40);
    alone.text({4, 24}, "Hx");
    mixed.text({4, 24}, std::string("Hx") + script);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 4 + latin_width - 1; ++x)
        ASSERT_EQ(mixed.pixel(x, y), alone.pixel(x, y)) << script << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace qor::windows
