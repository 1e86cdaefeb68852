// Implements print jobs (see printer_job.h).
#include "host/windows/render/printer_job.h"

#include <cairo-pdf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "host/windows/model/units.h"

namespace qor::windows {
namespace {

// The margin is applied on every side of the paper. Points are 1/72 inch, so one millimetre is 72
// / 25.4 points.
constexpr double kMarginMm = 10.0;
constexpr double kPointsPerMm = 72.0 / 25.4;

struct Paper {
  const char* name;
  double width_mm;
  double height_mm;
};

// Sizes are in portrait millimetres. find_paper needs an exact, case-sensitive name match.
constexpr Paper kPapers[] = {
    {"a4", 210.0, 297.0}, {"a3", 297.0, 420.0}, {"letter", 215.9, 279.4}, {"legal", 215.9, 355.6}};

const Paper* find_paper(const std::string& name) {
  for (const Paper& p : kPapers)
    if (name == p.name) return &p;
  return nullptr;
}

}  // namespace

bool known_paper(const std::string& paper) { return find_paper(paper) != nullptr; }

// An unknown paper falls back to the first entry, and landscape swaps width and height. Errors
// from creating directories are ignored; the probe open then reports them as QOR_PRINT_FILE_FAILED
// before any cairo surface exists.
int32_t PrinterJob::open(FontStack& fonts, const PrintSettings& settings, std::unique_ptr<PrinterJob>* job) {
  const Paper* paper = find_paper(settings.paper);
  if (paper == nullptr) paper = &kPapers[0];
  double w = settings.landscape ? paper->height_mm : paper->width_mm;
  double h = settings.landscape ? paper->width_mm : paper->height_mm;

  std::error_code ec;
  std::filesystem::path path(settings.path);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::FILE* probe = std::fopen(settings.path.c_str(), "wb");
  if (probe == nullptr) return QOR_PRINT_FILE_FAILED;
  std::fclose(probe);

  // The PDF page is sized in points, so 297 mm becomes about 841.9 pt.
  cairo_surface_t* pdf = cairo_pdf_surface_create(settings.path.c_str(), w * kPointsPerMm, h * kPointsPerMm);
  if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(pdf);
    return QOR_PRINT_PAGE_FAILED;
  }
  std::unique_ptr<PrinterJob> made(new PrinterJob);
  made->settings_ = settings;
  made->pdf_ = pdf;
  // For A4 landscape, (297 - 20) mm floors to 3271 pixels and (210 - 20) mm floors to 2244.
  int32_t printable_w = static_cast<int32_t>(std::floor((w - 2 * kMarginMm) * kPrinterPixelsPerMm));
  int32_t printable_h = static_cast<int32_t>(std::floor((h - 2 * kMarginMm) * kPrinterPixelsPerMm));
  made->canvas_ = std::make_unique<Canvas>(fonts, pdf, printable_w, printable_h, kMarginMm * kPrinterPixelsPerMm);
  made->canvas_->clear(made->canvas_->state().background);
  *job = std::move(made);
  return 0;
}

// The canvas draws on the unowned PDF surface, so it must be destroyed before that surface.
PrinterJob::~PrinterJob() {
  canvas_.reset();
  if (pdf_ != nullptr) cairo_surface_destroy(pdf_);
}

// pages_ starts at 1 for the page made in open(), and each call adds one.
void PrinterJob::new_page() {
  if (closed_) return;
  cairo_surface_show_page(pdf_);
  ++pages_;
  canvas_->clear(canvas_->state().background);
}

void PrinterJob::set_background(uint32_t colour) {
  canvas_->state().background = colour;
  canvas_->clear(colour);
}

// The surface is finished before the file is removed, so cairo no longer writes to the removed
// path.
void PrinterJob::discard() {
  if (closed_) return;
  closed_ = true;
  cairo_surface_finish(pdf_);
  std::error_code ignored;  // a file that is not there is as good as removed
  std::filesystem::remove(settings_.path, ignored);
}

// A second call returns true without checking again. Write errors appear in the surface status
// after finishing.
bool PrinterJob::close() {
  if (closed_) return true;
  closed_ = true;
  cairo_surface_finish(pdf_);
  return cairo_surface_status(pdf_) == CAIRO_STATUS_SUCCESS;
}

}  // namespace qor::windows
