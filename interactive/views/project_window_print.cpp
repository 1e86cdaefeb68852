// Implements the project window's printing (see project_window.h and print_layout.h): the
// printer is opened, given a printer version of the palette, the page layout is computed, and
// page by page every view prints its part in a printer font fitted to the scale. A page fitted
// too small for legible text asks whether to print over more pages at the smallest legible
// scale instead. A print of more than a few dozen pages says how many and asks before it starts,
// and before each page the host is told how far the print has gone, so that the user can cancel
// it; a declined or cancelled print is discarded whole. The screen palette and scales are
// restored afterwards whatever happened.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "base/host_access.h"
#include "interactive/core/main_context.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/view_base.h"
#include "interactive/views/chart_print_index.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/project_window.h"

namespace zq {
namespace {

constexpr int32_t kNoticeTitle = 17;
constexpr int32_t kNoticeCancelled = 50;
constexpr int32_t kNoticeNoFile = 51;
constexpr int32_t kNoticeNoPage = 52;
constexpr int32_t kQuestionTooSmall = 63;
constexpr int32_t kQuestionManyPages = 64;
constexpr int64_t kPagesPrintedUnasked = 36;  // three dozen pages print without a question
constexpr int32_t kWhite = 17;
constexpr double kTitleBandMillimetres = 12.7;
constexpr int32_t kSolidFill = 2;
constexpr const char* kPrintTitle = "Test Print of PROC ZQ";
constexpr int32_t kLargestPoints = 200;  // the largest printer font size the host loads
constexpr double kMillimetresPerPoint = 25.4 / 72;

QorGfxState state_of(QorSurface* surface) {
  QorGfxState state{};
  if (surface != nullptr) host_gfx_state(surface, &state);
  return state;
}

void set_line(char* field, const char* text) {
  std::memset(field, ' ', kPrintLineLength);
  std::memcpy(field, text, std::strlen(text));
}

// Every printer result but 0 stops printing: a printer that did not open is never drawn on.
int32_t notice_for(int32_t result) {
  if (result == 0) return 0;
  if (result == QOR_PRINT_CANCELLED) return kNoticeCancelled;
  if (result == QOR_PRINT_FILE_FAILED) return kNoticeNoFile;
  return kNoticeNoPage;
}

// Loads the printer font of `family` at `size` points and makes it the printer's current font;
// its text height in printer pixels, or 0 when it cannot be loaded.
int32_t load_printer_font(QorSurface* printer, const char* family, int32_t size, QorFont** font) {
  QorFontRequest request{};
  request.list = 1;
  request.size = std::clamp(size, 1, kLargestPoints);
  request.name = family;
  QorFontMetrics metrics{};
  if (host_font_load(printer, &request, font) != 0 || *font == nullptr ||
      host_font_set_attribute(printer, *font, &metrics) != 0)
    return 0;
  return std::max(1, metrics.ascent + metrics.descent);
}

// A printer font for a view: the view's font family at the size its screen height takes at
// the print scale, and never taller than a task row at that scale, so that printed rows keep
// their texts apart however small the scale. A font that would be smaller than the smallest
// legible text height, or that cannot be loaded, leaves the view's texts out of the page
// (`PrintLayout.text_shown` 0): the lines and bars still print.
void fit_printer_font(ProjectWindow* self, ViewBase* view, QorSurface* printer) {
  const MainContext* main = self->class_record->context;
  PrintLayout& layout = self->print;
  layout.text_shown = 0;
  QorFontMetrics screen{};
  host_font_metrics(view->font, &screen);
  const int32_t height = screen.ascent + screen.descent;
  QorFontMetrics current{};
  host_font_set_attribute(printer, nullptr, &current);
  const int32_t current_height = std::max(1, current.ascent + current.descent);
  const int32_t row_height = self->task_list != nullptr ? self->task_list->row_height : height;
  const double limit = std::min(std::trunc(height * (main->scale_x + main->scale_y) + main->print_font_margin),
                                row_height * main->scale_y);
  const double wanted = std::min(height * std::min(main->scale_x, 1.4 * main->scale_y), limit);
  const char* family = screen.description.face != nullptr ? screen.description.face : "DejaVu Sans";
  // whole points, rounded down: a font rounded up prints texts wider than the columns the
  // screen sized for them, and cuts their ends
  auto size = static_cast<int32_t>(std::trunc(std::max(1, current.size) * wanted / current_height));
  QorFont* font = nullptr;
  int32_t fitted = load_printer_font(printer, family, size, &font);
  if (fitted != 0 && fitted < 2 * main->print_font_minimum)  // the next point up may still be legible
    fitted = load_printer_font(printer, family, ++size, &font);
  while (fitted > limit && size > 1) fitted = load_printer_font(printer, family, --size, &font);
  // A fixed text, not a catalogue message: this wording, blanks included, is required exactly
  // as it stands.
  if (fitted == 0) host_log_printf(" can't load font ");
  if (fitted == 0 || fitted > limit || fitted < 2 * main->print_font_minimum) {
    host_font_set_size(printer, font);
    return;
  }
  host_gfx_select_font(printer, font);
  layout.text_shown = 1;
}

PrintInputs inputs_of(ProjectWindow* self, const QorGfxState& printer, const QorGfxState& chart) {
  MainContext* main = self->class_record->context;
  const QorGfxState table = state_of(self->table_surface), heading = state_of(self->heading_surface);
  const PanePoint cell = surface_cell_size(self->table_surface);
  PrintInputs in{};
  in.mode = main->print_mode;
  in.whole_width = main->print_switch_e == 0;
  in.all_rows = main->print_switch_a == 0;
  in.table_width = table.pane_width;
  in.chart_width = chart.pane_width;
  in.heading_height = heading.pane_height;
  in.table_height = table.pane_height;
  in.chart_columns = self->chart_extent;
  in.row_extent = self->chart_pane->row_extent;
  in.cell_width = cell.x;
  in.cell_height = cell.y;
  in.pixels_per_unit = self->pixels_per_unit;
  in.row_height = self->task_list != nullptr ? self->task_list->row_height : cell.y;
  in.printer_width = printer.grid_width;
  in.printer_height = printer.grid_height;
  in.ratio_x = chart.resolution_x > 0 ? printer.resolution_x / chart.resolution_x : 1.0;
  in.ratio_y = chart.resolution_y > 0 ? printer.resolution_y / chart.resolution_y : 1.0;
  in.title_band = static_cast<int32_t>(chart.resolution_y * kTitleBandMillimetres + 0.5);
  in.footer_band = 0;
  return in;
}

// The smallest print scale at which the window's text stays legible: the printer's smallest
// accepted text height, plus one point since printer fonts load in whole points and a size
// rounded down would fall below it again.
double legible_scale(const ProjectWindow* self, const QorGfxState& printer) {
  const MainContext* main = self->class_record->context;
  QorFontMetrics screen{};
  host_font_metrics(self->font, &screen);
  const double height = std::max(1, screen.ascent + screen.descent);
  return (2 * main->print_font_minimum + printer.resolution_y * kMillimetresPerPoint) / height;
}

// The layout the print options ask for. A page fitted so small that no text would be legible
// says so first and offers the picture over more pages at the smallest legible scale instead;
// declined, the one page prints with its lines and bars only.
PrintLayout chosen_layout(ProjectWindow* self, const QorGfxState& printer, PrintInputs in) {
  PrintLayout layout = print_layout(in);
  if (in.mode == PRINT_TILES) return layout;
  const double legible = legible_scale(self, printer);
  if (std::min(layout.scale_x, 1.4 * layout.scale_y) >= legible) return layout;
  int32_t more_pages = 0;
  if (dialog_question(ZQ_CATALOGUE, kNoticeTitle, kQuestionTooSmall, nullptr, 0, &more_pages) != 0 || more_pages == 0)
    return layout;
  in.mode = PRINT_TILES;
  in.ratio_x = std::min(in.ratio_x, legible);
  in.ratio_y = std::min(in.ratio_y, legible);
  return print_layout(in);
}

// Whether the user wants all `pages` pages printed: a print of more than a few dozen pages asks
// first, saying how many. A question that cannot be shown counts as declined.
bool pages_wanted(int64_t pages) {
  if (pages <= kPagesPrintedUnasked) return true;
  const std::string count = std::to_string(pages);
  int32_t print_them = 0;
  return dialog_question(ZQ_CATALOGUE, kNoticeTitle, kQuestionManyPages, count.data(),
                         static_cast<int32_t>(count.size()), &print_them) == 0 &&
         print_them != 0;
}

// The pages, rows outer and columns inner. Before each page the host hears how far the print
// has gone; when the user cancels, the print is discarded. The chart's rows and arcs are indexed
// by place for the print's length, so that each page finds its own. False when cancelled.
bool print_pages(ProjectWindow* self, QorSurface* printer) {
  PrintLayout& layout = self->print;
  const int64_t pages = static_cast<int64_t>(layout.pages_down) * layout.pages_across;
  const auto shown_total = static_cast<int32_t>(std::min<int64_t>(pages, INT32_MAX));
  auto* chart = static_cast<GanttView*>(self->document != nullptr ? self->document->gantt_view : nullptr);
  std::optional<ChartPrintIndex> index;
  if (chart != nullptr) self->chart_print_index = &index.emplace(chart);
  int64_t page = 0;
  for (int32_t row = 1; row <= layout.pages_down; ++row) {
    for (int32_t column = 1; column <= layout.pages_across; ++column) {
      const auto shown_page = static_cast<int32_t>(std::min<int64_t>(++page, INT32_MAX));
      if (host_printer_progress(printer, shown_page, shown_total) == QOR_PRINT_CANCELLED) {
        host_printer_discard(printer);
        self->chart_print_index = nullptr;
        return false;
      }
      layout.page_row = row;
      layout.page_column = column;
      host_gfx_clip(printer, nullptr, 0);
      host_gfx_set_fill_mode(printer, kSolidFill);
      for_each_child_view(self->root_view, [&](ViewBase* view) {
        fit_printer_font(self, view, printer);
        view_class(view)->print(view, printer);
      });
      const bool last = row == layout.pages_down && column == layout.pages_across;
      if (last)
        host_printer_close(printer);
      else
        host_printer_new_page(printer);
    }
  }
  self->chart_print_index = nullptr;
  return true;
}

}  // namespace

int32_t projectwindow_print(WindowBase* base) {
  auto* self = static_cast<ProjectWindow*>(base);
  MainContext* main = self->class_record->context;
  QorSurface* printer = nullptr;
  const int32_t notice = notice_for(host_printer_open(&printer, -1, -1, -1, -1, 0, zep::owning_task_handle()));
  if (notice != 0) {
    dialog_notice(ZQ_CATALOGUE, kNoticeTitle, notice, nullptr, 0);
    return 1;
  }
  const QorGfxState printer_state = state_of(printer), chart = state_of(self->chart_surface);
  set_line(main->print_title, kPrintTitle);
  set_line(main->print_footer, "");
  self->print = chosen_layout(self, printer_state, inputs_of(self, printer_state, chart));
  if (!pages_wanted(static_cast<int64_t>(self->print.pages_down) * self->print.pages_across)) {
    host_printer_discard(printer);
    return 1;
  }
  QorPaletteEntry print_palette[PALETTE_SIZE] = {};
  for (int32_t i = 0; i < PALETTE_SIZE && self->palette != nullptr; ++i) {
    print_palette[i].colour = self->palette[i].colour;
    host_printer_item_text(self->palette[i].colour, &print_palette[i], zep::owning_task_handle());
  }
  host_font_set_property(printer, print_palette, PALETTE_SIZE);
  QorPaletteEntry* screen_palette = self->palette;
  self->palette = print_palette;
  host_gfx_set_attribute(printer, print_palette[kWhite].colour);
  main->printing = 1;
  main->scale_x = self->print.scale_x;
  main->scale_y = self->print.scale_y;
  const bool cancelled = self->root_view != nullptr && !print_pages(self, printer);
  main->printing = 0;
  main->scale_x = main->scale_y = 1.0;
  self->palette = screen_palette;
  // the notice waits for the screen's palette and scales: the window may repaint under it
  if (cancelled) {
    dialog_notice(ZQ_CATALOGUE, kNoticeTitle, kNoticeCancelled, nullptr, 0);
    return 1;
  }
  return 0;
}

}  // namespace zq
