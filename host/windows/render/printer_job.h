// A print job: a PDF file whose pages are printer surfaces. One printer pixel is 1/300 inch;
// the printable area is the paper less 10 mm margins (A4 landscape: 3271 x 2244 pixels).
//
// Invariants: the file is complete once close() returned true; a job that failed to open leaves
// no surface behind, and a discarded one no file; every page starts painted in the background
// colour.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "host/windows/render/canvas.h"
#include "qor/abi.h"

namespace qor::windows {

struct PrintSettings {
  std::string path;
  std::string paper = "a4";  // a4, a3, letter, legal
  bool landscape = true;
};

// True when `paper` names a paper size the host knows.
bool known_paper(const std::string& paper);

class PrinterJob {
 public:
  // Opens the file and the first page. Result 0, QOR_PRINT_FILE_FAILED when the file cannot be
  // created, QOR_PRINT_PAGE_FAILED when the page surface cannot be made.
  static int32_t open(FontStack& fonts, const PrintSettings& settings, std::unique_ptr<PrinterJob>* job);
  ~PrinterJob();

  Canvas& canvas() { return *canvas_; }
  const PrintSettings& settings() const { return settings_; }
  int32_t pages() const { return pages_; }
  // Ends the page and starts the next one, painted in the background colour.
  void new_page();
  // Finishes the file; false when it could not be written completely.
  bool close();
  // Ends the job without a file: what was written is removed.
  void discard();
  // Paints the current page in `colour` and keeps it as the background of later pages.
  void set_background(uint32_t colour);

  std::vector<QorPaletteEntry> palette;  // the palette the module handed over

 private:
  PrinterJob() = default;
  PrintSettings settings_;
  cairo_surface_t* pdf_ = nullptr;
  std::unique_ptr<Canvas> canvas_;
  int32_t pages_ = 1;
  bool closed_ = false;
};

}  // namespace qor::windows
