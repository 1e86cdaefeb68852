// Implements the letter steps through UTF-8 text (see text_clusters.h).
//
// A letter boundary lies between two characters unless a rule of the extended grapheme cluster
// segmentation joins them; each rule below names what it joins. The character properties come
// from GLib (general category, combining class) and from the short tables here, which hold the
// characters whose segmentation class the general category does not give.
#include "host/windows/model/text_clusters.h"

#include <glib.h>

#include <string>

#include "host/windows/model/utf8_text.h"

namespace qor::windows {
namespace {

constexpr gunichar kCarriageReturn = 0x0D;
constexpr gunichar kLineFeed = 0x0A;
constexpr gunichar kZeroWidthNonJoiner = 0x200C;
constexpr gunichar kZeroWidthJoiner = 0x200D;

struct Range {
  gunichar first, last;
};

template <size_t N>
bool in(const Range (&ranges)[N], gunichar c) {
  for (const Range& r : ranges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

// Characters that extend the letter before them although they are not marks: the halfwidth
// sound marks, emoji skin tones and the tags of subdivision flags.
constexpr Range kExtendingNonMarks[] = {
    {kZeroWidthNonJoiner, kZeroWidthNonJoiner}, {0xFF9E, 0xFF9F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}};
// Letters written as vowel signs after their consonant (Thai SARA AM, Lao AM).
constexpr Range kSpacingLetters[] = {{0x0E33, 0x0E33}, {0x0EB3, 0x0EB3}};
// Spacing marks of Myanmar, Tai Tham, Tai Viet and Ahom that start a letter of their own.
constexpr Range kMarksStartingLetters[] = {{0x102B, 0x102C},  {0x1038, 0x1038}, {0x1062, 0x1064}, {0x1067, 0x106D},
                                           {0x1083, 0x1083},  {0x1087, 0x108C}, {0x108F, 0x108F}, {0x109A, 0x109C},
                                           {0x1A61, 0x1A61},  {0x1A63, 0x1A64}, {0xAA7B, 0xAA7B}, {0xAA7D, 0xAA7D},
                                           {0x11720, 0x11721}};
// Characters written before the letter they belong to (Arabic number signs, repha forms).
constexpr Range kPrepended[] = {{0x0600, 0x0605},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
                                {0x08E2, 0x08E2},   {0x0D4E, 0x0D4E},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
                                {0x111C2, 0x111C3}, {0x1193F, 0x1193F}, {0x11941, 0x11941}, {0x11A3A, 0x11A3A},
                                {0x11A84, 0x11A89}, {0x11D46, 0x11D46}, {0x11F02, 0x11F02}};
// The viramas that join the consonants around them into a conjunct, and those consonants, in
// Devanagari, Bengali, Gujarati, Oriya, Telugu and Malayalam.
constexpr Range kConjunctLinkers[] = {{0x094D, 0x094D}, {0x09CD, 0x09CD}, {0x0ACD, 0x0ACD},
                                      {0x0B4D, 0x0B4D}, {0x0C4D, 0x0C4D}, {0x0D4D, 0x0D4D}};
constexpr Range kConjunctConsonants[] = {
    {0x0915, 0x0939}, {0x0958, 0x095F}, {0x0978, 0x097F}, {0x0995, 0x09A8}, {0x09AA, 0x09B0}, {0x09B2, 0x09B2},
    {0x09B6, 0x09B9}, {0x09DC, 0x09DD}, {0x09DF, 0x09DF}, {0x09F0, 0x09F1}, {0x0A95, 0x0AA8}, {0x0AAA, 0x0AB0},
    {0x0AB2, 0x0AB3}, {0x0AB5, 0x0AB9}, {0x0AF9, 0x0AF9}, {0x0B15, 0x0B28}, {0x0B2A, 0x0B30}, {0x0B32, 0x0B33},
    {0x0B35, 0x0B39}, {0x0B5C, 0x0B5D}, {0x0B5F, 0x0B5F}, {0x0B71, 0x0B71}, {0x0C15, 0x0C28}, {0x0C2A, 0x0C39},
    {0x0C58, 0x0C5A}, {0x0D15, 0x0D3A}};
constexpr Range kRegionalIndicators[] = {{0x1F1E6, 0x1F1FF}};

// Hangul: leading consonants, vowels and trailing consonants as conjoining jamo, and the
// precomposed syllables, 28 to each leading consonant and vowel (the first without a trailing
// consonant).
constexpr Range kHangulLeading[] = {{0x1100, 0x115F}, {0xA960, 0xA97C}};
constexpr Range kHangulVowels[] = {{0x1160, 0x11A7}, {0xD7B0, 0xD7C6}};
constexpr Range kHangulTrailing[] = {{0x11A8, 0x11FF}, {0xD7CB, 0xD7FB}};
constexpr gunichar kFirstSyllable = 0xAC00, kLastSyllable = 0xD7A3, kSyllablesPerVowel = 28;

enum class Kind { OTHER, CONTROL, CARRIAGE_RETURN, LINE_FEED, EXTEND, JOINER, PREPEND, REGIONAL, L, V, T, LV, LVT };

bool valid(gunichar c) { return c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2); }

// The character at `at`, or -1 when it is not valid UTF-8.
gunichar character_at(std::string_view text, size_t at) {
  const size_t end = utf8_next(text, at);
  return g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(end - at));
}

bool extends(gunichar c) {
  if (in(kMarksStartingLetters, c)) return false;
  return g_unichar_ismark(c) || in(kExtendingNonMarks, c) || in(kSpacingLetters, c);
}

Kind hangul_kind(gunichar c) {
  if (in(kHangulLeading, c)) return Kind::L;
  if (in(kHangulVowels, c)) return Kind::V;
  if (in(kHangulTrailing, c)) return Kind::T;
  if (c >= kFirstSyllable && c <= kLastSyllable)
    return (c - kFirstSyllable) % kSyllablesPerVowel == 0 ? Kind::LV : Kind::LVT;
  return Kind::OTHER;
}

bool is_control(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR: return true;
    default: return false;
  }
}

// A byte that is not valid UTF-8 is a control: a letter of its own that nothing joins.
Kind kind_of(gunichar c) {
  if (!valid(c)) return Kind::CONTROL;
  if (c == kCarriageReturn) return Kind::CARRIAGE_RETURN;
  if (c == kLineFeed) return Kind::LINE_FEED;
  if (c == kZeroWidthJoiner) return Kind::JOINER;
  if (in(kRegionalIndicators, c)) return Kind::REGIONAL;
  if (extends(c)) return Kind::EXTEND;
  if (in(kPrepended, c)) return Kind::PREPEND;
  if (is_control(c)) return Kind::CONTROL;
  return hangul_kind(c);
}

Kind kind_at(std::string_view text, size_t at) { return kind_of(character_at(text, at)); }

bool breaks_around(Kind k) { return k == Kind::CONTROL || k == Kind::CARRIAGE_RETURN || k == Kind::LINE_FEED; }

// Hangul jamo join into one syllable: a leading consonant before a leading consonant, a vowel or
// a syllable; a vowel after a leading consonant or an open syllable; a trailing consonant after
// a vowel, a syllable or a trailing consonant.
bool hangul_joins(Kind before, Kind after) {
  switch (before) {
    case Kind::L: return after == Kind::L || after == Kind::V || after == Kind::LV || after == Kind::LVT;
    case Kind::LV:
    case Kind::V: return after == Kind::V || after == Kind::T;
    case Kind::LVT:
    case Kind::T: return after == Kind::T;
    default: return false;
  }
}

// A consonant joins the letter before it when that letter ends in a consonant followed by at
// least one virama, with only marks that sit on the consonant (nukta, accents) or joiners among
// them.
bool consonant_follows_virama(std::string_view text, size_t at) {
  if (!in(kConjunctConsonants, character_at(text, at))) return false;
  bool virama = false;
  for (size_t i = at; i > 0;) {
    i = utf8_previous(text, i);
    const gunichar c = character_at(text, i);
    if (in(kConjunctLinkers, c))
      virama = true;
    else if (in(kConjunctConsonants, c))
      return virama;
    else if (!valid(c) || (c != kZeroWidthJoiner && !(extends(c) && g_unichar_combining_class(c) != 0)))
      return false;
  }
  return false;
}

// The number of regional indicators right before `at`.
size_t indicators_before(std::string_view text, size_t at) {
  size_t count = 0;
  while (at > 0) {
    at = utf8_previous(text, at);
    if (kind_at(text, at) != Kind::REGIONAL) break;
    ++count;
  }
  return count;
}

// True when a letter starts at `at`: the text's ends, and every character boundary that no rule
// joins across.
bool starts_letter(std::string_view text, size_t at) {
  if (at == 0 || at >= text.size()) return true;
  const Kind before = kind_at(text, utf8_previous(text, at));
  const Kind after = kind_at(text, at);
  if (before == Kind::CARRIAGE_RETURN && after == Kind::LINE_FEED) return false;
  if (breaks_around(before) || breaks_around(after)) return true;
  if (hangul_joins(before, after)) return false;
  if (after == Kind::EXTEND || after == Kind::JOINER) return false;
  if (before == Kind::PREPEND) return false;
  if (consonant_follows_virama(text, at)) return false;
  if (before == Kind::JOINER) return false;
  if (before == Kind::REGIONAL && after == Kind::REGIONAL) return indicators_before(text, at) % 2 == 0;
  return true;
}

}  // namespace

size_t cluster_next(std::string_view text, size_t at) {
  size_t end = utf8_next(text, at);
  while (!starts_letter(text, end)) end = utf8_next(text, end);
  return end;
}

size_t cluster_previous(std::string_view text, size_t at) {
  size_t start = utf8_previous(text, at);
  while (!starts_letter(text, start)) start = utf8_previous(text, start);
  return start;
}

bool joins_previous_letter(std::string_view text, size_t at, std::string_view character) {
  if (at == 0 || at > text.size() || character.empty()) return false;
  std::string typed(text.substr(0, at));
  typed.append(character.substr(0, utf8_next(character, 0)));
  return !starts_letter(typed, at);
}

size_t cluster_boundary(std::string_view text, size_t at) {
  size_t start = utf8_boundary(text, at);
  while (!starts_letter(text, start)) start = utf8_previous(text, start);
  return start;
}

size_t backspace_start(std::string_view text, size_t at) {
  const size_t last = utf8_previous(text, at);
  if (last == at || kind_at(text, last) != Kind::REGIONAL) return last;
  return cluster_previous(text, at);
}

}  // namespace qor::windows
