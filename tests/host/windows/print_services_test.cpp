// Printing to PDF, fonts and text measurement, snapshots and the host-drawn drag feedback, as a
// module uses them.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/host/windows/window_test_support.h"

namespace qor::windows {
namespace {

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pages of a PDF as pdfinfo counts them, or by its page objects when pdfinfo is missing.
int pdf_pages(const std::string& path) {
  std::string command = "pdfinfo '" + path + "' 2>/dev/null";
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char line[256];
    int pages = -1;
    while (std::fgets(line, sizeof line, p))
      if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
    pclose(p);
    if (pages >= 0) return pages;
  }
  std::string text = file_text(path);
  int pages = 0;
  // A page object is "/Type /Page" followed by anything but the "s" of the page tree's
  // "/Type /Pages"; cairo may write a comment after it on the same line.
  const std::string page = "/Type /Page";
  for (size_t at = 0; (at = text.find(page, at)) != std::string::npos; at += page.size())
    if (at + page.size() >= text.size() || text[at + page.size()] != 's') ++pages;
  return pages;
}

TEST_F(WindowServices, PrintingWritesPagesToThePdfTheScriptNames) {
  std::string pdf = path("out/plan.pdf");
  start({R"({"print_to": ")" + pdf + R"("})", R"({"click": "chart", "at": [1, 1]})"});
  MiniWindow w;
  open_mini_window(w);
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_CLICK);

  QorPaletteEntry palette[2] = {};
  palette[0].red = 65535;
  palette[1].green = 45055;
  ASSERT_EQ(host_palette_allocate(palette, 2, nullptr), 0);
  EXPECT_EQ(palette[0].colour, 0xFF0000u);
  EXPECT_EQ(palette[1].colour, 0x00AF00u);
  QorPaletteEntry back{};
  ASSERT_EQ(host_printer_item_text(0x00AF00, &back, nullptr), 0);
  EXPECT_EQ(back.green, 0xAF * 257);

  QorSurface* printer = nullptr;
  ASSERT_EQ(host_printer_open(&printer, -1, -1, -1, -1, 0, nullptr), 0);
  QorGfxState st{};
  ASSERT_EQ(host_gfx_state(printer, &st), 0);
  EXPECT_EQ(st.grid_width, 3271);  // A4 landscape less 10 mm margins at 300 dpi
  EXPECT_EQ(st.grid_height, 2244);
  EXPECT_DOUBLE_EQ(st.resolution_x, 11.811);
  ASSERT_EQ(host_font_set_property(printer, palette, 2), 0);
  ASSERT_EQ(host_gfx_set_attribute(printer, 0xFFFFFF), 0);
  ASSERT_EQ(host_gfx_set_colour(printer, palette[0].colour), 0);
  ASSERT_EQ(host_gfx_rectangle(printer, 100, 100, 400, 60, 1), 0);
  ASSERT_EQ(host_gfx_text(printer, 100, 300, "Test Print of PROC ZQ", 21), 0);
  ASSERT_EQ(host_gfx_set_draw_mode(printer, 10), 0);
  ASSERT_EQ(host_gfx_rectangle(printer, 120, 110, 50, 20, 1), 0);
  ASSERT_EQ(host_printer_new_page(printer), 0);
  ASSERT_EQ(host_gfx_blit(w.surfaces[0], 0, 0, printer, 0, 0, 100, 100), 0);
  ASSERT_EQ(host_printer_close(printer), 0);

  EXPECT_EQ(pdf_pages(pdf), 2);
  EXPECT_TRUE(transcript_has("print " + pdf + ": 2 pages"));
  EXPECT_NE(host_printer_close(printer), 0);  // the page is gone with its job
}

// A dotted grid over a page, as the Gantt chart prints it, makes a small file: each dashed line
// is one stroke, not a mark per dot.
TEST_F(WindowServices, DashedLinesOnAPageKeepThePrintSmall) {
  std::string pdf = path("out/grid.pdf");
  start({R"({"print_to": ")" + pdf + R"("})", R"({"click": "chart", "at": [1, 1]})"});
  MiniWindow w;
  open_mini_window(w);
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_CLICK);
  QorSurface* printer = nullptr;
  ASSERT_EQ(host_printer_open(&printer, -1, -1, -1, -1, 0, nullptr), 0);
  for (int32_t dash : {1, 2}) {
    ASSERT_EQ(host_gfx_set_line(printer, 0, dash, 1, 0), 0);
    for (int32_t x = 0; x < 3000; x += 30) ASSERT_EQ(host_gfx_line_to(printer, x, 0, x, 2200), 0);
    for (int32_t y = 0; y < 2200; y += 80) ASSERT_EQ(host_gfx_line_to(printer, 0, y, 3000, y), 0);
    ASSERT_EQ(host_gfx_rectangle(printer, 10, 10, 2000, 1500, 0), 0);
  }
  ASSERT_EQ(host_printer_close(printer), 0);
  EXPECT_EQ(pdf_pages(pdf), 1);
  EXPECT_LT(file_text(pdf).size(), 40000u);
}

// A print in progress goes on page after page until the script's next entry cancels it; the
// cancelled print is discarded: no file is left, and the transcript says so.
TEST_F(WindowServices, ACancelledPrintIsDiscardedWithItsFile) {
  std::string pdf = path("out/long.pdf");
  start({R"({"print_to": ")" + pdf + R"("})", R"({"click": "chart", "at": [1, 1]})", R"({"answer": "cancel"})"});
  MiniWindow w;
  open_mini_window(w);
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_CLICK);
  QorSurface* printer = nullptr;
  ASSERT_EQ(host_printer_open(&printer, -1, -1, -1, -1, 0, nullptr), 0);
  EXPECT_EQ(host_printer_progress(printer, 1, 3), QOR_PRINT_CANCELLED);
  EXPECT_TRUE(transcript_has("answer cancel -> print " + pdf + " cancelled before page 1 of 3"));
  EXPECT_EQ(host_printer_progress(printer, 2, 3), 0);  // the answer was taken
  ASSERT_EQ(host_printer_discard(printer), 0);
  EXPECT_FALSE(std::ifstream(pdf).good());
  EXPECT_TRUE(transcript_has("print " + pdf + ": discarded"));
  EXPECT_NE(host_printer_close(printer), 0);  // the page is gone with its job
}

TEST_F(WindowServices, PrinterOpenGivesOnlyItsFourResults) {
  start({R"({"print": "cancel"})", R"({"click": "chart", "at": [1, 1]})",
         R"({"print_to": "/proc/no-such-folder/plan.pdf"})", R"({"click": "chart", "at": [1, 1]})"});
  MiniWindow w;
  open_mini_window(w);
  QorSurface* printer = nullptr;
  host_event_take(w.frame);
  EXPECT_EQ(host_printer_open(&printer, -1, -1, -1, -1, 0, nullptr), QOR_PRINT_CANCELLED);
  EXPECT_EQ(printer, nullptr);
  host_event_take(w.frame);
  EXPECT_EQ(host_printer_open(&printer, -1, -1, -1, -1, 0, nullptr), QOR_PRINT_FILE_FAILED);
  EXPECT_EQ(host_printer_open(nullptr, -1, -1, -1, -1, 0, nullptr), QOR_PRINT_PAGE_FAILED);
}

TEST_F(WindowServices, PrinterFontsAreListedLoadedAndMeasuredInPrinterPixels) {
  std::string pdf = path("fonts.pdf");
  start({R"({"print_to": ")" + pdf + R"("})", R"({"click": "chart", "at": [1, 1]})"});
  MiniWindow w;
  open_mini_window(w);
  host_event_take(w.frame);
  QorSurface* printer = nullptr;
  ASSERT_EQ(host_printer_open(&printer, -1, -1, -1, -1, 0, nullptr), 0);

  for (int32_t list = 0; list <= 10; ++list) {
    QorFontList* names = nullptr;
    ASSERT_EQ(host_font_list(list, &names), 0);
    EXPECT_EQ(names->count, list == 1 ? 3 : 0) << list;
    EXPECT_EQ(host_font_list_free(names), 0);
  }
  QorFontRequest request{QOR_FONT_REQUEST_LIST, 1, 0, 0, "DejaVu Sans"};
  QorFontList* candidates = nullptr;
  ASSERT_EQ(host_font_lookup(printer, &request, &candidates), 0);
  EXPECT_EQ(candidates->sizes, nullptr);  // scalable
  EXPECT_STREQ(candidates->names[0], "DejaVu Sans");
  host_font_list_free(candidates);

  QorFontMetrics screen{}, page{};
  ASSERT_EQ(host_font_metrics(nullptr, &screen), 0);
  ASSERT_EQ(host_font_set_attribute(printer, nullptr, &page), 0);
  EXPECT_STREQ(page.description.face, "DejaVu Sans");
  EXPECT_EQ(std::string(page.description.device, 8), "PRINTER ");
  EXPECT_GT(page.ascent + page.descent, 2 * (screen.ascent + screen.descent));  // 300 dpi against 96

  request.size = 24;
  QorFont* big = nullptr;
  ASSERT_EQ(host_font_load(printer, &request, &big), 0);
  ASSERT_EQ(host_font_set_attribute(printer, big, &page), 0);
  EXPECT_EQ(page.size, 24);
  ASSERT_EQ(host_gfx_select_font(printer, big), 0);
  QorFontMetrics selected{};
  ASSERT_EQ(host_gfx_font_info(printer, &selected), 0);
  EXPECT_EQ(selected.ascent, page.ascent);
  EXPECT_GT(host_gfx_text_clip(printer, "Week", 4), host_text_extent(nullptr, "Week", 4));
  ASSERT_EQ(host_font_set_size(printer, big), 0);
  request.size = 0;
  EXPECT_NE(host_font_load(printer, &request, &big), 0);
  request.name = "Helvetica";
  request.size = 10;
  EXPECT_NE(host_font_load(printer, &request, &big), 0);
  host_printer_close(printer);
}

TEST_F(WindowServices, ScreenFontsArePinnedAndMeasuredAsTheyAreDrawn) {
  start({});
  QorFontDescription wanted{};
  wanted.size = 12;
  wanted.face = "dejavu serif";
  wanted.weight = 700;
  wanted.slant = -1;
  QorFont* font = nullptr;
  ASSERT_EQ(host_font_open(&font, &wanted, nullptr), 0);
  QorFontMetrics m{}, standard{};
  ASSERT_EQ(host_font_metrics(font, &m), 0);
  ASSERT_EQ(host_font_metrics(nullptr, &standard), 0);
  EXPECT_STREQ(m.description.face, "DejaVu Serif");
  EXPECT_STREQ(m.description.name, "DejaVu Serif Bold 12");
  EXPECT_EQ(std::string(m.description.device, 8), "DISPLAY ");
  EXPECT_GT(m.ascent, standard.ascent);
  EXPECT_STREQ(standard.description.face, "DejaVu Sans");
  EXPECT_EQ(standard.ascent + standard.descent,
            windows().fonts().metrics(FontStack::default_font(), FontDevice::screen).height());

  wanted.face = nullptr;
  wanted.name = "DejaVu Sans Mono Bold 9";  // a full name names its family too
  ASSERT_EQ(host_font_open(&font, &wanted, nullptr), 0);
  host_font_metrics(font, &m);
  EXPECT_STREQ(m.description.face, "DejaVu Sans Mono");
  wanted.name = "Helvetica";
  EXPECT_EQ(host_font_open(&font, &wanted, nullptr), 1);
  wanted.name = nullptr;
  wanted.size = 500;
  EXPECT_EQ(host_font_open(&font, &wanted, nullptr), 1);

  EXPECT_EQ(host_text_extent(nullptr, "0123456789", 10), 10 * host_text_extent(nullptr, "0", 1));
  EXPECT_EQ(host_text_extent(nullptr, "ab\0cd", 5), host_text_extent(nullptr, "ab", 2));  // a NUL ends the text
  EXPECT_EQ(host_text_fit(nullptr, "aW", 2, 1), host_text_extent(nullptr, "W", 1));
  EXPECT_EQ(host_text_fit(nullptr, "aW", 2, 2), host_text_extent(nullptr, " ", 1));  // a blank past the end
  // the caret's whole UTF-8 character; a sequence cut short by the text's end is measured as far as it goes
  EXPECT_EQ(host_text_fit(nullptr, "a\303\251b", 4, 1), host_text_extent(nullptr, "\303\251", 2));
  EXPECT_EQ(host_text_fit(nullptr, "a\xE2\x82", 3, 1), host_text_extent(nullptr, "\xE2\x82", 2));
  // the caret's letter with the marks written after it: a Devanagari vowel sign has a width of its own
  EXPECT_EQ(host_text_fit(nullptr, "xका", 7, 1), host_text_extent(nullptr, "का", 6));
  EXPECT_EQ(host_text_fit(nullptr, "xक्ष", 10, 1), host_text_extent(nullptr, "क्ष", 9));  // a conjunct
  EXPECT_GT(host_text_extent(nullptr, "का", 6), host_text_extent(nullptr, "क", 3));
  EXPECT_EQ(host_text_extent(nullptr, nullptr, 4), 0);
}

// The letters a module cuts its texts between: a conjunct with its vowel sign and a flag are one
// letter each, an offset inside one belongs to its start, offsets outside the text are clamped.
TEST_F(WindowServices, LettersOfATextAreWhatTheCaretStepsOver) {
  const std::string text = "क्षेत्र🇩🇪x";  // 21 bytes of Devanagari, 8 of flag, then x
  struct Case {
    int32_t at, start, end;
  } cases[] = {{0, 0, 12},   {5, 0, 12},   {12, 12, 21}, {20, 12, 21}, {21, 21, 29},
               {25, 21, 29}, {29, 29, 30}, {30, 30, 30}, {99, 30, 30}, {-1, 0, 12}};
  const auto length = static_cast<int32_t>(text.size());
  for (const Case& c : cases) {
    EXPECT_EQ(host_text_letter_start(text.data(), length, c.at), c.start) << c.at;
    EXPECT_EQ(host_text_letter_end(text.data(), length, c.at), c.end) << c.at;
  }
  EXPECT_EQ(host_text_letter_start(nullptr, 4, 2), 0);
  EXPECT_EQ(host_text_letter_end(nullptr, 4, 2), 0);
}

TEST_F(WindowServices, SnapshotsWritePanesAndTheComposedFrame) {
  std::string chart = path("shots/chart.png"), frame = path("shots/frame.png");
  start({R"({"snapshot": "chart", "png": ")" + chart + R"("})", R"({"snapshot": "frame", "png": ")" + frame + R"("})",
         R"({"click": "chart", "at": [1, 1]})"});
  MiniWindow w;
  open_mini_window(w);
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_CLICK);
  CellSize cell = windows().cell();
  cairo_surface_t* c = cairo_image_surface_create_from_png(chart.c_str());
  ASSERT_EQ(cairo_surface_status(c), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(c), (kColumns - 33) * cell.width);
  const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(c));
  EXPECT_EQ(px[0] & 0xFFFFFF, 0x336699u);  // the paint ran before the directive
  cairo_surface_destroy(c);
  cairo_surface_t* f = cairo_image_surface_create_from_png(frame.c_str());
  ASSERT_EQ(cairo_surface_status(f), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(f), kColumns * cell.width);
  EXPECT_EQ(cairo_image_surface_get_height(f), kRows * cell.height);
  cairo_surface_destroy(f);
}

std::vector<uint32_t> pixels(WindowSystem& windows, QorSurface* surface) {
  Canvas& c = windows.canvas(*windows.surface(surface));
  std::vector<uint32_t> out;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) out.push_back(c.pixel(x, y));
  return out;
}

TEST_F(WindowServices, HostDrawnFeedbackIsErasedAndGivesTheReleasePoint) {
  start({R"({"press": "axis", "at": [40, 10]})", R"({"move": "axis", "at": [90, 12]})",
         R"({"release": "axis", "at": [120, 12]})", R"({"press": "heading", "at": [60, 5]})",
         R"({"move": "heading", "at": [80, 5]})", R"({"release": "heading", "at": [75, 5]})"});
  MiniWindow w;
  open_mini_window(w);
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_PRESSED);
  std::vector<uint32_t> before = pixels(windows(), w.surfaces[2]);
  QorPoint16 lt{40, 0}, rb{40, 40}, end{};
  ASSERT_EQ(host_pointer_track(w.panes[2], 0, nullptr, nullptr, 1, 0, 0), 0);
  ASSERT_EQ(host_gfx_rubber_band(w.panes[2], &lt, &rb, 1, &end), 0);
  EXPECT_EQ(end.x, 120);
  EXPECT_EQ(pixels(windows(), w.surfaces[2]), before);

  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_PRESSED);
  before = pixels(windows(), w.surfaces[3]);
  QorPoint16 press{60, 5}, ends[2] = {{0, -5}, {0, 40}}, release{};
  ASSERT_EQ(host_gfx_text_measure(w.panes[3], &press, ends, &release), 0);
  EXPECT_EQ(release.x, 75);
  EXPECT_EQ(pixels(windows(), w.surfaces[3]), before);
}

}  // namespace
}  // namespace qor::windows
