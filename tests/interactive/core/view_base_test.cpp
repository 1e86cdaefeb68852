// Tests the view base class: its registration, children that inherit their parent's window,
// the forwarding defaults (visibility, hover stopping at the first taker), the event routing,
// the commit after an edit and the help entry.
#include "interactive/core/view_base.h"

#include <gtest/gtest.h>

#include "qor/window_events.h"

#include "tests/base/step_pools.h"
#include "tests/interactive/window_fixture.h"

namespace zq {
namespace {

using test::call_log;
using test::results;
using Log = std::vector<std::string>;

class ViewBaseTest : public zep::test::StepPools, public test::WindowFixture {
 protected:
  // The base setup runs first. `build(3)` then makes a root, logged as "view 0", and three views;
  // `views[i]` is logged as "view i+1".
  void SetUp() override {
    StepPools::SetUp();
    build(3);
  }
};

TEST_F(ViewBaseTest, ThePrototypeIsAVisibleDetachedViewWithTheMainHelpEntry) {
  // The prototype is registered under `RegistryWord::view_base` and has no parent; it is marked
  // visible and as the last sibling.
  auto* prototype = prototype_of<ViewBase>(&registry_, RegistryWord::view_base);
  ViewClass* ops = view_class(prototype);
  EXPECT_EQ(prototype->visible, 1);
  EXPECT_EQ(prototype->flags & LAST_SIBLING, LAST_SIBLING);
  // `kind` is a fixed eight-byte field padded with blanks, not a NUL-ended string.
  EXPECT_EQ(std::string(ops->kind, 8), "VIEW    ");
  EXPECT_EQ(std::string(ops->catalogue.text, ops->catalogue.length), "ZQ");
  EXPECT_EQ(std::string(ops->help_entry.text, ops->help_entry.length), "HGMAIN");
  // `set_scale` and `commit_edit` have no routine in the prototype, and both give 0.
  EXPECT_EQ(ops->set_scale(prototype, 3), 0);  // slots without a routine do nothing
  EXPECT_EQ(ops->commit_edit(prototype), 0);
}

TEST_F(ViewBaseTest, AChildTakesItsParentsWindowPaneAndDocument) {
  ViewBase* pane_view = views[1];
  ChildList* made = nullptr;
  // The child is created through `views[1]` with `views[0]` as the second argument. It takes
  // window, document and task list from the same place, `pane_state` from `views[1]`, and reports
  // `views[1]` as its parent.
  ASSERT_EQ(view_class(pane_view)->create_child(pane_view, views[0], &made), 0);
  auto* child = static_cast<ViewBase*>(made);
  EXPECT_EQ(child->window, window);
  EXPECT_EQ(child->document, document);
  EXPECT_EQ(child->task_list, tasks);
  EXPECT_EQ(child->pane_state, pane_view->pane_state);
  EXPECT_EQ(child->first_child, nullptr);
  EXPECT_EQ(class_of<ChildListClass>(child)->parent(child), pane_view);
}

TEST_F(ViewBaseTest, AnInvisibleViewNeitherPaintsNorDrawsButItsChildrenStillUpdate) {
  ViewBase* child = make_view(4);
  class_of<ChildListClass>(views[1])->append_child(views[1], child);
  // Hiding `views[1]` hides its whole subtree from paint and draw, yet the view still logs its own
  // calls. Update and layout still reach view 4, right after its parent.
  views[1]->visible = 0;  // view 2: its child, view 4, is neither painted nor drawn
  view_class(root)->paint(root, nullptr, 0, 0);
  EXPECT_EQ(call_log, (Log{"view 0:paint", "view 1:paint", "view 2:paint", "view 3:paint"}));
  call_log.clear();
  view_class(root)->draw(root, nullptr, 0, 0);
  EXPECT_EQ(call_log, (Log{"view 0:draw", "view 1:draw", "view 2:draw", "view 3:draw"}));
  call_log.clear();
  view_class(root)->update(root);
  EXPECT_EQ(call_log, (Log{"view 0:update", "view 1:update", "view 2:update", "view 4:update", "view 3:update"}));
  call_log.clear();
  view_class(root)->layout(root);
  EXPECT_EQ(call_log, (Log{"view 0:layout", "view 1:layout", "view 2:layout", "view 4:layout", "view 3:layout"}));
}

// The root does not log a hover of its own. Children are asked in order until one returns nonzero,
// and that value becomes the result.
TEST_F(ViewBaseTest, HoverStopsAtTheFirstChildThatTakesIt) {
  results["view 2:hover"] = 1;
  EXPECT_EQ(view_hover(root), 1);
  EXPECT_EQ(call_log, (Log{"view 1:hover", "view 2:hover"}));
  results.clear();
  call_log.clear();
  EXPECT_EQ(view_hover(root), 0);
  // When no child takes the hover, all three children are asked and the result is 0.
  EXPECT_EQ(call_log.size(), 3u);
}

TEST_F(ViewBaseTest, SetFontReachesEveryDescendant) {
  ViewBase* child = make_view(4);
  class_of<ChildListClass>(views[2])->append_child(views[2], child);
  // The test only compares the font pointer, so the address of `frame_` serves as a distinct font.
  auto* font = reinterpret_cast<QorFont*>(&frame_);
  view_set_font(root, font);
  EXPECT_EQ(call_log, (Log{"view 1:set_font", "view 2:set_font", "view 3:set_font", "view 4:set_font"}));
  // View 4 is a grandchild, yet it both logs the call and stores the font.
  EXPECT_EQ(child->font, font);
}

// A context click goes to help and gives 1. The three kinds of press go to press and pass on its
// result. A click and the return key call nothing and give 0.
TEST_F(ViewBaseTest, EventsAreRoutedByCode) {
  struct Case {
    int32_t event;
    const char* call;  // null: nothing is called
    int32_t result;
  } cases[] = {
      {QOR_EVENT_CONTEXT_CLICK, "view 1:help", 1},
      {QOR_EVENT_PRESSED, "view 1:press", 7},
      {QOR_EVENT_PRESSED_2, "view 1:press", 7},
      {QOR_EVENT_SHIFT_PRESSED, "view 1:press", 7},
      {QOR_EVENT_CLICK, nullptr, 0},
      {QOR_EVENT_RETURN_KEY, nullptr, 0},
  };
  // The press result is set to 7 so that the cases show this value is returned unchanged.
  results["view 1:press"] = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    call_log.clear();
    int32_t event = c.event;
    EXPECT_EQ(view_handle_event(views[0], &event), c.result);
    EXPECT_EQ(call_log, c.call != nullptr ? Log{c.call} : Log{});
  }
}

// A press is handled where the button went down, also when no move to that point came first.
TEST_F(ViewBaseTest, PointerMovesAndPressesRecordTheLivePosition) {
  // The hook supplies the live position (17, 23). `pointer_position` is cleared before each event,
  // so each check shows the event itself wrote it.
  host.hooks.host_window_scroll_set = [](QorSurface*, QorPoint16* point) {
    *point = QorPoint16{17, 23};
    return 0;
  };
  struct Case {
    int32_t event;
    const char* call;
  } cases[] = {{QOR_EVENT_POINTER_MOVED, "view 1:hover"},
               {QOR_EVENT_PRESSED, "view 1:press"},
               {QOR_EVENT_PRESSED_2, "view 1:press"},
               {QOR_EVENT_SHIFT_PRESSED, "view 1:press"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    call_log.clear();
    window->pointer_position = QorPoint16{};
    int32_t event = c.event;
    view_handle_event(views[0], &event);
    EXPECT_EQ(call_log, (Log{c.call}));
    EXPECT_EQ(window->pointer_position.x, 17);
    EXPECT_EQ(window->pointer_position.y, 23);
  }
}

// A reschedule that succeeds only marks the view for layout, and the commit gives 0.
TEST_F(ViewBaseTest, CommitReschedulesAndClosesTheWindowWhenThatFails) {
  EXPECT_EQ(view_commit(views[0]), 0);
  EXPECT_EQ(call_log, (Log{"document:reschedule"}));
  EXPECT_EQ(views[0]->needs_layout, 1);

  call_log.clear();
  // A failed reschedule shows one notice dialog and then closes the window. The close saves the
  // project (renumber, OUT=, project data, resource output) and finishes the document; the result
  // is still 0 and layout is still flagged.
  results["document:reschedule"] = 1;
  views[0]->needs_layout = 0;
  EXPECT_EQ(view_commit(views[0]), 0);
  // the notice, then the window's close: the project is saved and the document finished
  EXPECT_EQ(call_log, (Log{"document:reschedule", "tasks:renumber", "document:write_output", "tasks:write_project_data",
                           "document:write_resource_output", "document:finish"}));
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "host_dialog_create"), 1);
  EXPECT_EQ(views[0]->needs_layout, 1);
}

TEST_F(ViewBaseTest, HelpOpensTheClassEntryOfCatalogueZq) {
  std::string asked;
  // The hook records the library, catalogue and entry it is asked for and finds nothing.
  host.hooks.host_catalog_entry_find = [&asked](QorFrameRecord*, int32_t, const char* library, const QorName32* c,
                                                const QorName32* e, QorHelpEntry** found) {
    asked = std::string(library) + "|" + std::string(c->text, c->length) + "|" + std::string(e->text, e->length);
    *found = nullptr;
    return 0;
  };
  host.hooks.host_catalog_entry_attach = [](QorFrameRecord*, QorHelpEntry*) { return 0; };
  auto* plain = prototype_of<ViewBase>(&registry_, RegistryWord::view_base);
  // The library name is blank-padded to eight characters. Attach is called once and help gives 1,
  // even though the lookup found nothing.
  EXPECT_EQ(view_help(plain), 1);
  EXPECT_EQ(asked, "QORHELP |ZQ|HGMAIN");
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "host_catalog_entry_attach"), 1);
}

}  // namespace
}  // namespace zq
