// Implements the event script reader (see event_script.h).
#include "host/windows/headless/event_script.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "host/data/json.h"

namespace qor::windows {
namespace {

using data::JsonValue;
using Kind = JsonValue::Kind;

// Thrown by the readers below and caught once per line in parse_event_script, which puts the line
// number in front of the text.
struct EntryError {
  std::string what;
};

// Rejects a missing value, a non-number and a fraction alike; the range is inclusive. For "rows",
// 2.5 fails as no whole number and 1001 fails as outside 3..1000; every range used here fits
// int32, so the cast cannot overflow.
int32_t integer(const JsonValue* v, const char* what, int32_t low, int32_t high) {
  if (v == nullptr || !v->is(Kind::number) || std::floor(v->as_number()) != v->as_number())
    throw EntryError{std::string(what) + " must be a whole number"};
  double n = v->as_number();
  if (n < low || n > high)
    throw EntryError{std::string(what) + " must lie in " + std::to_string(low) + ".." + std::to_string(high)};
  return static_cast<int32_t>(n);
}

std::string text(const JsonValue* v, const char* what) {
  if (v == nullptr || !v->is(Kind::string)) throw EntryError{std::string(what) + " must be a text"};
  return v->as_string();
}

// A missing or non-boolean value counts as false and is never an error.
bool flag(const JsonValue* v) { return v != nullptr && v->is(Kind::boolean) && v->as_bool(); }

// Exactly two items, each a whole number in the device range.
PxPoint point(const JsonValue* v) {
  if (v == nullptr || !v->is(Kind::array) || v->items().size() != 2) throw EntryError{"\"at\" must be [x, y]"};
  return PxPoint{integer(&v->items()[0], "x", kDeviceMin, kDeviceMax),
                 integer(&v->items()[1], "y", kDeviceMin, kDeviceMax)};
}

// The value under the kind's own key is the pane's name. Without "button" the entry keeps the
// button it was made with; only 1 or 2 is accepted.
void read_pointer(const JsonValue& v, const std::string& kind, ScriptEntry& e) {
  e.kind = EntryKind::pointer;
  e.name = kind;
  e.pane = text(v.find(kind), ("\"" + kind + "\"").c_str());
  e.at = point(v.find("at"));
  if (const JsonValue* b = v.find("button")) e.button = integer(b, "\"button\"", 1, 2);
  e.shift = flag(v.find("shift"));
}

// Callers pass only a value they found, so v is not null here. Whole numbers become decimal text:
// 3.0 gives "3". The 2e9 bound keeps the cast to int64 exact.
std::vector<std::string> arguments(const JsonValue* v) {
  if (!v->is(Kind::array)) throw EntryError{"\"args\" must be a list"};
  std::vector<std::string> out;
  for (const JsonValue& a : v->items()) {
    if (a.is(Kind::string)) {
      out.push_back(a.as_string());
    } else if (a.is(Kind::number) && std::floor(a.as_number()) == a.as_number() && std::fabs(a.as_number()) < 2e9) {
      out.push_back(std::to_string(static_cast<int64_t>(a.as_number())));
    } else {
      throw EntryError{"each argument must be a text or a whole number"};
    }
  }
  return out;
}

// The stored family is the one pinned_family returns, not the text as written. A missing size
// leaves the FontSpec's own size.
FontSpec font(const JsonValue& v) {
  FontSpec f;
  std::optional<std::string> family = FontStack::pinned_family(text(v.find("family"), "\"family\""));
  if (!family) throw EntryError{"\"family\" must be DejaVu Sans, DejaVu Sans Mono or DejaVu Serif"};
  f.family = *family;
  if (const JsonValue* s = v.find("size")) f.size = integer(s, "\"size\"", 1, 200);
  if (flag(v.find("bold"))) f.weight = 700;
  if (flag(v.find("italic"))) f.slant = 1;
  return f;
}

// Reads one entry; throws EntryError.
ScriptEntry read_entry(const JsonValue& v) {
  // The order of the checks decides an object with several keys: pointer kinds first, then "type",
  // so {"type": "x", "item": 3} is a type entry with item 3, not a menu item.
  if (!v.is(Kind::object)) throw EntryError{"an entry must be a JSON object"};
  ScriptEntry e;
  for (const char* kind : {"press", "move", "release", "click", "double_click", "context_click"})
    if (v.find(kind)) {
      read_pointer(v, kind, e);
      // Pointer entries return here, so any "args" they carry is never read.
      return e;
    }
  if (const JsonValue* t = v.find("type")) {
    e.kind = EntryKind::type;
    e.text = text(t, "\"type\"");
    if (const JsonValue* i = v.find("item")) e.number = integer(i, "\"item\"", 1, 100000);
    e.replace = flag(v.find("replace"));
  } else if (const JsonValue* k = v.find("key")) {
    e.kind = EntryKind::key;
    e.name = text(k, "\"key\"");
    e.key = parse_key(e.name);
    if (!e.key) throw EntryError{"no key is called \"" + e.name + "\""};
  } else if (const JsonValue* f = v.find("fire")) {
    e.kind = EntryKind::fire;
    // A number names the item; any other value must be a text and is kept as the name.
    if (f->is(Kind::number))
      e.number = integer(f, "\"fire\"", 1, 100000);
    else
      e.name = text(f, "\"fire\"");
  } else if (const JsonValue* c = v.find("choose_list")) {
    e.kind = EntryKind::choose_list;
    if (!c->is(Kind::array) || c->items().size() != 2) throw EntryError{"\"choose_list\" must be [item, position]"};
    e.number = integer(&c->items()[0], "the list item", 1, 100000);
    e.position = integer(&c->items()[1], "the list position", 1, 100000);
  } else if (const JsonValue* a = v.find("answer")) {
    e.kind = EntryKind::answer;
    e.name = text(a, "\"answer\"");
    if (e.name != "yes" && e.name != "no" && e.name != "ok" && e.name != "cancel")
      throw EntryError{"\"answer\" must be yes, no, ok or cancel"};
  } else if (const JsonValue* ch = v.find("choose")) {
    e.kind = EntryKind::choose;
    // Unlike the other item numbers here, 0 is accepted.
    if (ch->is(Kind::number))
      e.number = integer(ch, "\"choose\"", 0, 100000);
    else
      e.text = text(ch, "\"choose\"");
  } else if (const JsonValue* r = v.find("reply")) {
    e.kind = EntryKind::reply;
    if (r->is(Kind::null))
      e.is_null = true;
    else
      e.text = text(r, "\"reply\"");
  } else if (const JsonValue* fo = v.find("font")) {
    e.kind = EntryKind::font;
    if (fo->is(Kind::null))
      e.is_null = true;
    else
      e.font = font(*fo);
  } else if (const JsonValue* rs = v.find("resize")) {
    e.kind = EntryKind::resize;
    e.rows = integer(rs->find("rows"), "\"rows\"", 3, 1000);
    e.columns = integer(rs->find("columns"), "\"columns\"", 10, 1000);
  } else if (v.find("close")) {
    e.kind = EntryKind::close;
  } else if (v.find("notice")) {
    e.kind = EntryKind::notice;
  } else if (const JsonValue* s = v.find("scroll")) {
    e.kind = EntryKind::scroll;
    e.name = text(s, "\"scroll\"");
    if (e.name != "rows" && e.name != "chart" && e.name != "table")
      throw EntryError{"\"scroll\" must be rows, chart or table"};
    // "to" wins over "action"; without "to", "action" is required.
    if (const JsonValue* to = v.find("to"))
      e.position = integer(to, "\"to\"", -1000000, 1000000);
    else
      e.action = integer(v.find("action"), "\"action\"", 1, 6);
  } else if (const JsonValue* sn = v.find("snapshot")) {
    e.kind = EntryKind::snapshot;
    e.name = text(sn, "\"snapshot\"");
    e.text = text(v.find("png"), "\"png\"");
  } else if (const JsonValue* d = v.find("dump")) {
    e.kind = EntryKind::dump;
    e.text = text(d, "\"dump\"");
  } else if (const JsonValue* p = v.find("print_to")) {
    e.kind = EntryKind::print_to;
    e.print.path = text(p, "\"print_to\"");
    if (const JsonValue* paper = v.find("paper")) e.print.paper = text(paper, "\"paper\"");
    // Checked whether or not "paper" was given, so the value the entry already holds must be a
    // known paper too.
    if (!known_paper(e.print.paper)) throw EntryError{"\"paper\" must be a4, a3, letter or legal"};
    if (const JsonValue* o = v.find("orientation")) {
      std::string orientation = text(o, "\"orientation\"");
      if (orientation != "portrait" && orientation != "landscape")
        throw EntryError{"\"orientation\" must be portrait or landscape"};
      e.print.landscape = orientation == "landscape";
    }
  } else if (const JsonValue* pr = v.find("print")) {
    // The kind is set only after the value is found to be "cancel".
    if (text(pr, "\"print\"") != "cancel") throw EntryError{"\"print\" must be \"cancel\""};
    e.kind = EntryKind::print_cancel;
  } else if (const JsonValue* i = v.find("item")) {
    e.kind = EntryKind::menu_item;
    e.number = integer(i, "\"item\"", 1, 1000000);
  } else if (const JsonValue* cm = v.find("command")) {
    e.kind = EntryKind::command;
    e.number = integer(cm, "\"command\"", 1, 1000000);
  } else {
    throw EntryError{"no known kind of entry"};
  }
  // Any entry kind other than a pointer may carry "args".
  if (const JsonValue* a = v.find("args")) e.args = arguments(a);
  return e;
}

// Any one of the three keys makes the object a header; parse_event_script asks only for the first
// non-blank line.
bool is_header(const JsonValue& v) {
  return v.is(Kind::object) && (v.find("display") || v.find("transcript") || v.find("strict"));
}

void read_header(const JsonValue& v, EventScript& script) {
  if (const JsonValue* d = v.find("display")) {
    script.display_rows = integer(d->find("rows"), "display \"rows\"", 3, 1000);
    script.display_columns = integer(d->find("columns"), "display \"columns\"", 10, 1000);
  }
  if (const JsonValue* t = v.find("transcript")) script.transcript = text(t, "\"transcript\"");
  // A header without "strict" sets it to false.
  script.strict = flag(v.find("strict"));
}

}  // namespace

std::string ScriptEntry::describe() const {
  std::string where = "line " + std::to_string(line) + ": ";
  switch (kind) {
    case EntryKind::pointer:
      return where + name + " " + pane + " (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")" +
             (button == 2 ? " button 2" : "") + (shift ? " shift" : "");
    case EntryKind::menu_item: return where + "item " + std::to_string(number);
    case EntryKind::command: return where + "command " + std::to_string(number);
    case EntryKind::key: return where + "key " + name;
    case EntryKind::type: return where + "type \"" + text + "\"";
    case EntryKind::fire: {
      std::string target = where + "fire ";  // appended: GCC 12 at -O3 warns falsely about "i" + a temporary
      if (name.empty()) {
        target += 'i';
        target += std::to_string(number);
      } else {
        target += "\"" + name + "\"";
      }
      return target;
    }
    case EntryKind::choose_list:
      return where + "choose_list i" + std::to_string(number) + " position " + std::to_string(position);
    case EntryKind::answer: return where + "answer " + name;
    // An empty text is shown as the number, as for a choose by number.
    case EntryKind::choose: return where + "choose " + (text.empty() ? std::to_string(number) : "\"" + text + "\"");
    case EntryKind::reply: return where + "reply " + (is_null ? "null" : "\"" + text + "\"");
    case EntryKind::font: return where + "font " + (is_null ? "null" : font.name());
    case EntryKind::resize: return where + "resize " + std::to_string(rows) + "x" + std::to_string(columns);
    case EntryKind::close: return where + "close";
    case EntryKind::notice: return where + "notice";
    case EntryKind::scroll: return where + "scroll " + name;
    case EntryKind::snapshot: return where + "snapshot " + name;
    case EntryKind::dump: return where + "dump";
    case EntryKind::print_to: return where + "print_to " + print.path;
    case EntryKind::print_cancel: return where + "print cancel";
  }
  return where;
}

// One JSON value per line. Blank lines are skipped but still counted, so the numbers in errors
// match the file. Reading stops at the first error; the entries read before it stay in script.
bool parse_event_script(std::string_view text, EventScript& script, std::string& error) {
  std::istringstream in{std::string(text)};
  std::string line;
  int32_t number = 0;
  bool first = true;
  while (std::getline(in, line)) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    JsonValue v;
    data::JsonParseError parse_error;
    if (!data::parse_json(line, v, parse_error)) {
      error =
          "line " + std::to_string(number) + ", column " + std::to_string(parse_error.column) + ": " + parse_error.what;
      return false;
    }
    try {
      // A header is looked for only on the first non-blank line.
      if (first && is_header(v)) {
        read_header(v, script);
      } else {
        ScriptEntry e = read_entry(v);
        e.line = number;
        script.entries.push_back(std::move(e));
      }
    } catch (const EntryError& e) {
      error = "line " + std::to_string(number) + ": " + e.what;
      return false;
    }
    // Cleared after any non-blank line, so a header later in the file goes to read_entry and fails
    // as no known kind of entry.
    first = false;
  }
  return true;
}

bool load_event_script(const std::string& path, EventScript& script, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "the event script " + path + " cannot be read";
    return false;
  }
  std::ostringstream text;
  // The whole file is read at once and parsed as one text.
  text << in.rdbuf();
  if (!parse_event_script(text.str(), script, error)) {
    error = "the event script " + path + ", " + error;
    return false;
  }
  return true;
}

}  // namespace qor::windows
