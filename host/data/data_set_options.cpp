// Implements data-set options (see data_set_options.h): a small tokenizer, one parser per
// option, and the projection of variables through KEEP=, DROP= and RENAME=.
#include "host/data/data_set_options.h"

#include <algorithm>
#include <charconv>

#include "host/data/name_set.h"

namespace qor::data {
namespace {

// `column` is the 1-based position in the options text; the end token's column is one past the
// last character.
struct Token {
  enum class Kind { end, name, number, text, equals, open, close, bad } kind = Kind::end;
  std::string text;  // name, digits, or the unquoted text
  int32_t column = 0;
};

// The whole text is tokenized in the constructor and parse then consumes the tokens. `display_`
// and `error_` are references, so the parser must not outlive them.
class OptionParser {
 public:
  OptionParser(std::string_view text, DataSetRole role, const std::string& display, DataError& error)
      : text_(text), role_(role), display_(display), error_(error) {
    tokenize();
  }

  // Each option is a name, then "=", then its value. Names are compared upper-cased, so keep=
  // after KEEP= is refused as given twice.
  bool parse(DataSetOptions& options) {
    while (peek().kind != Token::Kind::end) {
      Token name = take();
      if (name.kind != Token::Kind::name) return bad(name, "an option name is expected");
      if (take().kind != Token::Kind::equals) return bad(name, "= must follow " + name.text);
      const std::string option = upper_name(name.text);
      if (std::find(seen_.begin(), seen_.end(), option) != seen_.end()) {
        return bad(name, option + "= is given twice");
      }
      seen_.push_back(option);
      if (!one_option(option, name, options)) return false;
    }
    return true;
  }

 private:
  bool bad(const Token& at, std::string what) {
    return fail(error_, ErrorKind::bad_option, display_, 0, at.column, std::move(what));
  }

  // tokens_ always ends with the end token, so clamping to the last index makes peek past the end
  // return it, and take never moves beyond it.
  const Token& peek(size_t ahead = 0) const { return tokens_[std::min(next_ + ahead, tokens_.size() - 1)]; }
  Token take() { return next_ < tokens_.size() - 1 ? tokens_[next_++] : tokens_.back(); }

  // FIRSTOBS= and OBS= are allowed only for an input, and LABEL= only for an output. The has_
  // flags are set even when the list then fails, but parse_data_set_options resets the options on
  // failure anyway.
  bool one_option(const std::string& option, const Token& at, DataSetOptions& o) {
    const bool input = role_ == DataSetRole::input;
    if (option == "KEEP") return (o.has_keep = true, name_list(at, o.keep));
    if (option == "DROP") return (o.has_drop = true, name_list(at, o.drop));
    if (option == "RENAME") return rename_list(at, o.rename);
    if (option == "FIRSTOBS" && input) return count(at, 1, o.firstobs);
    if (option == "OBS" && input) return obs(at, o.obs);
    if (option == "LABEL" && !input) return label(at, o);
    if (option == "FIRSTOBS" || option == "OBS" || option == "LABEL") {
      return bad(at, option + "= is not valid for an " + (input ? "input" : "output") + " data set");
    }
    return bad(at, "unknown data-set option " + option + "=");
  }

  // Names up to the next "name =" pair or the end.
  bool name_list(const Token& at, std::vector<std::string>& names) {
    // A name followed by "=" starts the next option, so "KEEP=a b DROP=c" keeps a and b and leaves
    // DROP= to the loop. A number or bad token also ends the list, and parse then reports that an
    // option name is expected.
    while (peek().kind == Token::Kind::name && peek(1).kind != Token::Kind::equals) {
      Token n = take();
      if (!valid_name(n.text)) return bad(n, n.text + " is not a valid variable name");
      names.push_back(n.text);
    }
    if (names.empty()) return bad(at, "variable names must follow " + upper_name(at.text) + "=");
    return true;
  }

  bool rename_list(const Token& at, std::vector<RenamePair>& pairs) {
    if (take().kind != Token::Kind::open) return bad(at, "RENAME= takes (old=new ...)");
    // Three tokens are taken per pair before checking them, as in "(a=b c=d)"; the list ends at
    // the first token that is not a name.
    while (peek().kind == Token::Kind::name) {
      Token from = take();
      Token eq = take();
      Token to = take();
      if (eq.kind != Token::Kind::equals || to.kind != Token::Kind::name) {
        return bad(from, "RENAME= takes pairs old=new");
      }
      if (!valid_name(from.text)) return bad(from, from.text + " is not a valid variable name");
      if (!valid_name(to.text)) return bad(to, to.text + " is not a valid variable name");
      pairs.push_back({from.text, to.text});
    }
    Token close = take();
    if (close.kind != Token::Kind::close) return bad(close, "RENAME= list not closed by )");
    if (pairs.empty()) return bad(at, "RENAME= names no variable");
    return true;
  }

  bool count(const Token& at, int64_t low, int64_t& out) {
    Token n = take();
    int64_t value = 0;
    // from_chars runs on any token, but only a number token whose value fits in int64_t and is at
    // least `low` is accepted; an overflow is refused. When input has ended, the error points at
    // the option name.
    auto [end, ec] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), value);
    if (n.kind != Token::Kind::number || ec != std::errc() || value < low) {
      return bad(n.kind == Token::Kind::end ? at : n,
                 upper_name(at.text) + "= takes a whole number from " + std::to_string(low));
    }
    out = value;
    return true;
  }

  bool obs(const Token& at, int64_t& out) {
    // MAX is matched case-insensitively and stored as -1. Otherwise OBS= accepts 0, while
    // FIRSTOBS= starts at 1.
    if (peek().kind == Token::Kind::name && upper_name(peek().text) == "MAX") {
      take();
      out = -1;
      return true;
    }
    return count(at, 0, out);
  }

  bool label(const Token& at, DataSetOptions& o) {
    Token t = take();
    if (t.kind != Token::Kind::text) return bad(at, "LABEL= takes a quoted text");
    // The limit applies to the bytes of the unquoted text.
    if (t.text.size() > static_cast<size_t>(kMaxLabelLength)) {
      return bad(t, "LABEL= is longer than " + std::to_string(kMaxLabelLength) + " bytes");
    }
    o.has_label = true;
    o.label = t.text;
    return true;
  }

  // Only ASCII letters, digits and underscore count as name characters.
  static bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  }

  // The token stays bad when no closing quote is found; for example, 'it''s' gives the text it's.
  void quoted(size_t& i, Token& t) {
    const char quote = text_[i++];
    t.kind = Token::Kind::bad;
    while (i < text_.size()) {
      char c = text_[i++];
      if (c != quote) {
        t.text.push_back(c);
      } else if (i < text_.size() && text_[i] == quote) {
        t.text.push_back(quote);  // a doubled quote stands for one
        ++i;
      } else {
        t.kind = Token::Kind::text;
        return;
      }
    }
  }

  // A run of name characters is one token. It is a number only when every character is a digit, so
  // "12ab" is a name token and valid_name decides about it later. Any other character becomes a
  // one-character bad token.
  void tokenize() {
    size_t i = 0;
    while (i < text_.size()) {
      char c = text_[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++i;
        continue;
      }
      Token t;
      t.column = static_cast<int32_t>(i) + 1;
      if (c == '=' || c == '(' || c == ')') {
        t.kind = c == '=' ? Token::Kind::equals : c == '(' ? Token::Kind::open : Token::Kind::close;
        ++i;
      } else if (c == '\'' || c == '"') {
        quoted(i, t);
      } else if (name_char(c)) {
        bool digits = c >= '0' && c <= '9';
        while (i < text_.size() && name_char(text_[i])) t.text.push_back(text_[i++]);
        bool all_digits = std::all_of(t.text.begin(), t.text.end(), [](char d) { return d >= '0' && d <= '9'; });
        t.kind = digits && all_digits ? Token::Kind::number : Token::Kind::name;
      } else {
        t.kind = Token::Kind::bad;
        t.text.assign(1, c);
        ++i;
      }
      tokens_.push_back(std::move(t));
    }
    Token end;
    end.column = static_cast<int32_t>(text_.size()) + 1;
    tokens_.push_back(end);
  }

  std::string_view text_;
  DataSetRole role_;
  const std::string& display_;
  DataError& error_;
  std::vector<Token> tokens_;
  size_t next_ = 0;
  std::vector<std::string> seen_;
};

bool listed(const std::vector<std::string>& names, std::string_view name) {
  // Matches by names_equal rather than by exact string.
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return names_equal(n, name); });
}

bool check_named(const DataSetMeta& from, const std::vector<std::string>& names, const char* option,
                 const std::string& display, DataError& error) {
  for (const std::string& n : names) {
    // A name that find_variable does not find (result 0) fails the whole projection at the first
    // such name.
    if (find_variable(from, n) == 0) {
      return fail(error, ErrorKind::unknown_variable, display, 0, 0,
                  n + " in " + option + "= is not a variable of the data set");
    }
  }
  return true;
}

// Renames by old names, all at once, so that RENAME=(a=b b=a) swaps two names.
bool apply_renames(const DataSetMeta& from, const std::vector<RenamePair>& renames, const std::string& display,
                   DataSetMeta& to, const std::vector<int>& source, DataError& error) {
  // Each old name is looked up among the stored names of the kept variables, not in `to`, so
  // RENAME=(a=b b=a) finds both a and b before either is renamed. The offset into `source` is the
  // position in `to`.
  for (const RenamePair& r : renames) {
    auto kept = std::find_if(source.begin(), source.end(),
                             [&](int i) { return names_equal(from.variables[static_cast<size_t>(i)].name, r.from); });
    if (kept == source.end()) {
      return fail(error, ErrorKind::unknown_variable, display, 0, 0,
                  r.from + " in RENAME= is not a variable " +
                      (find_variable(from, r.from) != 0 ? "that is kept" : "of the data set"));
    }
    to.variables[static_cast<size_t>(kept - source.begin())].name = r.to;
  }
  return true;
}

}  // namespace

bool parse_data_set_options(std::string_view text, DataSetRole role, const std::string& display,
                            DataSetOptions& options, DataError& error) {
  // The options are reset on entry and again on failure, so the caller never sees a partly parsed
  // set.
  options = DataSetOptions{};
  OptionParser parser(text, role, display, error);
  if (!parser.parse(options)) {
    options = DataSetOptions{};
    return false;
  }
  return true;
}

bool project_variables(const DataSetMeta& from, const DataSetOptions& options, const std::string& display,
                       DataSetMeta& to, std::vector<int>& source, DataError& error) {
  // `to` and `source` are cleared first, so they are empty after any failure.
  to = DataSetMeta{};
  source.clear();
  if (!check_named(from, options.keep, "KEEP", display, error) ||
      !check_named(from, options.drop, "DROP", display, error)) {
    return false;
  }
  DataSetMeta result;
  result.type = from.type;
  result.label = from.label;
  std::vector<int> kept;
  // The stored order is kept, not the order of the KEEP= list, and a variable both kept and
  // dropped is dropped. For example, with stored a b c, KEEP=c a and DROP=a, the result is c with
  // kept {2}.
  for (size_t i = 0; i < from.variables.size(); ++i) {
    const std::string& name = from.variables[i].name;
    if (options.has_keep && !listed(options.keep, name)) continue;
    if (listed(options.drop, name)) continue;
    result.variables.push_back(from.variables[i]);
    kept.push_back(static_cast<int>(i));
  }
  if (!apply_renames(from, options.rename, display, result, kept, error)) return false;
  NameSet names;
  for (const Variable& v : result.variables) {
    // A duplicate after renaming, as with RENAME=(a=b) while b is kept, is refused.
    if (names.add(v.name) != 0) {
      return fail(error, ErrorKind::duplicate_variable, display, 0, 0,
                  "RENAME= gives two variables the name " + v.name);
    }
  }
  // `to` and `source` are assigned only after every check has passed.
  to = std::move(result);
  source = std::move(kept);
  return true;
}

}  // namespace qor::data
