// Implements the menu bar model (see menu_bar.h).
#include "host/windows/model/menu_bar.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "host/data/json.h"
#include "host/windows/embedded_texts.h"

namespace qor::windows {
namespace {

using data::JsonValue;

// Parsing state for one bar: `fail` stores the message in the caller's `error` and returns false,
// so every check can end with `return fail(...)`, and `next_unnumbered` runs across the whole
// parse.
struct Reader {
  MenuBar& bar;
  std::string& error;

  bool fail(const std::string& what) {
    error = what;
    return false;
  }

  // A missing or non-number value reads as 0, which `add` takes as "no item number" or "no
  // command".
  int32_t number(const JsonValue* v) const {
    return v && v->is(JsonValue::Kind::number) ? static_cast<int32_t>(v->as_number()) : 0;
  }
  std::string text(const JsonValue* v) const {
    return v && v->is(JsonValue::Kind::string) ? v->as_string() : std::string();
  }

  // A missing "args" means no prompts. Each entry needs kind "text" or "integer", so
  // {"kind":"integer","prompt":"Rows"} adds an integer prompt with an empty default.
  bool prompts(const JsonValue* args, MenuItem& item) {
    if (args == nullptr) return true;
    if (!args->is(JsonValue::Kind::array))
      return fail("\"args\" of item " + std::to_string(item.item) + " is not a list");
    for (const JsonValue& a : args->items()) {
      std::string kind = text(a.find("kind"));
      if (kind != "text" && kind != "integer")
        return fail("an argument of item " + std::to_string(item.item) + " has no kind text or integer");
      item.prompts.push_back(MenuPrompt{kind == "integer", text(a.find("prompt")), text(a.find("default"))});
    }
    return true;
  }

  // Reads the items of one menu level into `out` (0 for separators).
  bool level(const JsonValue& list, int32_t parent, std::vector<int32_t>& out) {
    if (!list.is(JsonValue::Kind::array)) return fail("\"items\" is not a list");
    for (const JsonValue& v : list.items()) {
      if (const JsonValue* s = v.find("separator"); s && s->as_bool()) {
        out.push_back(0);
        continue;
      }
      if (!add(v, parent, &out)) return false;
    }
    return true;
  }

  // The test below fails when both or neither of a nonzero command and "items" are present. A
  // submenu without a number takes keys -1, -2, … in the order met, while a command item must have
  // a number.
  bool add(const JsonValue& v, int32_t parent, std::vector<int32_t>* siblings) {
    MenuItem item;
    item.item = number(v.find("item"));
    item.label = text(v.find("label"));
    item.command = number(v.find("command"));
    item.accel = text(v.find("accel"));
    item.parent = parent;
    if (const JsonValue* c = v.find("check")) item.check = c->as_bool();
    const JsonValue* children = v.find("items");
    std::string where = "item " + std::to_string(item.item) + " (\"" + item.label + "\")";
    if ((children != nullptr) == (item.command != 0)) return fail(where + " needs either a command or sub-items");
    if (!prompts(v.find("args"), item)) return false;
    int32_t key = item.item;
    if (key == 0) {
      if (children == nullptr) return fail(where + " has no item number");
      key = next_unnumbered--;
    }
    if (bar.items.count(key)) return fail("item " + std::to_string(key) + " is defined twice");
    item.item = key;
    // The item is stored before its children are read, so a child reusing the parent's number is
    // caught as defined twice. The children are then set through the map entry, not through the
    // local copy.
    bar.items[key] = item;
    if (siblings) siblings->push_back(key);
    if (children) {
      std::vector<int32_t> kids;
      if (!level(*children, key, kids)) return false;
      bar.items[key].children = kids;
    }
    return true;
  }

  // One counter for the whole parse, so two unnumbered submenus never share a key.
  int32_t next_unnumbered = -1;  // submenus without a number get negative keys
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "<Control>q" and "Ctrl+Q" both become "ctrl+q".
std::string normal_accelerator(std::string_view key) {
  std::string k = lower(key);
  // 9 and 7 are the lengths of "<control>" and "<shift>".
  for (size_t p; (p = k.find("<control>")) != std::string::npos;) k.replace(p, 9, "ctrl+");
  for (size_t p; (p = k.find("<shift>")) != std::string::npos;) k.replace(p, 7, "shift+");
  return k;
}

}  // namespace

const MenuItem* MenuBar::find(int32_t item) const {
  auto it = items.find(item);
  return it == items.end() ? nullptr : &it->second;
}

// Linear scan in ascending item number, normalising both sides on each call, so with a repeated
// accelerator the lowest-numbered item wins. Items without an accelerator are skipped.
const MenuItem* MenuBar::by_accelerator(std::string_view key) const {
  std::string wanted = normal_accelerator(key);
  for (const auto& [number, item] : items)
    if (!item.accel.empty() && normal_accelerator(item.accel) == wanted) return &item;
  return nullptr;
}

// Menus come first with parent 0, then "popup_items" (defined but placed in no menu), then
// "popups". Popups go last because each entry must name an item already defined. `bar` is not
// cleared and stays partly filled on failure.
bool parse_menu_bar(std::string_view json, MenuBar& bar, std::string& error) {
  JsonValue doc;
  data::JsonParseError parse_error;
  if (!data::parse_json(json, doc, parse_error)) {
    error = "line " + std::to_string(parse_error.line) + ", column " + std::to_string(parse_error.column) + ": " +
            parse_error.what;
    return false;
  }
  Reader r{bar, error};
  bar.library = r.text(doc.find("library"));
  bar.entry = r.text(doc.find("entry"));
  const JsonValue* menus = doc.find("bar");
  if (menus == nullptr || !menus->is(JsonValue::Kind::array)) return r.fail("no \"bar\" list");
  for (const JsonValue& menu : menus->items()) {
    std::vector<int32_t> items;
    const JsonValue* list = menu.find("items");
    if (list == nullptr) return r.fail("menu \"" + r.text(menu.find("label")) + "\" has no items");
    if (!r.level(*list, 0, items)) return false;
    bar.menus.emplace_back(r.text(menu.find("label")), items);
  }
  if (const JsonValue* extra = doc.find("popup_items"))
    for (const JsonValue& v : extra->items())
      if (!r.add(v, 0, nullptr)) return false;
  if (const JsonValue* popups = doc.find("popups")) {
    for (const auto& [entry, list] : popups->members()) {
      std::vector<int32_t> numbers;
      for (const JsonValue& v : list.items()) {
        // "help" in a popup list is stored as 0.
        if (v.is(JsonValue::Kind::string) && v.as_string() == "help") {
          numbers.push_back(0);
          continue;
        }
        int32_t n = r.number(&v);
        const MenuItem* item = bar.find(n);
        // A non-number entry reads as 0 and fails here unless an item numbered 0 exists. A
        // submenu's number fails too, since its command is 0.
        if (item == nullptr || item->command == 0)
          return r.fail("popup " + entry + " lists " + std::to_string(n) + ", which is no command item");
        numbers.push_back(n);
      }
      bar.popups[entry] = numbers;
    }
  }
  return true;
}

// The static is built once on first call. If parsing throws, the exception reaches the caller and,
// by the language's rule, the next call tries again.
const MenuBar& project_menu_bar() {
  static const MenuBar bar = [] {
    MenuBar b;
    std::string error;
    if (!parse_menu_bar(menu_bar_json(), b, error))
      throw std::logic_error("the built-in menu bar is invalid: " + error);
    return b;
  }();
  return bar;
}

// Walks up the parent chain until 0 or an unknown number. An item inside a greyed submenu is
// therefore greyed even when its own entry is absent or false.
bool menu_item_greyed(const Frame& frame, const MenuBar& bar, int32_t item) {
  for (int32_t n = item; n != 0;) {
    auto g = frame.greyed.find(n);
    if (g != frame.greyed.end() && g->second) return true;
    const MenuItem* m = bar.find(n);
    n = m ? m->parent : 0;
  }
  return false;
}

// Empty texts are dropped. "42" and "-7" become integers, while " 42" (strtol skips leading
// spaces), "4x" and out-of-range values such as "99999999999" stay text only.
std::vector<CommandArgument> command_arguments(const std::vector<std::string>& texts) {
  std::vector<CommandArgument> out;
  for (const std::string& t : texts) {
    if (t.empty()) continue;
    CommandArgument a;
    a.text = t;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    bool whole = end != t.c_str() && *end == '\0' && errno == 0 && v >= INT32_MIN && v <= INT32_MAX &&
                 !std::isspace(static_cast<unsigned char>(t[0]));
    if (whole) {
      a.integer = true;
      a.value = static_cast<int32_t>(v);
    }
    out.push_back(a);
  }
  return out;
}

}  // namespace qor::windows
