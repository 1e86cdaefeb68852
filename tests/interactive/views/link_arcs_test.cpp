// Tests the routes of link arcs for the four link types, straight across and around the
// successor, the arrow's direction and the hit test.
#include "interactive/views/link_arcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/interactive/views/gantt_fixture.h"

namespace zq {
namespace {

class LinkArcsTest : public test::GanttFixture {
 protected:
  // The early bar of a row whose stack starts at `top` (one lane, 12 pixels).
  GanttBar on_row(double start, double finish, double top) {
    GanttBar b{};
    b.start = start;
    b.finish = finish;
    bar_set_geometry(&b, &view, top, 0);
    return b;
  }
};

struct RouteCase {
  const char* name;
  double s_start, s_finish, s_top;  // the successor; the predecessor is days 100..105 at top 20
  int32_t kind;
  double first_leg;
  ArcRoute route;
};

TEST_F(LinkArcsTest, RoutesLeaveAndEnterTheBarsByTheLinkType) {
  const double m = 0;  // y3 unused with three segments
  const RouteCase cases[] = {
      // predecessor x 0..50, y 20..32; successor lower at top 60
      {"FS straight", 107, 110, 60, 0, 10, {50, 26, 60, 66, 70, m, -1, false}},
      {"FS straight: entry exactly both legs away", 107, 110, 60, zep::LAG_FS, 12, {50, 26, 62, 66, 70, m, -1, false}},
      {"FS around: one pixel short", 107, 110, 60, zep::LAG_FS, 13, {50, 26, 63, 60 - 3.6, 62, 66, 70, true}},
      {"FS around (successor starts first)", 103, 110, 60, 0, 10, {50, 26, 60, 60 - 3.6, 22, 66, 30, true}},
      {"SS lower straight", 102, 110, 60, 5, 10, {0, 29, -10, 66, 20, m, -1, false}},
      {"SS higher straight", 102, 110, -20, 5, 10, {0, 23, -10, -14, 20, m, -1, false}},
      {"SS lower around", 99, 110, 60, 5, 10, {0, 29, -10, 60 - 3.6, -18, 66, -10, true}},
      {"SS higher around", 99, 110, -20, 5, 10, {0, 23, -10, -20 + 12 + 4.8, -18, -14, -10, true}},
      {"FF lower straight", 100, 103, 60, 17, 10, {50, 26, 60, 63, 30, m, -1, false}},
      {"FF lower around", 100, 108, 60, 17, 10, {50, 26, 60, 60 - 1.2, 88, 63, 80, true}},
      {"FF higher around", 100, 108, -20, 17, 10, {50, 26, 60, -20 + 12 + 2.4, 88, -11, 80, true}},
      {"SF lower straight", 90, 98, 60, 9, 10, {0, 29, -10, 63, -20, m, -1, false}},
      {"SF higher around", 95, 102, -20, 9, 10, {0, 23, -10, -20 + 12 + 2.4, 28, -11, 20, true}},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    GanttBar p = on_row(100, 105, 20);
    GanttBar s = on_row(c.s_start, c.s_finish, c.s_top);
    ArcRoute r = arc_route({&p, 20, 12}, {&s, c.s_top, 12}, c.kind, c.first_leg, LINK_LAST_LEG);
    EXPECT_DOUBLE_EQ(r.x0, c.route.x0);
    EXPECT_DOUBLE_EQ(r.y0, c.route.y0);
    EXPECT_DOUBLE_EQ(r.x1, c.route.x1);
    EXPECT_DOUBLE_EQ(r.y2, c.route.y2);
    EXPECT_DOUBLE_EQ(r.x3, c.route.x3);
    EXPECT_EQ(r.five_segments, c.route.five_segments);
    if (!c.route.five_segments) continue;
    EXPECT_DOUBLE_EQ(r.y3, c.route.y3);
    EXPECT_DOUBLE_EQ(r.x4, c.route.x4);
  }
}

TEST_F(LinkArcsTest, TheArrowPointsAlongTheLastSegment) {
  GanttBar p = on_row(100, 105, 20);
  GanttBar after = on_row(107, 110, 60);
  GanttBar finish_before = on_row(100, 103, 60);
  EXPECT_TRUE(arc_arrow_points_right(arc_route({&p, 20, 12}, {&after, 60, 12}, 0, 10, 8)));
  EXPECT_FALSE(arc_arrow_points_right(arc_route({&p, 20, 12}, {&finish_before, 60, 12}, 17, 10, 8)));
}

TEST_F(LinkArcsTest, APointHitsTheRouteWithinOnePixelOfAnySegment) {
  // FS around: (50,26) (60,26) (60,56.4) (22,56.4) (22,66) (30,66)
  const ArcRoute r{50, 26, 60, 56.4, 22, 66, 30, true};
  struct Case {
    double x, y;
    bool hit;
  } cases[] = {
      {55, 27, true},   {50, 26, true},  {49, 26, false},  // first leg, its end, beyond it
      {61, 40, true},   {62, 40, false},                   // the vertical leg
      {40, 57.4, true}, {21, 55, false},                   // back across above the successor
      {22.5, 60, true}, {26, 65, true},  {31, 66, false},  // down and in
  };
  for (const Case& c : cases) EXPECT_EQ(arc_route_hit(r, c.x, c.y, 1.0), c.hit) << c.x << "," << c.y;
  // within a pixel of the first leg's line beyond its ends, but on the last segment
  const ArcRoute same_row{50, 26, 60, 26.5, 90, 0, -1, false};
  EXPECT_TRUE(arc_route_hit(same_row, 80, 26.2, 1.0));
}

// A horizontal or vertical piece of a route.
struct Segment {
  double x0, y0, x1, y1;
};

std::vector<Segment> segments(const ArcRoute& r) {
  std::vector<Segment> out{{r.x0, r.y0, r.x1, r.y0}, {r.x1, r.y0, r.x1, r.y2}, {r.x1, r.y2, r.x3, r.y2}};
  if (r.five_segments) {
    out.push_back({r.x3, r.y2, r.x3, r.y3});
    out.push_back({r.x3, r.y3, r.x4, r.y3});
  }
  return out;
}

// Two segments on one line that share more than a point: a reader cannot tell them apart.
bool overlap(const Segment& a, const Segment& b) {
  const auto shared = [](double a0, double a1, double b0, double b1) {
    return std::min(std::max(a0, a1), std::max(b0, b1)) - std::max(std::min(a0, a1), std::min(b0, b1)) > 0.5;
  };
  if (a.y0 == a.y1 && b.y0 == b.y1 && std::fabs(a.y0 - b.y0) < 1.0) return shared(a.x0, a.x1, b.x0, b.x1);
  if (a.x0 == a.x1 && b.x0 == b.x1 && std::fabs(a.x0 - b.x0) < 1.0) return shared(a.y0, a.y1, b.y0, b.y1);
  return false;
}

TEST_F(LinkArcsTest, ArcsFromDifferentPredecessorsIntoOneSuccessorKeepApart) {
  // Two predecessors one above the other, each finishing on day 105, and a third below the
  // successor (top 60), all finish-to-start into the successor; each case places the successor.
  struct Case {
    const char* name;
    double s_start, s_finish;
  } cases[] = {{"straight across", 110, 115}, {"around the successor", 105, 110}};
  GanttBar upper = on_row(100, 105, 20), middle = on_row(102, 105, 40), below = on_row(100, 105, 100);
  std::vector<IncomingArc> incoming{{40, 2}, {100, 3}, {20, 1}};  // arc_lane sorts it in place
  EXPECT_EQ(arc_lane(incoming, 1, 60).index, 0);
  EXPECT_EQ(arc_lane(incoming, 1, 60).offset, 1);  // outside the arc from the nearer row
  EXPECT_EQ(arc_lane(incoming, 2, 60).offset, 0);
  EXPECT_EQ(arc_lane(incoming, 3, 60).index, 2);
  EXPECT_EQ(arc_lane(incoming, 3, 60).offset, 0);
  EXPECT_EQ(arc_lane(incoming, 9, 60).count, 1);  // not among them: the single lane
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GanttBar s = on_row(c.s_start, c.s_finish, 60);
    const ArcEnd ends[] = {{&upper, 20, 12}, {&middle, 40, 12}, {&below, 100, 12}};
    std::vector<ArcRoute> routes;
    for (int32_t link = 1; link <= 3; ++link)
      routes.push_back(arc_route(ends[link - 1], {&s, 60, 12}, 0, 10, LINK_LAST_LEG, arc_lane(incoming, link, 60)));
    for (size_t i = 0; i < routes.size(); ++i)
      for (size_t j = i + 1; j < routes.size(); ++j)
        for (const Segment& a : segments(routes[i]))
          for (const Segment& b : segments(routes[j])) EXPECT_FALSE(overlap(a, b)) << "arcs " << i + 1 << ", " << j + 1;
    // each still ends on the successor's bar, at its entry side
    for (const ArcRoute& r : routes) {
      const double end_y = r.five_segments ? r.y3 : r.y2;
      EXPECT_GT(end_y, s.y);
      EXPECT_LT(end_y, s.y + s.height);
    }
  }
}

}  // namespace
}  // namespace zq
