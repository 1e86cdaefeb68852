// The built-in menu bar and the model's menu states.
#include "host/windows/model/menu_bar.h"

#include <gtest/gtest.h>

namespace qor::windows {
namespace {

TEST(MenuBar, BuiltInBarNamesItsFrameAndKeepsItsInvariants) {
  const MenuBar& bar = project_menu_bar();
  EXPECT_EQ(bar.library, "QX");
  EXPECT_EQ(bar.entry, "ZQWINDOW");
  std::vector<std::string> menus;
  for (const auto& [label, items] : bar.menus) menus.push_back(label);
  EXPECT_EQ(menus, (std::vector<std::string>{"File", "Edit", "View", "Baseline", "Scale", "Help"}));
  for (const auto& [number, item] : bar.items) {
    // Exactly one of the two must hold: the item sends a nonzero command or it holds sub-items,
    // never both and never neither.
    EXPECT_NE(item.command != 0, !item.children.empty()) << number;
    for (int32_t child : item.children) {
      // Zero entries in a child list are not looked up; every other child must point back to this
      // item as its parent.
      if (child != 0) {
        EXPECT_EQ(bar.find(child)->parent, number);
      }
    }
  }
  // Every nonzero item listed in a popup, keyed by entry name, must send a command.
  for (const auto& [entry, items] : bar.popups) {
    for (int32_t n : items) {
      if (n != 0) {
        EXPECT_NE(bar.find(n)->command, 0) << entry;
      }
    }
  }
}

// prompts is the number of prompts the item carries; check says whether it is a check item.
struct ItemCase {
  int32_t item;
  int32_t command;
  bool check;
  size_t prompts;
};

TEST(MenuBar, ItemsSendTheirCommands) {
  const ItemCase cases[] = {
      {2801, 3045, false, 0}, {2802, 7052, false, 3}, {2807, 3029, false, 0}, {2718, 7046, true, 0},
      {1901, 7116, true, 0},  {1964, 7006, true, 1},  {1919, 7028, true, 0},  {1972, 7074, true, 2},
      {2773, 7042, true, 0},  {2829, 7124, false, 0}, {2831, 7134, false, 0}, {2826, 1002, false, 0},
  };
  const MenuBar& bar = project_menu_bar();
  for (const ItemCase& c : cases) {
    const MenuItem* m = bar.find(c.item);
    ASSERT_NE(m, nullptr) << c.item;
    EXPECT_EQ(m->command, c.command) << c.item;
    EXPECT_EQ(m->check, c.check) << c.item;
    EXPECT_EQ(m->prompts.size(), c.prompts) << c.item;
  }
  EXPECT_EQ(bar.by_accelerator("Ctrl+Q")->item, 2807);
  // Lowercase "ctrl+p" still finds item 2801, while an accelerator bound to no item gives nullptr.
  EXPECT_EQ(bar.by_accelerator("ctrl+p")->item, 2801);
  EXPECT_EQ(bar.by_accelerator("ctrl+z"), nullptr);
  // A popup's item list may hold 0 entries, here at its end.
  EXPECT_EQ(bar.popups.at("HGAVIEW"), (std::vector<int32_t>{2829, 2830, 0}));
}

TEST(MenuBar, AGreyedSubmenuGreysWhatItHolds) {
  Frame frame;
  const MenuBar& bar = project_menu_bar();
  frame.greyed[2791] = true;  // Replace baseline >
  EXPECT_TRUE(menu_item_greyed(frame, bar, 2792));
  EXPECT_TRUE(menu_item_greyed(frame, bar, 2791));
  EXPECT_FALSE(menu_item_greyed(frame, bar, 2762));
  // Setting the flag to false, rather than erasing it, ungreys the items the submenu holds.
  frame.greyed[2791] = false;
  EXPECT_FALSE(menu_item_greyed(frame, bar, 2792));
}

TEST(MenuBar, BadBarsAreRefusedWithTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"bar": [{"label": "F", "items": [{"item": 1, "label": "a", "command": 5}, {"item": 1, "label": "b", "command": 6}]}]})",
       "item 1 is defined twice"},
      {R"({"bar": [{"label": "F", "items": [{"item": 1, "label": "a"}]}]})", "needs either a command or sub-items"},
      {R"({"bar": [], "popups": {"X": [99]}})", "lists 99"},
      {R"({"bar": )", "line 1"},
  };
  for (const auto& [json, reason] : cases) {
    MenuBar bar;
    std::string error;
    EXPECT_FALSE(parse_menu_bar(json, bar, error)) << json;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

TEST(MenuBar, ArgumentsThatReadAsIntegersGoAsIntegers) {
  // The empty string yields no argument, so 6 inputs give 5. " 7" with its leading blank stays
  // text, and 99999999999 is too large to be read as an integer.
  std::vector<CommandArgument> args = command_arguments({"4", "", "s", " 7", "-12", "99999999999"});
  ASSERT_EQ(args.size(), 5u);
  EXPECT_TRUE(args[0].integer);
  EXPECT_EQ(args[0].value, 4);
  EXPECT_FALSE(args[1].integer);
  EXPECT_EQ(args[1].text, "s");
  EXPECT_FALSE(args[2].integer);
  EXPECT_TRUE(args[3].integer);
  EXPECT_EQ(args[3].value, -12);
  EXPECT_FALSE(args[4].integer);
}

}  // namespace
}  // namespace qor::windows
