// Implements key names and the table's key actions (see keys.h).
#include "host/windows/model/keys.h"

#include <cctype>
#include <map>

#include "qor/window_events.h"

#include "host/windows/model/frame.h"

namespace qor::windows {
namespace {

// Lower-cases byte by byte; the cast to unsigned char keeps bytes above 127 valid arguments for
// std::tolower.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Maps other spellings, already lower-cased, onto the names known_name accepts: "PageUp" becomes
// "pageup", then "page_up".
const std::map<std::string, std::string>& aliases() {
  static const std::map<std::string, std::string> names = {
      {"enter", "return"},     {"pageup", "page_up"},       {"prior", "page_up"},    {"pagedown", "page_down"},
      {"next", "page_down"},   {"del", "delete"},           {"esc", "escape"},       {"ins", "insert"},
      {"iso_left_tab", "tab"}, {"back_space", "backspace"}, {"kpenter", "kp_enter"}, {" ", "space"}};
  return names;
}

// Only these multi-character names are keys; any other name makes parse_key give nullopt.
bool known_name(const std::string& name) {
  static const char* const names[] = {"return", "kp_enter", "tab",    "up",     "down",      "left",    "right",
                                      "home",   "end",      "insert", "delete", "backspace", "page_up", "page_down",
                                      "escape", "f1",       "f2",     "f10",    "menu",      "space"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

}  // namespace

std::optional<KeyStroke> parse_key(std::string_view text) {
  KeyStroke key;
  std::string rest(text);
  // Strips Ctrl+ and Shift+ prefixes in any order and case, repeatedly. The size check keeps a
  // prefix that has nothing after it, so "ctrl+" (5 bytes) stays whole and then fails as an
  // unknown name.
  for (;;) {
    std::string l = lower(rest);
    if (l.rfind("ctrl+", 0) == 0 && rest.size() > 5) {
      key.ctrl = true;
      rest = rest.substr(5);
    } else if (l.rfind("shift+", 0) == 0 && rest.size() > 6) {
      key.shift = true;
      rest = rest.substr(6);
    } else {
      break;
    }
  }
  if (rest.size() > 1 && utf8_single_character(rest) && !key.ctrl) {
    // a character outside ASCII names itself (Ctrl with one is no key of the table)
    key.name = rest;
    return key;
  }
  // An upper-case letter sets Shift, and with Ctrl the letter is stored lower-cased: "Ctrl+A"
  // gives ctrl, shift and name "a", which table_key turns into select-all.
  if (rest.size() == 1) {
    unsigned char c = static_cast<unsigned char>(rest[0]);
    if (!std::isprint(c)) return std::nullopt;
    if (std::isupper(c)) key.shift = true;
    key.name = key.ctrl ? std::string(1, static_cast<char>(std::tolower(c))) : rest;
    if (key.name == " ") key.name = "space";
    return key;
  }
  // "Esc" becomes "esc", then "escape" through the aliases.
  std::string name = lower(rest);
  if (auto a = aliases().find(name); a != aliases().end()) name = a->second;
  if (!known_name(name)) return std::nullopt;
  key.name = name;
  return key;
}

// Each character becomes one key without modifiers, so typed upper-case text never sets Shift.
std::vector<KeyStroke> typed_keys(std::string_view text) {
  std::vector<KeyStroke> keys;
  for (std::string& c : utf8_characters(text)) {
    KeyStroke key;
    key.name = c == " " ? "space" : std::move(c);
    keys.push_back(std::move(key));
  }
  return keys;
}

// Only Return without Ctrl and keypad Enter send their own events; every other key sends
// QOR_EVENT_KEY with its action.
std::optional<TableKey> table_key(const KeyStroke& k) {
  if (k.is_character()) return TableKey{QOR_EVENT_KEY, QOR_ACTION_CHARACTER};
  const std::string& n = k.name;
  auto key = [](int32_t action) { return TableKey{QOR_EVENT_KEY, action}; };
  if (n == "return") return k.ctrl ? key(QOR_ACTION_CTRL_RETURN) : TableKey{QOR_EVENT_RETURN_KEY, QOR_ACTION_RETURN};
  if (n == "kp_enter") return TableKey{QOR_EVENT_KEYPAD_ENTER, QOR_ACTION_KEYPAD_ENTER};
  if (n == "up") return key(QOR_ACTION_UP);
  if (n == "down") return key(QOR_ACTION_DOWN);
  // Shift+Left and Shift+Right share one action; edit_line reads the key's name for the direction.
  if (n == "left") return key(k.shift ? QOR_ACTION_SELECT : QOR_ACTION_LEFT);
  if (n == "right") return key(k.shift ? QOR_ACTION_SELECT : QOR_ACTION_RIGHT);
  if (n == "tab") return key(k.shift ? QOR_ACTION_BACK_TAB : QOR_ACTION_TAB);
  // Ctrl is tested before Shift, so Ctrl+Shift+Home gives QOR_ACTION_CTRL_HOME.
  if (n == "home") return key(k.ctrl ? QOR_ACTION_CTRL_HOME : k.shift ? QOR_ACTION_SELECT_TO_START : QOR_ACTION_HOME);
  if (n == "end") return key(k.ctrl ? QOR_ACTION_CTRL_END : k.shift ? QOR_ACTION_SELECT_TO_END : QOR_ACTION_END);
  if (n == "insert") return key(QOR_ACTION_INSERT);
  if (n == "backspace") return key(k.ctrl ? QOR_ACTION_DELETE_WORD : QOR_ACTION_BACKSPACE);
  if (n == "delete") return key(QOR_ACTION_DELETE);
  if (n == "page_up") return key(k.ctrl ? QOR_ACTION_CTRL_PAGE_UP : QOR_ACTION_PAGE_UP);
  if (n == "page_down") return key(k.ctrl ? QOR_ACTION_CTRL_PAGE_DOWN : QOR_ACTION_PAGE_DOWN);
  if (n == "f2") return key(QOR_ACTION_F2);
  if (n == "escape") return key(QOR_ACTION_ESCAPE);
  // Ctrl+A and Ctrl+C share QOR_ACTION_SELECT; edit_line tells select-all from copy by the name.
  if (k.ctrl && (n == "a" || n == "c")) return key(QOR_ACTION_SELECT);
  if (k.ctrl && n == "u") return key(QOR_ACTION_CLEAR);
  if (k.ctrl && n == "v") return key(QOR_ACTION_PASTE);
  if (k.ctrl && n == "x") return key(QOR_ACTION_CUT);
  if (k.ctrl && n == "k") return key(QOR_ACTION_DELETE_TO_END);
  return std::nullopt;
}

// Modifiers are not checked for F1 or Menu, so Ctrl+F1 also asks for help; only F10 needs Shift.
bool is_help_key(const KeyStroke& k) { return k.name == "f1" || k.name == "menu" || (k.shift && k.name == "f10"); }

}  // namespace qor::windows
