// Implements the window system's frames, panes, surfaces, menus, fonts and printing (see
// window_system.h); events and drags are in window_events.cpp, dialogs and prompts in
// window_dialogs.cpp.
#include "host/windows/window_system.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/log/log.h"
#include "host/runtime/procedure_end.h"
#include "host/util/ascii_case.h"
#include "host/windows/model/help_texts.h"

namespace qor::windows {
namespace {

using util::upper_ascii;

// Drops trailing spaces and NULs, then leading spaces only, so fixed-width record fields compare
// equal to plain text: "  AB \0\0" becomes "AB". A leading NUL is not removed.
std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// The length field is capped at the buffer's size, so a record whose length exceeds its text array
// is read only up to the array's end.
std::string name_text(const QorName32& n) {
  size_t length = std::min<size_t>(n.length, sizeof n.text);
  return trimmed(std::string_view(n.text, length));
}

}  // namespace

// The backend's display size is raised to at least 3 rows and 10 columns, and both the screen and
// display copies get the same value. The character size comes from the font stack's cell. Help
// texts are keyed by their upper-cased name, so lookups that upper-case the entry match whatever
// case the texts use.
WindowSystem::WindowSystem(std::unique_ptr<Backend> backend)
    : fonts_(std::make_unique<FontStack>()), backend_(std::move(backend)) {
  // A backend that reports 0 rows still gets a 3-row display.
  session_.display_rows = session_.screen_rows = std::max(3, backend_->display_rows());
  session_.display_columns = session_.screen_columns = std::max(10, backend_->display_columns());
  session_.char_width = fonts_->cell_size().width;
  session_.char_height = fonts_->cell_size().height;
  session_.control_style = 0;
  session_.display_present = session_.display_open = 1;
  session_.printer_text_minimum = 8.0;
  display_info_ = QorDisplayInfo{11, 9, 9, 0};
  default_font_ = std::make_unique<Font>();
  default_font_->spec = FontStack::default_font();
  // If two help names differ only in case, the later one overwrites the earlier under the shared
  // upper-case key.
  for (const auto& [name, text] : help_texts().texts) help_[upper_ascii(name)] = HelpEntry{upper_ascii(name), text};
}

// Runs end_step so everything a step made is freed even if the step never reached its own end.
WindowSystem::~WindowSystem() { end_step(); }

// ---- Handles --------------------------------------------------------------------------------

Frame* WindowSystem::frame(const void* handle) const {
  // A frame's handle is the address of its record, registered in create_frame.
  auto it = frame_handles_.find(handle);
  return it == frame_handles_.end() ? nullptr : it->second;
}

Pane* WindowSystem::pane(const void* handle) const {
  // A surface handle resolves to the surface's own pane field.
  if (auto it = pane_handles_.find(handle); it != pane_handles_.end()) return it->second;
  if (auto it = surface_handles_.find(handle); it != surface_handles_.end()) return it->second->pane;
  return nullptr;
}

Surface* WindowSystem::surface(const void* handle) const {
  if (auto it = surface_handles_.find(handle); it != surface_handles_.end()) return it->second;
  // A pane record resolves to its surface, which stays null until create_pane_surface succeeds.
  if (auto it = pane_handles_.find(handle); it != pane_handles_.end()) return it->second->surface;
  return nullptr;
}

DialogItem* WindowSystem::item(const void* handle) const {
  auto it = item_handles_.find(handle);
  return it == item_handles_.end() ? nullptr : it->second;
}

Font* WindowSystem::font(const void* handle) const {
  // The default font is never in font_handles_, so it is checked first. It survives end_step,
  // which clears only the opened fonts.
  if (handle == default_font_.get()) return default_font_.get();
  auto it = font_handles_.find(handle);
  return it == font_handles_.end() ? nullptr : it->second;
}

ScrollBinding* WindowSystem::scroll(const void* handle) const {
  auto it = scroll_handles_.find(handle);
  return it == scroll_handles_.end() ? nullptr : it->second;
}

// Handles are addresses of the map's entries, found by a linear scan. std::map nodes never move,
// so a handle stays valid while the entry exists.
const HelpEntry* WindowSystem::help(const void* handle) const {
  for (const auto& [name, entry] : help_)
    if (&entry == handle) return &entry;
  return nullptr;
}

// ---- Frames and panes -----------------------------------------------------------------------

Frame& WindowSystem::create_frame(int32_t kind, std::string title) {
  // Each frame starts hidden at row 1, column 1, covering the whole display. Ids count up from 1
  // and are never reset by end_step.
  auto f = std::make_unique<Frame>();
  f->kind = kind;
  f->title = std::move(title);
  f->record.kind = kind;
  f->record.id = next_frame_id_++;
  f->record.top_row = 1;
  f->record.left_column = 1;
  f->record.rows = display_rows();
  f->record.columns = display_columns();
  // Only dialogs get a parent, and destroy_frame uses it to take them down with their owner. When
  // nothing is active and there is no main frame, the parent is null.
  if (kind == kDialogKind) f->parent = active_frame() ? active_frame() : main_frame();
  Frame& made = *f;
  frame_handles_[&made.record] = &made;
  frames_.push_back(std::move(f));
  return made;
}

Pane& WindowSystem::create_pane(Frame& frame, CellRect cells) {
  // Pane indexes are 1-based in creation order, which named_pane and pane_name rely on. The
  // requested rectangle is kept so relayout can resolve it again against a new frame size. A
  // resolved rectangle may come back inverted, which is why its sizes are clamped to 0.
  auto p = std::make_unique<Pane>();
  p->frame = &frame;
  p->index = static_cast<int32_t>(frame.panes.size()) + 1;
  p->requested = cells;
  p->placed = resolve_cells(frame, cells);
  p->record.visible_rows = std::max(0, p->placed.rows());
  p->record.visible_columns = std::max(0, p->placed.columns());
  p->record.top_row = 1;
  p->editor.insert_mode = 1;
  Pane& made = *p;
  pane_handles_[&made.record] = &made;
  frame.panes.push_back(std::move(p));
  return made;
}

// With no surface there is nothing to remake. The canvas is at least 1x1 pixel even for a
// zero-sized pane. A 10-column, 4-row pane with 8x16 cells gets an 80x64 canvas. The draw state is
// carried into a new canvas. Every call clears the picture and owes a paint.
void WindowSystem::remake_backing_store(Pane& pane) {
  Surface* s = pane.surface;
  if (s == nullptr) return;
  CellSize c = cell();
  const int32_t width = std::max(1, pane.record.visible_columns * c.width);
  const int32_t height = std::max(1, pane.record.visible_rows * c.height);
  // a layout that kept the pane's size keeps its pixels' memory: only the picture starts again
  if (s->canvas->width() != width || s->canvas->height() != height) {
    DrawState state = s->canvas->state();
    s->canvas = std::make_unique<Canvas>(*fonts_, width, height);
    s->canvas->state() = state;
  }
  s->canvas->clear(s->canvas->state().background);
  s->paint_owed = true;
}

// Every pane's request is resolved again against the frame's current size. The record is updated
// before remake_backing_store runs, because that routine reads the visible rows and columns. Panes
// whose size did not change keep their picture.
void WindowSystem::relayout(Frame& frame) {
  for (auto& p : frame.panes) {
    CellRect placed = resolve_cells(frame, p->requested);
    int32_t rows = std::max(0, placed.rows()), columns = std::max(0, placed.columns());
    bool resized = rows != p->record.visible_rows || columns != p->record.visible_columns;
    p->placed = placed;
    p->record.visible_rows = rows;
    p->record.visible_columns = columns;
    if (resized) remake_backing_store(*p);
  }
}

// Unlike relayout, this always remakes the backing store, so the pane is cleared and owes a paint
// even when its size is unchanged.
void WindowSystem::place_pane(Pane& pane, CellRect cells) {
  pane.requested = cells;
  pane.placed = resolve_cells(*pane.frame, cells);
  pane.record.visible_rows = std::max(0, pane.placed.rows());
  pane.record.visible_columns = std::max(0, pane.placed.columns());
  remake_backing_store(pane);
}

void WindowSystem::place_frame(Frame& frame, int32_t top, int32_t left, int32_t rows, int32_t columns) {
  // The size is clamped before the corner so each corner clamp has an upper bound of at least 1.
  // With 25 display rows, 10 rows and top 20, the top becomes 16; asking for 30 rows gives 25 rows
  // at top 1.
  rows = std::clamp(rows, 1, display_rows());
  columns = std::clamp(columns, 1, display_columns());
  frame.record.rows = rows;
  frame.record.columns = columns;
  frame.record.top_row = std::clamp(top, 1, display_rows() - rows + 1);
  frame.record.left_column = std::clamp(left, 1, display_columns() - columns + 1);
  relayout(frame);
}

void WindowSystem::resize_frame(Frame& frame, int32_t rows, int32_t columns) {
  // Sizes are compared after clamping, so a request the display cuts back to the current size
  // queues nothing. The corner may still move up or left to fit.
  int32_t old_rows = frame.rows(), old_columns = frame.columns();
  place_frame(frame, frame.record.top_row, frame.record.left_column, rows, columns);
  if (frame.rows() != old_rows || frame.columns() != old_columns) queue_event(frame, Event(QOR_EVENT_RESIZED));
}

// menu_bar runs first so a record that names the project bar sets has_menu. After that, resolution
// is closed for good. A frame that is already shown keeps its place in the activation order.
void WindowSystem::show_frame(Frame& frame) {
  frame.shown = true;
  menu_bar(frame);
  frame.menu_resolved = true;  // resolved at show, whatever the record names
  if (std::find(activation_.begin(), activation_.end(), &frame) == activation_.end()) activation_.push_back(&frame);
}

// Moving the frame to the end of activation_ makes it what active_frame returns. A dialog's modal
// flag is what modal_dialog looks for.
void WindowSystem::activate_frame(Frame& frame) {
  if (!frame.shown) show_frame(frame);
  activation_.erase(std::remove(activation_.begin(), activation_.end(), &frame), activation_.end());
  activation_.push_back(&frame);
  if (frame.is_dialog()) frame.modal = true;
}

// Erasing the owning pointer frees the surface and its canvas. The pane's surface field is left as
// it is.
void WindowSystem::destroy_surface(Surface* s) {
  surface_handles_.erase(s);
  surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(),
                                 [s](const std::unique_ptr<Surface>& p) { return p.get() == s; }),
                  surfaces_.end());
}

// A null binding is accepted, since bind_scroll passes the pane's empty slot. Queued scroll
// actions in every frame keep their place, but their binding is set to null so none refers to the
// freed object.
void WindowSystem::destroy_scroll(ScrollBinding* b) {
  if (b == nullptr) return;
  for (const auto& f : frames_)
    for (auto& [binding, action] : f->scroll_actions)
      if (binding == b) binding = nullptr;
  scroll_handles_.erase(b);
  scrolls_.erase(std::remove_if(scrolls_.begin(), scrolls_.end(),
                                [b](const std::unique_ptr<ScrollBinding>& s) { return s.get() == b; }),
                 scrolls_.end());
}

// slot refers to the pane's own field, so destroying the old bar and storing the new one updates
// the pane directly. The handle is the binding's own address.
ScrollBinding* WindowSystem::bind_scroll(Pane& pane, bool vertical, QorScrollRoutine routine, int32_t counter,
                                         void* context) {
  ScrollBinding*& slot = vertical ? pane.row_scroll : pane.column_scroll;
  destroy_scroll(slot);
  auto b = std::make_unique<ScrollBinding>();
  b->vertical = vertical;
  b->pane = &pane;
  b->routine = routine;
  b->context = context;
  b->counter = counter;
  slot = b.get();
  scroll_handles_[slot] = slot;
  scrolls_.push_back(std::move(b));
  return slot;
}

// Children are destroyed first and recursively. The loop walks a copy from frames(), because each
// destruction erases from frames_. Every registration the frame's panes and items hold is removed
// before the frame itself is freed.
void WindowSystem::destroy_frame(Frame& frame) {
  for (Frame* child : frames())
    if (child->parent == &frame) destroy_frame(*child);
  for (auto& p : frame.panes) {
    // Clearing the pressed pane keeps a later drag from using a pane that is about to be freed.
    if (press_pane_ == p.get()) press_pane_ = nullptr;
    destroy_scroll(p->row_scroll);
    destroy_scroll(p->column_scroll);
    if (p->surface) destroy_surface(p->surface);
    pane_handles_.erase(&p->record);
  }
  for (auto& i : frame.items) item_handles_.erase(&i->record);
  if (pointer_frame_ == &frame) pointer_frame_ = nullptr;
  activation_.erase(std::remove(activation_.begin(), activation_.end(), &frame), activation_.end());
  frame_handles_.erase(&frame.record);
  frames_.erase(std::remove_if(frames_.begin(), frames_.end(),
                               [&frame](const std::unique_ptr<Frame>& f) { return f.get() == &frame; }),
                frames_.end());
}

// Each destroy_frame call erases at least the front frame, so the loop ends. help_, interned_,
// next_frame_id_, end_requests_ and the clipboard are left as they are.
void WindowSystem::end_step() {
  while (!frames_.empty()) destroy_frame(*frames_.front());
  // Print pages still open are closed and reported before surfaces_ and jobs_ are cleared, because
  // each page's job pointer points into jobs_.
  for (auto& s : surfaces_)
    if (s->kind == SurfaceKind::page && s->job) {
      bool complete = s->job->close();
      backend_->printed(s->job->settings().path, s->job->pages(), complete);
    }
  surfaces_.clear();
  surface_handles_.clear();
  jobs_.clear();
  fonts_opened_.clear();
  font_handles_.clear();
  scrolls_.clear();
  scroll_handles_.clear();
  command_record_ = QorCommandContext{};
  command_arguments_.clear();
  command_cursor_ = 0;
  track_routine_ = nullptr;
  press_pane_ = nullptr;
  pointer_frame_ = nullptr;
}

// A snapshot in creation order. It stays usable while frames_ changes, but a pointer in it is not
// updated if that frame is destroyed.
std::vector<Frame*> WindowSystem::frames() const {
  std::vector<Frame*> out;
  for (const auto& f : frames_) out.push_back(f.get());
  return out;
}

// Returns the first main frame in creation order.
Frame* WindowSystem::main_frame() const {
  for (const auto& f : frames_)
    if (f->kind == kMainFrameKind) return f.get();
  return nullptr;
}

// Returns the most recently activated shown frame, falling back to the main frame, which may be
// null.
Frame* WindowSystem::active_frame() const { return activation_.empty() ? main_frame() : activation_.back(); }

// Scanning from the most recent activation returns the latest modal dialog. A plain frame
// activated after it does not hide it.
Frame* WindowSystem::modal_dialog() const {
  for (auto it = activation_.rbegin(); it != activation_.rend(); ++it)
    if ((*it)->is_dialog() && (*it)->modal) return *it;
  return nullptr;
}

// Only the main frame's first four panes have names, and name i matches the pane at position i. If
// the main frame has only two panes, "axis" gives null.
Pane* WindowSystem::named_pane(std::string_view name) const {
  static const char* const names[] = {"chart", "table", "axis", "heading"};
  Frame* main = main_frame();
  if (main == nullptr) return nullptr;
  for (size_t i = 0; i < 4 && i < main->panes.size(); ++i)
    if (name == names[i]) return main->panes[i].get();
  return nullptr;
}

// This is the inverse of named_pane. Panes of other frames, or with an index above 4, are called
// "pane N".
std::string WindowSystem::pane_name(const Pane& pane) const {
  static const char* const names[] = {"chart", "table", "axis", "heading"};
  if (pane.frame == main_frame() && pane.index >= 1 && pane.index <= 4) return names[pane.index - 1];
  return "pane " + std::to_string(pane.index);
}

PxPoint WindowSystem::pane_origin(const Pane& pane) const {
  // Placed cells are 1-based, so a pane at column 3 with 8-pixel cells starts at x 16.
  return PxPoint{(pane.placed.left - 1) * cell().width, (pane.placed.top - 1) * cell().height};
}

void WindowSystem::set_message_line(Frame& frame, std::string text) { frame.message_line = std::move(text); }

// ---- Surfaces -------------------------------------------------------------------------------

Surface* WindowSystem::create_pane_surface(Pane& pane, int32_t columns, int32_t rows, QorPaintRoutine paint,
                                           void* context) {
  // The 64-bit products let huge counts be rejected instead of overflowing. With 8-pixel cells,
  // 1000 columns means 8000 pixels, which is checked against kLargestSide. On rejection the pane
  // keeps its old surface. The canvas covers the pane's visible area, not the grid; the grid only
  // sets the scroll range.
  CellSize c = cell();
  if (columns < 1 || rows < 1 || int64_t{columns} * c.width > kLargestSide || int64_t{rows} * c.height > kLargestSide)
    return nullptr;
  if (pane.surface) destroy_surface(pane.surface);
  auto s = std::make_unique<Surface>();
  s->kind = SurfaceKind::pane;
  s->pane = &pane;
  s->grid_columns = columns;
  s->grid_rows = rows;
  s->paint = paint;
  s->paint_context = context;
  s->canvas = std::make_unique<Canvas>(*fonts_, std::max(1, pane.record.visible_columns * c.width),
                                       std::max(1, pane.record.visible_rows * c.height));
  s->paint_owed = true;
  pane.surface = s.get();
  surface_handles_[s.get()] = s.get();
  surfaces_.push_back(std::move(s));
  return pane.surface;
}

Surface* WindowSystem::create_image(int32_t columns, int32_t rows) {
  // An image's canvas covers the whole grid, belongs to no pane and owes no paint.
  CellSize c = cell();
  if (columns < 1 || rows < 1 || int64_t{columns} * c.width > kLargestSide || int64_t{rows} * c.height > kLargestSide)
    return nullptr;
  auto s = std::make_unique<Surface>();
  s->kind = SurfaceKind::image;
  s->grid_columns = columns;
  s->grid_rows = rows;
  s->canvas = std::make_unique<Canvas>(*fonts_, columns * c.width, rows * c.height);
  Surface* made = s.get();
  surface_handles_[made] = made;
  surfaces_.push_back(std::move(s));
  return made;
}

// Only the scroll grid changes, not the canvas. Pages are refused, as are grids that
// create_pane_surface would reject.
bool WindowSystem::set_scroll_grid(Surface& s, int32_t columns, int32_t rows) {
  CellSize c = cell();
  if (s.kind == SurfaceKind::page || columns < 1 || rows < 1 || int64_t{columns} * c.width > kLargestSide ||
      int64_t{rows} * c.height > kLargestSide)
    return false;
  s.grid_columns = columns;
  s.grid_rows = rows;
  return true;
}

// For a page, sizes are in the printer's pixels. columns and rows count how many screen-sized
// cells fit, with the remainder truncated. For instance, with a resolution ratio of 4 and 8-pixel
// cells, a 3200-pixel page gives 100 columns.
QorGfxState WindowSystem::state_of(const Surface& s) const {
  QorGfxState st{};
  CellSize c = cell();
  if (s.kind == SurfaceKind::page) {
    const Canvas& page = s.job->canvas();
    st.resolution_x = st.resolution_y = kPrinterPixelsPerMm;
    st.grid_width = st.pane_width = page.width();
    st.grid_height = st.pane_height = page.height();
    // Cells of the screen's size at the printer's resolution.
    double scale = kPrinterPixelsPerMm / kScreenPixelsPerMm;
    st.columns = static_cast<int32_t>(page.width() / (c.width * scale));
    st.rows = static_cast<int32_t>(page.height() / (c.height * scale));
    return st;
  }
  st.resolution_x = st.resolution_y = kScreenPixelsPerMm;
  st.columns = s.grid_columns;
  st.rows = s.grid_rows;
  st.grid_width = s.grid_columns * c.width;
  st.grid_height = s.grid_rows * c.height;
  st.pane_width = s.canvas->width();
  st.pane_height = s.canvas->height();
  // A pane reports its visible size from the record rather than from the canvas, so a zero-row
  // pane reports height 0 although its canvas is at least 1 pixel.
  if (s.kind == SurfaceKind::pane) {
    st.pane_width = s.pane->record.visible_columns * c.width;
    st.pane_height = s.pane->record.visible_rows * c.height;
  }
  return st;
}

// A page draws on its job's current canvas; other surfaces have their own.
Canvas& WindowSystem::canvas(Surface& s) { return s.kind == SurfaceKind::page ? s.job->canvas() : *s.canvas; }

// A page forwards the colour to its job. Other surfaces are cleared immediately, and only a pane
// is marked as owing a paint; an image just holds the cleared picture.
void WindowSystem::set_background(Surface& s, uint32_t colour) {
  if (s.kind == SurfaceKind::page) {
    s.job->set_background(colour);
    return;
  }
  s.canvas->state().background = colour;
  s.canvas->clear(colour);
  s.paint_owed = s.kind == SurfaceKind::pane;  // a cleared pane shows nothing until it is painted
}

// ---- Menus ----------------------------------------------------------------------------------

const MenuBar* WindowSystem::menu_bar(Frame& frame) {
  // The library name and screen entry are trimmed and compared case-insensitively with the project
  // bar's. A failed match is not cached, so each call tries again until show_frame closes
  // resolution.
  if (!frame.menu_resolved) {
    const MenuBar& bar = project_menu_bar();
    const std::string_view entry(frame.record.screen_entry, sizeof frame.record.screen_entry);
    bool names_it =
        upper_ascii(name_text(frame.record.menu_library)) == bar.library && upper_ascii(trimmed(entry)) == bar.entry;
    // Only a success is final: the module may fill the record after its first menu calls.
    if (names_it) frame.menu_resolved = frame.has_menu = true;
  }
  return frame.has_menu ? &project_menu_bar() : nullptr;
}

void WindowSystem::set_item_disabled(Frame& frame, int32_t item, bool disabled) {
  // Resolution is attempted before the state is stored. The state is kept even for a frame whose
  // record names no menu.
  menu_bar(frame);
  frame.greyed[item] = disabled;
}

void WindowSystem::set_item_checked(Frame& frame, int32_t item, bool checked) {
  menu_bar(frame);
  frame.checked[item] = checked;
}

// ---- Fonts ----------------------------------------------------------------------------------

Font* WindowSystem::open_font(const FontSpec& spec, FontDevice device) {
  // Each call makes a new Font, even for a spec already opened. Every one is freed by end_step.
  auto f = std::make_unique<Font>();
  f->spec = spec;
  f->device = device;
  Font* made = f.get();
  font_handles_[made] = made;
  fonts_opened_.push_back(std::move(f));
  return made;
}

// The record is zeroed first. Names are interned so their pointers outlive the call. The device
// field gets exactly 8 space-padded bytes with no terminator copied.
void WindowSystem::fill_metrics(const Font& font, QorFontMetrics& m) {
  std::memset(&m, 0, sizeof m);
  m.description.style = 0;
  m.description.size = font.spec.size;
  m.description.face = intern(font.spec.family);
  m.description.weight = font.spec.weight;
  m.description.slant = font.spec.slant;
  std::memcpy(m.description.device, font.device == FontDevice::printer ? "PRINTER " : "DISPLAY ", 8);
  m.description.name = intern(font.spec.name());
  LineMetrics lm = fonts_->metrics(font.spec, font.device);
  m.ascent = lm.ascent;
  m.descent = lm.descent;
  m.size = font.spec.size;
}

// A duplicate insert returns the existing node, so equal text always yields the same pointer.
// end_step never clears the set.
const char* WindowSystem::intern(const std::string& text) { return interned_.insert(text).first->c_str(); }

// ---- Printing -------------------------------------------------------------------------------

int32_t WindowSystem::open_printer(Surface** page) {
  *page = nullptr;
  // *page stays null on every failure. The backend's print dialog is not opened while a module
  // routine runs. A job that fails to open is reported as 0 pages, incomplete, and its code is
  // passed on.
  if (in_callback()) return QOR_PRINT_CANCELLED;
  PrintRequest request = backend_->print_target(*this);
  if (request.cancelled) return QOR_PRINT_CANCELLED;
  std::unique_ptr<PrinterJob> job;
  int32_t result = PrinterJob::open(*fonts_, request.settings, &job);
  if (result != 0) {
    backend_->printed(request.settings.path, 0, false);
    return result;
  }
  // The page surface has no canvas of its own; drawing reaches the job through canvas(), and jobs_
  // owns the job.
  auto s = std::make_unique<Surface>();
  s->kind = SurfaceKind::page;
  s->job = job.get();
  jobs_.push_back(std::move(job));
  *page = s.get();
  surface_handles_[s.get()] = s.get();
  surfaces_.push_back(std::move(s));
  return 0;
}

void WindowSystem::printer_new_page(Surface& page) { page.job->new_page(); }

void WindowSystem::close_printer(Surface& page) {
  PrinterJob* job = page.job;
  // The settings are read before end_print_job frees the job, after which the page handle is
  // unregistered.
  bool complete = job->close();
  backend_->printed(job->settings().path, job->pages(), complete);
  end_print_job(page);
}

bool WindowSystem::printer_progress(Surface& page, int32_t page_number, int32_t pages) {
  // The backend's answer is returned as it is; false means the user cancelled.
  return backend_->print_progress(*this, page.job->settings().path, page_number, pages);
}

void WindowSystem::discard_printer(Surface& page) {
  PrinterJob* job = page.job;
  // The backend is told of the discard before the job is freed, while its settings can still be
  // read.
  job->discard();
  backend_->print_discarded(job->settings().path);
  end_print_job(page);
}

void WindowSystem::end_print_job(Surface& page) {
  // The job pointer is taken before destroy_surface frees the page, since the page reference is
  // dangling afterwards.
  PrinterJob* job = page.job;
  destroy_surface(&page);
  jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(),
                             [job](const std::unique_ptr<PrinterJob>& j) { return j.get() == job; }),
              jobs_.end());
}

// ---- Help -----------------------------------------------------------------------------------

const HelpEntry* WindowSystem::find_help(std::string_view catalogue, std::string_view entry) const {
  // Any catalogue other than the built-in one, compared trimmed and without regard to case, finds
  // nothing.
  if (upper_ascii(trimmed(catalogue)) != upper_ascii(help_texts().catalogue)) return nullptr;
  auto it = help_.find(upper_ascii(trimmed(entry)));
  return it == help_.end() ? nullptr : &it->second;
}

void WindowSystem::show_help(std::string_view entry) {
  // " graph " is looked up as "GRAPH". An unknown name still opens the help display, with a
  // message that names it.
  std::string name = upper_ascii(trimmed(entry));
  auto it = help_.find(name);
  backend_->show_help(*this, name, it == help_.end() ? "No help is available for " + name + "." : it->second.text);
}

void WindowSystem::fail_step(const std::string& why) {
  // The error is logged before the throw, which leaves the step with code 9999.
  log::error("The window session ends the step: " + why);
  throw runtime::ProcedureEnd{9999};
}

}  // namespace qor::windows
