// Implements the window system's events, commands, pointer and drags (see window_system.h).
//
// Module routines run only here, inside take() (paint, scroll) and drag() (trackers), each
// under a CallbackScope so that a blocking call made from one is refused.
#include <algorithm>
#include <cassert>

#include "host/windows/model/line_editor.h"
#include "host/windows/window_system.h"

namespace qor::windows {

// Marks the time a module routine runs.
class CallbackScope {
 public:
  // Raises the depth for the life of the scope, so nested module routines keep the depth above
  // zero until the outermost one returns. Copying is deleted so that one scope cannot lower the
  // depth twice.
  explicit CallbackScope(WindowSystem& w) : w_(w) { ++w_.callback_depth_; }
  ~CallbackScope() { --w_.callback_depth_; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  WindowSystem& w_;
};

namespace {

// The number of end commands a frame may be sent after input ends before the step is failed.
constexpr int32_t kEndOfInputLimit = 50;

bool is_pointer_event(int32_t code) {
  switch (code) {
    case QOR_EVENT_POINTER_MOVED:
    case QOR_EVENT_RELEASED:
    case QOR_EVENT_CONTEXT_CLICK:
    case QOR_EVENT_CLICK:
    case QOR_EVENT_DOUBLE_CLICK:
    case QOR_EVENT_PRESSED:
    case QOR_EVENT_DOUBLE_CLICK_2:
    case QOR_EVENT_CLICK_2:
    case QOR_EVENT_PRESSED_2:
    case QOR_EVENT_SHIFT_CLICK:
    case QOR_EVENT_SHIFT_PRESSED: return true;
    default: return false;
  }
}

// Presses clear the frame's message line when their event is taken (see fill_pointer_fields).
bool is_press(int32_t code) {
  return code == QOR_EVENT_PRESSED || code == QOR_EVENT_PRESSED_2 || code == QOR_EVENT_SHIFT_PRESSED;
}

QorPoint16 point16(PxPoint p) {
  // Each coordinate is clamped by clamp_device before it is narrowed to int16_t.
  return QorPoint16{static_cast<int16_t>(clamp_device(p.x)), static_cast<int16_t>(clamp_device(p.y))};
}

// Refuses a blocking call from inside a module routine: asserted in debug builds.
bool refused(const WindowSystem& w) {
  assert(!w.in_callback() && "a blocking window call was made from a paint, scroll or drag routine");
  // In a release build the assert is gone, and the caller gets true and gives up the blocking
  // call.
  return w.in_callback();
}

}  // namespace

// Events are queued first in, first out, and take removes them from the front.
void WindowSystem::queue_event(Frame& frame, Event event) { frame.queue.push_back(std::move(event)); }

void WindowSystem::queue_scroll(Frame& frame, ScrollBinding& binding, int32_t action, int32_t position) {
  frame.scroll_actions.push_back({&binding, {action, position}});
}

void WindowSystem::run_owed_paints(Frame* frame) {
  // A paint routine may make other paints owed (it may place panes); run until none is left,
  // each surface at most once per call so that a routine that always re-owes cannot loop.
  std::vector<Surface*> done;
  for (;;) {
    Surface* next = nullptr;
    for (const auto& s : surfaces_)
      if (s->kind == SurfaceKind::pane && s->paint_owed && (frame == nullptr || s->pane->frame == frame) &&
          std::find(done.begin(), done.end(), s.get()) == done.end()) {
        next = s.get();
        break;
      }
    if (next == nullptr) return;
    // The flag is cleared before the routine runs, so a routine may owe its own surface again. The
    // `done` list still keeps that surface from running twice in one call.
    next->paint_owed = false;
    done.push_back(next);
    // A surface with no paint routine is marked done and skipped.
    if (next->paint == nullptr) continue;
    CallbackScope scope(*this);
    next->paint(handle_of(next), next->paint_context, 0, 0);
  }
}

void WindowSystem::run_scroll_actions(Frame& frame) {
  while (!frame.scroll_actions.empty()) {
    // The front is copied out before it is popped, since the routine may queue more actions. The
    // loop drains those too.
    auto [binding, action] = frame.scroll_actions.front();
    frame.scroll_actions.pop_front();
    // Actions with a null binding or no routine are dropped.
    if (binding == nullptr || binding->routine == nullptr) continue;
    CallbackScope scope(*this);
    binding->routine(action.first, action.second, binding->counter, binding->context);
  }
}

void WindowSystem::end_of_input(Frame& frame) {
  // Counts end requests across calls. The 51st request calls fail_step.
  if (++end_requests_ > kEndOfInputLimit)
    fail_step("the input ended and the window did not close after " + std::to_string(kEndOfInputLimit) +
              " end commands");
  queue_event(frame, Event::command_event(QOR_COMMAND_END, {}));
}

void WindowSystem::fill_pointer_fields(Frame& frame, const Event& e) {
  QorFrameRecord& r = frame.record;
  // Pointer events and the return, keypad-enter and key events carry a pane and position. Every
  // other event clears the pane and leaves the last x and y in place.
  if (is_pointer_event(e.code) || e.code == QOR_EVENT_RETURN_KEY || e.code == QOR_EVENT_KEYPAD_ENTER ||
      e.code == QOR_EVENT_KEY) {
    r.pointer_pane = e.pane ? &e.pane->record : nullptr;
    r.pointer_x = e.at.x;
    r.pointer_y = e.at.y;
  } else {
    r.pointer_pane = nullptr;
  }
  if (is_press(e.code)) frame.message_line.clear();
}

int32_t WindowSystem::take(Frame& frame) {
  // Returns -1 when called from a module routine. Otherwise it loops until the asked frame has an
  // event: each pass refreshes a dialog's texts and focus, runs queued scroll routines, runs owed
  // paints across all frames, and then waits on the backend.
  if (refused(*this)) return -1;
  Frame* asked = &frame;
  for (;;) {
    if (asked->is_dialog()) prepare_dialog(*asked);
    run_scroll_actions(*asked);
    run_owed_paints(nullptr);
    if (!asked->queue.empty()) break;
    // When the wait fails, an end command is queued, so the next pass finds an event and the loop
    // ends.
    if (!backend_->wait(*this, *asked)) end_of_input(*asked);
  }
  Event e = std::move(asked->queue.front());
  asked->queue.pop_front();
  fill_pointer_fields(*asked, e);
  // A command resets the shared command context and stores its arguments, then shows argument 0 at
  // once.
  if (e.code == QOR_EVENT_COMMAND) {
    command_record_ = QorCommandContext{};
    command_record_.command = e.command;
    command_arguments_ = e.arguments;
    command_cursor_ = 0;
    command_record_.argument_count = static_cast<int32_t>(command_arguments_.size());
    show_argument(0);
  }
  // The fired item's id stays on the frame record until another fired event replaces it.
  if (e.code == QOR_EVENT_ITEM_FIRED) asked->record.fired_item = e.fired_id;
  return e.code;
}

bool WindowSystem::peek(Frame& frame) {
  // Inside a module routine this returns false without asserting, unlike take.
  if (in_callback()) return false;
  // A poll that returns true but queues nothing is treated as end of input, which queues an end
  // command.
  if (frame.queue.empty() && backend_->poll(*this, frame) && frame.queue.empty()) end_of_input(frame);
  return !frame.queue.empty();
}

void WindowSystem::show_argument(size_t index) {
  // The fields are cleared first, so an index past the end shows QOR_ARGUMENT_NONE.
  // `argument_text` points into the stored arguments and stays valid until the next command
  // replaces them.
  command_record_.argument_kind = QOR_ARGUMENT_NONE;
  command_record_.argument_integer = 0;
  command_record_.argument_text = nullptr;
  command_record_.argument_length = 0;
  if (index >= command_arguments_.size()) return;
  const CommandArgument& a = command_arguments_[index];
  command_record_.argument_kind = a.integer ? QOR_ARGUMENT_INTEGER : QOR_ARGUMENT_TEXT;
  command_record_.argument_integer = a.value;
  command_record_.argument_text = a.text.c_str();
  command_record_.argument_length = static_cast<int32_t>(a.text.size());
}

void WindowSystem::command_refresh() {
  // Three refreshes step one argument: after refreshes 1 and 2 the cursor is 1 or 2, and 1/3 = 2/3
  // = 0 still shows argument 0; refresh 3 gives 3/3 = 1.
  ++command_cursor_;
  show_argument(static_cast<size_t>(command_cursor_ / 3));
}

void WindowSystem::command_pop() {
  // Jumps past every argument, so the record shows none. A later refresh also stays past the end.
  command_cursor_ = static_cast<int32_t>(command_arguments_.size()) * 3;
  show_argument(command_arguments_.size());
}

bool WindowSystem::choose_menu_item(Frame& frame, int32_t item,
                                    const std::optional<std::vector<std::string>>& arguments) {
  const MenuBar* bar = menu_bar(frame);
  const MenuItem* m = bar ? bar->find(item) : nullptr;
  // Unknown items, items with no command, and greyed items send nothing and return false.
  if (m == nullptr || m->command == 0 || menu_item_greyed(frame, *bar, item)) return false;
  std::vector<std::string> texts;
  if (arguments) {
    texts = *arguments;
  } else {
    std::string title = m->label;
    while (!title.empty() && title.back() == '.') title.pop_back();
    for (const MenuPrompt& p : m->prompts) {
      std::optional<std::string> answer = prompt(title, p.prompt, p.default_text);
      // True still means the item was handled, even though nothing is sent.
      if (!answer) return true;  // Cancel sends nothing
      texts.push_back(*answer);
    }
  }
  send_command(frame, m->command, command_arguments(texts));
  return true;
}

void WindowSystem::send_command(Frame& frame, int32_t command, std::vector<CommandArgument> arguments) {
  queue_event(frame, Event::command_event(command, std::move(arguments)));
}

void WindowSystem::table_key(Frame& frame, const KeyStroke& key) {
  Pane* editor = nullptr;
  for (auto& p : frame.panes)
    if (p->has_editor) editor = p.get();
  // The help key sends a context click to the pane under the pointer when the pointer is in this
  // frame. Otherwise it goes to the editor pane, or to no pane.
  if (is_help_key(key)) {
    Pane* at = editor;
    if (pointer_frame_ == &frame)
      for (auto& p : frame.panes)
        if (PxRect{pane_origin(*p).x, pane_origin(*p).y, p->record.visible_columns * cell().width,
                   p->record.visible_rows * cell().height}
                .contains(pointer_))
          at = p.get();
    queue_event(frame, Event(QOR_EVENT_CONTEXT_CLICK, at, at ? at->last_pointer : PxPoint{}));
    return;
  }
  if (key.ctrl) {
    const MenuBar* bar = menu_bar(frame);
    // A control key is first looked up as a "ctrl+name" menu accelerator. A match chooses that
    // item, prompting for its arguments, and nothing else happens.
    if (const MenuItem* m = bar ? bar->by_accelerator("ctrl+" + key.name) : nullptr) {
      choose_menu_item(frame, m->item, std::nullopt);
      return;
    }
  }
  std::optional<TableKey> t = windows::table_key(key);
  // Keys with no table mapping are dropped.
  if (!t) return;
  // The editor is changed before its event is queued, so the module sees the edited line when it
  // takes the event.
  if (editor) edit_line(editor->editor, t->action, key, key.character(), clipboard_);
  queue_event(frame, Event(t->event, editor, editor ? editor->last_pointer : PxPoint{}));
}

// ---- Pointer --------------------------------------------------------------------------------

void WindowSystem::pointer_at(Pane& pane, PxPoint at) {
  pane.last_pointer = at;
  pointer_frame_ = pane.frame;
  PxPoint o = pane_origin(pane);
  // `at` is relative to the pane; `pointer_` keeps the position in frame coordinates.
  pointer_ = PxPoint{o.x + at.x, o.y + at.y};
}

void WindowSystem::pointer_pressed(Pane& pane, PxPoint at) {
  pointer_at(pane, at);
  press_pane_ = &pane;
  press_point_ = at;
}

PxPoint WindowSystem::pointer_in(const Surface& s) const {
  if (s.kind == SurfaceKind::pane && s.pane->frame == pointer_frame_) {
    PxPoint o = pane_origin(*s.pane);
    return PxPoint{pointer_.x - o.x, pointer_.y - o.y};
  }
  // For any other surface, or for a pane in another frame, the frame-level position is returned
  // unchanged.
  return pointer_;
}

void WindowSystem::set_capture(Pane&, bool) {
  // Capture matters to a backend that routes pointer input by position; script and model
  // deliver a drag's moves to the dragged pane in any case.
}

void WindowSystem::arm_track(Pane&, QorTrackRoutine routine, void* context) {
  track_routine_ = routine;
  track_context_ = context;
}

bool WindowSystem::drag(Pane& pane, PxPoint* press, PxPoint* release) {
  if (refused(*this)) return false;
  *press = press_pane_ == &pane ? press_point_ : pane.last_pointer;
  PxPoint current = pane.last_pointer;
  QorTrackRoutine routine = track_routine_;
  void* context = track_context_;
  // The tracker is used up here, so each armed routine serves one drag.
  track_routine_ = nullptr;
  QorSurface* handle = pane.surface ? handle_of(pane.surface) : nullptr;
  for (;;) {
    DragStep step = backend_->drag_step(*this, pane);
    // An end with no release keeps the last position as the release point.
    if (step.kind == DragStep::Kind::end) break;
    pointer_at(pane, step.at);
    current = step.at;
    // The release position is not passed to the routine. It gets a final call with a null point
    // instead.
    if (step.kind == DragStep::Kind::release) break;
    if (routine) {
      QorPoint16 p = point16(step.at);
      CallbackScope scope(*this);
      routine(handle, context, &p);
    }
  }
  if (routine) {
    // This final call with a null point runs even when the drag ended with no movement.
    CallbackScope scope(*this);
    routine(handle, context, nullptr);
  }
  press_pane_ = nullptr;
  *release = current;
  return true;
}

namespace {

// Draws a host feedback shape inverted on a pane, leaving the module's drawing state as it was.
template <typename Draw>
void draw_feedback(Canvas& c, Draw draw) {
  // The module's drawing state is saved and restored around the host's drawing.
  DrawState kept = c.state();
  c.state().origin = PxPoint{};
  c.state().clip.reset();
  c.state().line = LineStyle{};
  // Inverted drawing undoes itself when drawn twice, which is how every shape below is erased.
  c.state().raster_op = kRasterInvert;
  draw(c);
  c.state() = kept;
}

}  // namespace

bool WindowSystem::rubber_band(Pane& pane, PxRect band, PxPoint* end) {
  if (refused(*this) || pane.surface == nullptr) return false;
  track_routine_ = nullptr;
  Canvas& c = *pane.surface->canvas;
  // The rectangle runs from the anchor to x inclusive, with width x - band.x + 1: an anchor at 10
  // and x at 14 give width 5. The height stays fixed, and the rectangle goes through normalised
  // before it is drawn.
  auto rect_to = [band](int32_t x) { return normalised(PxRect{band.x, band.y, x - band.x + 1, band.h}); };
  std::optional<PxRect> shown;
  auto toggle = [&](const PxRect& r) { draw_feedback(c, [&](Canvas& k) { k.rectangle(r, kOutline); }); };
  PxPoint current = pane.last_pointer;
  for (;;) {
    DragStep step = backend_->drag_step(*this, pane);
    if (step.kind == DragStep::Kind::end) break;
    pointer_at(pane, step.at);
    current = step.at;
    // The old band is erased before the new one is drawn. On release it is erased and not drawn
    // again.
    if (shown) toggle(*shown);
    shown.reset();
    if (step.kind == DragStep::Kind::release) break;
    shown = rect_to(step.at.x);
    toggle(*shown);
  }
  // After an end from the backend, the band still on screen is erased.
  if (shown) toggle(*shown);
  *end = current;
  return true;
}

bool WindowSystem::feedback_line(Pane& pane, PxPoint press, PxPoint from, PxPoint to, PxPoint* release) {
  if (refused(*this) || pane.surface == nullptr) return false;
  track_routine_ = nullptr;
  Canvas& c = *pane.surface->canvas;
  std::optional<int32_t> shown;
  auto toggle = [&](int32_t x) {
    draw_feedback(c, [&](Canvas& k) {
      // The line is moved across by the pointer's x only. Its y comes from the press point, so
      // dragging slides the line sideways.
      k.line(PxPoint{clamp_device(x + from.x), clamp_device(press.y + from.y)},
             PxPoint{clamp_device(x + to.x), clamp_device(press.y + to.y)});
    });
  };
  PxPoint current = pane.last_pointer;
  for (;;) {
    DragStep step = backend_->drag_step(*this, pane);
    if (step.kind == DragStep::Kind::end) break;
    pointer_at(pane, step.at);
    current = step.at;
    if (shown) toggle(*shown);
    shown.reset();
    if (step.kind == DragStep::Kind::release) break;
    shown = step.at.x;
    toggle(*shown);
  }
  if (shown) toggle(*shown);
  *release = current;
  return true;
}

}  // namespace qor::windows
