// The line editor that edits the table's entry record as keys arrive, and key names.
#include "host/windows/model/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/windows/model/frame.h"

namespace qor::windows {
namespace {

struct EditCase {
  const char* before;
  int32_t caret;
  int32_t sel_start, sel_length;
  const char* key;
  const char* after;
  int32_t caret_after;
};

// Runs one key on an entry of 16 bytes holding `before` and checks the text and caret after it.
// An entry editing `buffer`, which holds `length` bytes and has room for `capacity`.
QorEntryRecord entry_over(char* buffer, int32_t capacity, int32_t length) {
  QorEntryRecord e{};
  e.buffer = buffer;
  e.capacity = capacity;
  e.length = length;
  return e;
}

void expect_edit(const EditCase& c, int32_t capacity = 16) {
  std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '\0');
  std::strcpy(buffer.data(), c.before);
  QorEntryRecord e{};
  e.buffer = buffer.data();
  e.capacity = capacity;
  e.length = static_cast<int32_t>(std::strlen(c.before));
  e.caret = c.caret;
  e.selection_start = c.sel_start;
  e.selection_length = c.sel_length;
  e.insert_mode = 1;
  KeyStroke key = *parse_key(c.key);
  std::string clipboard;
  edit_line(e, table_key(key)->action, key, key.character(), clipboard);
  EXPECT_EQ(std::string(buffer.data(), e.length), c.after) << c.before << " + " << c.key;
  EXPECT_EQ(e.caret, c.caret_after) << c.before << " + " << c.key;
  EXPECT_EQ(buffer[e.length], '\0') << c.before << " + " << c.key;
}

TEST(LineEditor, KeysEditTheBufferAndCaret) {
  const EditCase cases[] = {
      {"12", 2, 2, 0, "5", "125", 3},
      {"12", 0, 0, 0, "5", "512", 1},
      {"1234", 4, 0, 4, "9", "9", 1},  // typing replaces the selection
      {"1234", 2, 2, 0, "BackSpace", "134", 1},
      {"1234", 2, 2, 0, "Delete", "124", 2},
      {"1234", 0, 0, 0, "BackSpace", "1234", 0},
      {"1234", 2, 2, 0, "Home", "1234", 0},
      {"1234", 1, 1, 0, "End", "1234", 4},
      {"1234", 1, 1, 0, "Left", "1234", 0},
      {"1234", 4, 4, 0, "Right", "1234", 4},
      {"1234", 2, 2, 0, "Ctrl+U", "", 0},
      {"1234", 1, 1, 0, "Ctrl+K", "1", 1},
      {"ab cd", 5, 5, 0, "Ctrl+BackSpace", "ab ", 3},
  };
  for (const EditCase& c : cases) expect_edit(c);
}

TEST(LineEditor, OverwriteModeFullBufferAndClipboard) {
  char buffer[4] = {'a', 'b', 'c', 0};
  QorEntryRecord e = entry_over(buffer, 3, 3);
  e.caret = 1;
  std::string clipboard;
  KeyStroke insert = *parse_key("Insert");
  edit_line(e, 10, insert, "", clipboard);  // insert mode was off: now on
  EXPECT_EQ(e.insert_mode, 1);
  edit_line(e, 0, *parse_key("x"), "x", clipboard);  // full: nothing is inserted
  EXPECT_EQ(std::string(buffer, 3), "abc");
  edit_line(e, 10, insert, "", clipboard);
  edit_line(e, 0, *parse_key("x"), "x", clipboard);  // overwrite
  EXPECT_EQ(std::string(buffer, 3), "axc");
  edit_line(e, 11, *parse_key("Ctrl+A"), "", clipboard);
  edit_line(e, 16, *parse_key("Ctrl+X"), "", clipboard);
  EXPECT_EQ(clipboard, "axc");
  EXPECT_EQ(e.length, 0);
  edit_line(e, 15, *parse_key("Ctrl+V"), "", clipboard);
  EXPECT_EQ(std::string(buffer, e.length), "axc");
}

TEST(LineEditor, FieldsOutOfRangeAreClampedNotTrusted) {
  char buffer[8] = "abc";
  QorEntryRecord e = entry_over(buffer, 8, 500);
  e.caret = -7;
  e.selection_start = 90;
  e.selection_length = 90;
  e.insert_mode = 1;
  std::string clipboard;
  edit_line(e, 13, *parse_key("Delete"), "", clipboard);
  EXPECT_LE(e.length, 8);
  EXPECT_GE(e.caret, 0);
  EXPECT_LE(e.caret, e.length);
  QorEntryRecord none{};
  none.length = 4;
  edit_line(none, 0, *parse_key("a"), "a", clipboard);  // no buffer: nothing is written
  EXPECT_EQ(none.action, 0);
}

// Texts are UTF-8 and edited by character: a key never leaves part of one behind ("Ω" is two
// bytes, "€" three).
TEST(LineEditor, EditsWholeCharacters) {
  const EditCase cases[] = {
      {"Prüfung Ω", 11, 11, 0, "BackSpace", "Prüfung ", 9},
      {"Éclair", 0, 0, 0, "Delete", "clair", 0},
      {"aΩb", 3, 3, 0, "Left", "aΩb", 1},
      {"aΩb", 1, 1, 0, "Right", "aΩb", 3},
      {"a€b", 4, 4, 0, "Left", "a€b", 1},
      {"a€b", 4, 4, 0, "BackSpace", "ab", 1},
      {"a€b", 1, 1, 0, "Delete", "ab", 1},
      {"aΩb", 2, 2, 0, "Delete", "ab", 1},  // a caret inside Ω is at its start
      {"aΩb", 2, 2, 0, "BackSpace", "Ωb", 0},
      {"ab", 1, 1, 0, "é", "aéb", 3},
      {"Ωb", 0, 0, 0, "Shift+Right", "Ωb", 2},
  };
  for (const EditCase& c : cases) expect_edit(c);
  // Shift+Right selects a whole character; overwrite mode replaces a whole character.
  char buffer[8] = "Ωb";
  QorEntryRecord e = entry_over(buffer, 6, 3);
  std::string clipboard;
  edit_line(e, 11, *parse_key("Shift+Right"), "", clipboard);
  EXPECT_EQ(e.selection_start, 0);
  EXPECT_EQ(e.selection_length, 2);
  edit_line(e, 3, *parse_key("Left"), "", clipboard);
  edit_line(e, 0, *parse_key("€"), "€", clipboard);  // insert mode is off (0): € replaces Ω
  EXPECT_EQ(std::string(buffer, e.length), "€b");
  // A character the buffer has no room for is not typed, nor any part of it.
  edit_line(e, 10, *parse_key("Insert"), "", clipboard);
  edit_line(e, 0, *parse_key("x"), "x", clipboard);
  edit_line(e, 0, *parse_key("é"), "é", clipboard);  // 5 bytes + 2 > 6
  EXPECT_EQ(std::string(buffer, e.length), "€xb");
  EXPECT_EQ(buffer[e.length], '\0');
}

// A letter is a character with the combining marks written after it: the caret steps over the
// whole letter and never stands between a letter and its mark ("e\u0301" is e with an acute
// accent typed after it, "กิ" a Thai letter with a vowel above it, "कि" a Devanagari letter with
// a vowel sign); Delete takes the whole letter, BackSpace the last mark typed.
TEST(LineEditor, StepsOverCombiningMarksWithTheirLetter) {
  const EditCase cases[] = {
      {"e\u0301x", 0, 0, 0, "Right", "e\u0301x", 3},
      {"e\u0301x", 3, 3, 0, "Left", "e\u0301x", 0},
      {"e\u0301x", 0, 0, 0, "Delete", "x", 0},
      {"e\u0301x", 3, 3, 0, "BackSpace", "ex", 1},
      {"e\u0301x", 1, 1, 0, "Delete", "x", 0},  // a caret before the mark is at its letter's start
      {"e\u0301", 3, 3, 0, "\u0302", "e\u0301\u0302", 5},
      {"กิน", 0, 0, 0, "Right", "กิน", 6},
      {"กิน", 9, 9, 0, "Left", "กิน", 6},
      {"กิน", 6, 6, 0, "Left", "กิน", 0},
      {"कि", 0, 0, 0, "Shift+Right", "कि", 6},
      {"कि", 6, 6, 0, "BackSpace", "क", 3},
  };
  for (const EditCase& c : cases) expect_edit(c);
  // In overwrite mode a letter replaces the whole letter at the caret, and a mark typed after it
  // joins it instead of replacing the next one.
  char buffer[16] = "e\u0301xy";
  QorEntryRecord e = entry_over(buffer, 15, 5);
  std::string clipboard;
  edit_line(e, 0, *parse_key("a"), "a", clipboard);
  EXPECT_EQ(std::string(buffer, e.length), "axy");
  edit_line(e, 0, *parse_key("\u0308"), "\u0308", clipboard);
  EXPECT_EQ(std::string(buffer, e.length), "a\u0308xy");
  EXPECT_EQ(e.caret, 3);
}

// Names in scripts whose letters are several characters: a Devanagari conjunct ("क्ष", a
// consonant, a virama and a consonant) with its vowel sign, a flag of two regional indicators and
// a Hangul syllable written as jamo are each one letter to the caret, Delete and the selection;
// BackSpace takes back the last character typed, but a flag whole.
TEST(LineEditor, StepsOverConjunctsFlagsAndJamoAsOneLetter) {
  const EditCase cases[] = {
      {"क्षेत्र", 0, 0, 0, "Right", "क्षेत्र", 12},
      {"क्षेत्र", 21, 21, 0, "Left", "क्षेत्र", 12},
      {"क्षेत्र", 0, 0, 0, "Delete", "त्र", 0},
      {"क्षेत्र", 6, 6, 0, "Delete", "त्र", 0},  // a caret inside the conjunct is at its start
      {"क्षेत्र", 21, 21, 0, "BackSpace", "क्षेत्", 18},
      {"क्षेत्र", 0, 0, 0, "Shift+Right", "क्षेत्र", 12},
      {"🇩🇪🇫🇷", 0, 0, 0, "Right", "🇩🇪🇫🇷", 8},
      {"🇩🇪🇫🇷", 16, 16, 0, "BackSpace", "🇩🇪", 8},
      {"🇩🇪🇫🇷", 8, 8, 0, "Delete", "🇩🇪", 8},
      {"\u1112\u1161\u11ABx", 0, 0, 0, "Right", "\u1112\u1161\u11ABx", 9},
      {"\u1112\u1161\u11ABx", 9, 9, 0, "BackSpace", "\u1112\u1161x", 6},
  };
  for (const EditCase& c : cases) expect_edit(c, 32);
  // In overwrite mode the consonant typed after a virama joins the conjunct being typed instead
  // of replacing the next letter.
  char buffer[32] = "abcd";
  QorEntryRecord e = entry_over(buffer, 31, 4);
  std::string clipboard;
  for (const char* c : {"क", "्", "ष"}) edit_line(e, 0, *parse_key(c), c, clipboard);
  EXPECT_EQ(std::string(buffer, e.length), "क्षbcd");
  EXPECT_EQ(e.caret, 9);
}

// Typed text becomes one key per character, any character a key of its own.
TEST(Keys, TypedTextIsOneCharacterKeyPerCharacter) {
  std::vector<KeyStroke> keys = typed_keys("Ü é€");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].name, "Ü");
  EXPECT_EQ(keys[1].name, "space");
  EXPECT_EQ(keys[2].name, "é");
  EXPECT_EQ(keys[3].name, "€");
  for (const KeyStroke& k : keys) {
    EXPECT_TRUE(k.is_character()) << k.name;
    EXPECT_EQ(table_key(k)->action, 0) << k.name;
  }
  EXPECT_EQ(keys[1].character(), " ");
  EXPECT_EQ(parse_key("Ω")->name, "Ω");
  EXPECT_FALSE(parse_key("ΩΩ"));
  EXPECT_FALSE(parse_key("Ctrl+Ω"));
}

struct KeyCase {
  const char* name;
  int32_t event;
  int32_t action;
};

TEST(Keys, TableKeysSendTheirEventsAndActions) {
  const KeyCase cases[] = {
      {"a", QOR_EVENT_KEY, 0},
      {"Return", QOR_EVENT_RETURN_KEY, 19},
      {"KP_Enter", QOR_EVENT_KEYPAD_ENTER, 5},
      {"Up", QOR_EVENT_KEY, 1},
      {"Shift+Tab", QOR_EVENT_KEY, 7},
      {"Shift+Left", QOR_EVENT_KEY, 11},
      {"Ctrl+Home", QOR_EVENT_KEY, 26},
      {"Ctrl+Page_Down", QOR_EVENT_KEY, 22},
      {"F2", QOR_EVENT_KEY, 28},
      {"Ctrl+Return", QOR_EVENT_KEY, 29},
      {"Ctrl+BackSpace", QOR_EVENT_KEY, 18},
      {"Shift+End", QOR_EVENT_KEY, 25},
      {"Escape", QOR_EVENT_KEY, 30},
  };
  for (const KeyCase& c : cases) {
    std::optional<KeyStroke> key = parse_key(c.name);
    ASSERT_TRUE(key) << c.name;
    std::optional<TableKey> t = table_key(*key);
    ASSERT_TRUE(t) << c.name;
    EXPECT_EQ(t->event, c.event) << c.name;
    EXPECT_EQ(t->action, c.action) << c.name;
  }
  EXPECT_FALSE(table_key(*parse_key("F10")));
  EXPECT_FALSE(parse_key("Hyper+Q"));
  EXPECT_TRUE(is_help_key(*parse_key("F1")));
  EXPECT_TRUE(is_help_key(*parse_key("Shift+F10")));
}

}  // namespace
}  // namespace qor::windows
