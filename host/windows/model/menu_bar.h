// The project window's menu bar and context popups, read from the JSON data file
// menus/zqwindow.json that is built into the host.
//
// Invariants (checked when the bar is read): item numbers are unique; a popup lists defined
// items or "help"; an item has a command or sub-items, never both. The module names items
// only by number; commands are what the items send.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/windows/model/frame.h"

namespace qor::windows {

// An argument prompt of a menu item: one entry, OK or Cancel.
struct MenuPrompt {
  bool integer = false;
  std::string prompt;
  std::string default_text;
};

struct MenuItem {
  int32_t item = 0;  // 0 for a submenu without a number
  std::string label;
  int32_t command = 0;  // 0 for a submenu
  bool check = false;
  std::string accel;  // "<Control>q"
  std::vector<MenuPrompt> prompts;
  int32_t parent = 0;             // number of the submenu holding it, 0 at the top of a menu
  std::vector<int32_t> children;  // sub-items by number (0 = separator)
};

struct MenuBar {
  std::string library;
  std::string entry;
  // The menus of the bar: label and item numbers (0 = separator).
  std::vector<std::pair<std::string, std::vector<int32_t>>> menus;
  std::map<int32_t, MenuItem> items;
  // Context popups by help entry: item numbers, 0 standing for "help".
  std::map<std::string, std::vector<int32_t>> popups;

  const MenuItem* find(int32_t item) const;
  // The command item whose accelerator is `key` ("Ctrl+Q" or "<Control>q", any case).
  const MenuItem* by_accelerator(std::string_view key) const;
};

// Reads a bar; false with `error` naming what is wrong and where.
bool parse_menu_bar(std::string_view json, MenuBar& bar, std::string& error);

// The bar built into the host, read once.
const MenuBar& project_menu_bar();

// True when the frame greys `item` or any submenu above it.
bool menu_item_greyed(const Frame& frame, const MenuBar& bar, int32_t item);

// The arguments that `texts` give: an integer text goes as an integer, an empty text as none.
std::vector<CommandArgument> command_arguments(const std::vector<std::string>& texts);

}  // namespace qor::windows
