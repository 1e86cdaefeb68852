// Implements the program runner (see program_runner.h).
#include "host/lang/program_runner.h"

#include <cctype>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "host/data/data_library_resolver.h"
#include "host/lang/macro_substitution.h"
#include "host/lang/program_text.h"
#include "host/lang/statement_lexer.h"
#include "host/log/log.h"
#include "host/runtime/macro_table.h"
#include "host/runtime/session.h"
#include "host/runtime/step_runner.h"
#include "host/util/ascii_case.h"

namespace qor::lang {
namespace {

using util::upper_ascii;

// Same characters that std::isspace accepts in the C locale. stray_start() uses it to tell a blank
// statement from one with a stray first character.
constexpr std::string_view kBlanks = " \t\n\r\f\v";
// The byte-order mark that some editors put at the start of a text saved as UTF-8.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// An all-blank input gives an empty string. Example: "  x = 1 " gives "x = 1".
std::string trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

// Appended to each statement error so the log names the statement's starting position.
std::string where(const runtime::SourceStatement& s) {
  return " (line " + std::to_string(s.line) + ", column " + std::to_string(s.column) + ")";
}

// Strips one level of matching quotes, undoubling doubled quotes inside.
std::string unquote(const std::string& text) {
  // The text is returned unchanged unless it has at least two characters and begins and ends with
  // the same quote. Example: 'it''s' gives it's, since the second of the doubled pair is skipped
  // at i + 1.
  if (text.size() < 2 || (text[0] != '\'' && text[0] != '"') || text.back() != text[0]) return text;
  char q = text[0];
  std::string out;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    out += text[i];
    if (text[i] == q && text[i + 1] == q) ++i;
  }
  return out;
}

// Splits `name=value name2='quoted value' flag` into words, keeping quoted values whole.
std::vector<std::string> option_words(std::string_view text) {
  // A quoted value keeps its blanks and its quotes (unquote() removes them later). A quote that is
  // never closed takes in the rest of the text.
  std::vector<std::string> words;
  std::string word;
  char quote = '\0';
  for (char c : text) {
    if (quote != '\0') {
      word += c;
      if (c == quote) quote = '\0';
    } else if (c == '\'' || c == '"') {
      quote = c;
      word += c;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  // Join "name = value" written with blanks around the equals sign.
  std::vector<std::string> joined;
  // Example: "MEMSIZE = 64M" splits into MEMSIZE, =, 64M and joins to MEMSIZE=64M; "a= b" and "a
  // =b" also join to a=b. A leading "=" with no word before it is kept alone. front() is safe
  // because no empty word is ever pushed.
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "=" && !joined.empty() && i + 1 < words.size()) {
      joined.back() += "=" + words[++i];
    } else if (!joined.empty() && joined.back().back() == '=') {
      joined.back() += words[i];
    } else if (words[i].front() == '=' && !joined.empty()) {
      joined.back() += words[i];
    } else {
      joined.push_back(words[i]);
    }
  }
  return joined;
}

// Collects the statements from PROC up to RUN, QUIT, the next PROC or the end of the program into
// one step, and runs global statements at once. status_ records the worst outcome.
class Runner {
 public:
  explicit Runner(const StepRunner& run_step) : run_step_(run_step) {}
  int run(std::string_view program);

 private:
  bool run_statement(const runtime::SourceStatement& raw, bool unterminated);
  template <typename Body>
  bool guarded(const runtime::SourceStatement& statement, Body body);
  bool run_global(const runtime::SourceStatement& statement, const std::string& word, std::string_view rest);
  void do_let(const runtime::SourceStatement& statement, std::string_view rest);
  void do_libname(const runtime::SourceStatement& statement, std::string_view rest);
  void do_options(const runtime::SourceStatement& statement, std::string_view rest);
  void finish_step();
  void stray_start(const runtime::SourceStatement& statement);
  void statement_error(const runtime::SourceStatement& statement, const std::string& text);

  const StepRunner& run_step_;
  std::optional<runtime::StepSource> step_;  // the step being collected
  bool step_in_error_ = false;               // a statement of that step could not be read
  int status_ = kProgramOk;
};

// Raises the status from ok to step-failed only; a not-run status already set is kept.
void Runner::statement_error(const runtime::SourceStatement& statement, const std::string& text) {
  log::error(text + where(statement));
  if (status_ == kProgramOk) status_ = kProgramStepFailed;
}

// The name is what precedes the first '=' and the value is everything after it, so the value may
// hold more equals signs: "x = a=b" sets X to "a=b".
void Runner::do_let(const runtime::SourceStatement& statement, std::string_view rest) {
  size_t eq = rest.find('=');
  std::string name = trim(rest.substr(0, eq == std::string_view::npos ? rest.size() : eq));
  if (eq == std::string_view::npos || !runtime::macro_name_valid(name)) {
    statement_error(statement, "%LET needs a valid macro variable name, an equals sign and a value.");
    return;
  }
  std::string value = trim(rest.substr(eq + 1));
  if (!runtime::macro_set(runtime::global_macros(), name, value)) {
    statement_error(statement, "The value of macro variable " + upper_ascii(name) + " would be " +
                                   std::to_string(value.size()) + " bytes long; a macro value holds at most " +
                                   std::to_string(runtime::kMaxMacroValueLength) + " bytes.");
  }
}

void Runner::do_libname(const runtime::SourceStatement& statement, std::string_view rest) {
  std::vector<std::string> words = option_words(rest);
  // Exactly two words are needed: a reference that passes the macro-name check and has at most 8
  // characters, then the directory.
  if (words.size() != 2 || !runtime::macro_name_valid(words[0]) || words[0].size() > 8) {
    statement_error(statement, "LIBNAME needs a library reference of up to 8 characters and a quoted directory.");
    return;
  }
  std::string directory = unquote(words[1]);
  std::error_code ec;
  // The error_code overload makes a filesystem failure give false instead of throwing, so it is
  // reported as a missing directory.
  if (!std::filesystem::is_directory(directory, ec)) {
    statement_error(statement,
                    "The directory " + directory + " of library " + upper_ascii(words[0]) + " does not exist.");
    return;
  }
  // The reference is stored upper-cased; naming the same reference again replaces its directory.
  runtime::session().libnames[upper_ascii(words[0])] = directory;
  log::note("Library " + upper_ascii(words[0]) + " refers to " + directory + ".");
}

// A word with no '=' is stored as "1". An invalid MEMSIZE is skipped entirely, so the option map
// keeps its earlier value.
void Runner::do_options(const runtime::SourceStatement& statement, std::string_view rest) {
  for (const std::string& word : option_words(rest)) {
    size_t eq = word.find('=');
    std::string name = upper_ascii(word.substr(0, eq));
    std::string value = eq == std::string::npos ? std::string("1") : unquote(word.substr(eq + 1));
    if (name == "MEMSIZE") {
      int64_t bytes = 0;
      if (!runtime::parse_memory_size(value, &bytes)) {
        statement_error(statement, "MEMSIZE=" + value + " is not a memory size (such as 65536, 512K, 64M or 2G).");
        continue;
      }
      runtime::session().memory_size = bytes;
    }
    runtime::session().options[name] = value;
  }
}

// The step is moved out and step_ is reset before it runs, so no step is open afterwards whatever
// the outcome. A step that did not run sets not-run even over step-failed; a nonzero code sets
// step-failed only while the status is ok.
void Runner::finish_step() {
  if (!step_) return;
  runtime::StepSource step = std::move(*step_);
  step_.reset();
  if (step_in_error_) {
    step_in_error_ = false;
    log::note("The step PROC " + upper_ascii(step.procedure) + " was not run: one of its statements is in error.");
    return;
  }
  runtime::StepResult result = run_step_(step);
  if (!result.ran)
    status_ = kProgramNotRun;
  else if (result.code != 0 && status_ == kProgramOk)
    status_ = kProgramStepFailed;
}

// Runs a global statement; false when the statement is not a global one.
bool Runner::run_global(const runtime::SourceStatement& statement, const std::string& word, std::string_view rest) {
  // %PUT drops only the one blank after the keyword and logs the rest as written.
  if (word == "%LET") {
    do_let(statement, rest);
  } else if (word == "%PUT") {
    std::string text(rest);
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    log::line(text);
  } else if (word == "LIBNAME") {
    do_libname(statement, rest);
  } else if (word == "OPTIONS") {
    do_options(statement, rest);
  } else {
    return false;
  }
  return true;
}

// Runs `body` (which gives false when the program is to stop); memory that cannot be had while
// it runs fails the statement, and a step being collected is not run.
template <typename Body>
bool Runner::guarded(const runtime::SourceStatement& statement, Body body) {
  // Memory failure returns true, so the program goes on with its next statement; the open step is
  // marked so it will not run.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    if (step_) step_in_error_ = true;
    statement_error(statement, "Out of memory: the memory this statement needed could not be had.");
    return true;
  }
}

// A statement outside a step whose first word cannot be read: it begins with a character that
// starts no word (a stray byte, a character of another script), which is an error of the
// statement. When the rest of it reads as PROC, the step it begins is collected and not run, so
// that the step's statements are not taken one by one for misplaced global ones. A statement
// that macro references left blank is no statement at all.
void Runner::stray_start(const runtime::SourceStatement& statement) {
  const std::string_view text = statement.text;
  const size_t at = text.find_first_not_of(kBlanks);
  if (at == std::string_view::npos) return;
  // Reported as the error of the statement; the stray token's end is where the search for PROC
  // starts.
  const Token stray = invalid_character(text, at);
  statement_error(statement, stray.error);
  std::string_view after;
  if (first_word(text.substr(stray.end), &after) != "PROC") return;
  std::string name = first_word(after, nullptr);
  if (name.empty()) return;
  // The step is opened already in error, so its statements are collected and dropped with it
  // instead of each being rejected outside a step.
  step_ = runtime::StepSource{name, {statement}};
  step_in_error_ = true;
}

// Resolves the macro references of one statement and runs it; false when the program stops.
bool Runner::run_statement(const runtime::SourceStatement& raw, bool unterminated) {
  // Macros are resolved before the first word is read, so a macro value can supply the keyword
  // itself.
  Substitution sub = substitute_macros(raw.text, runtime::global_macros());
  if (sub.too_long) {
    if (step_) step_in_error_ = true;
    statement_error(raw, "With its macro references resolved the statement would be longer than " +
                             std::to_string(kMaxExpandedStatementLength) + " bytes; it is not run.");
    return true;
  }
  for (const std::string& name : sub.unresolved)
    log::warning("The macro variable reference &" + name + " could not be resolved" + where(raw) + ".");
  runtime::SourceStatement statement{std::move(sub.text), raw.line, raw.column};
  std::string_view rest;
  std::string word = first_word(statement.text, &rest);
  // The unfinished last statement is never run, even as RUN; returning false ends the loop, and
  // run() still finishes any step already open.
  if (unterminated) {
    statement_error(statement, "The last statement of the program is not ended by a semicolon.");
    return false;
  }
  // A new PROC first runs the step being collected.
  if (word == "PROC") {
    finish_step();
    std::string_view after;
    std::string name = first_word(rest, &after);
    if (name.empty()) {
      statement_error(statement, "PROC must be followed by a procedure name.");
      return true;
    }
    step_ = runtime::StepSource{name, {statement}};
  } else if (word == "RUN" || word == "QUIT") {
    finish_step();
  } else if (run_global(statement, word, rest)) {
    return true;
  } else if (step_) {
    step_->statements.push_back(statement);
  } else if (word.empty()) {
    stray_start(statement);
  } else {
    statement_error(statement, "The statement " + word + " is not valid outside a procedure step.");
  }
  return true;
}

int Runner::run(std::string_view program) {
  // Only a byte-order mark at the very start is removed.
  if (program.substr(0, kByteOrderMark.size()) == kByteOrderMark) program.remove_prefix(kByteOrderMark.size());
  SplitResult split = split_statements(program);
  // A splitting error stops the whole program before any statement runs.
  if (!split.error.empty()) {
    log::error(split.error + " (line " + std::to_string(split.error_line) + ")");
    return kProgramNotRun;
  }
  for (const runtime::SourceStatement& raw : split.statements) {
    // Comparing addresses marks only the final element as the unterminated one.
    bool unterminated = split.trailing_text && &raw == &split.statements.back();
    if (!guarded(raw, [&] { return run_statement(raw, unterminated); })) break;
  }
  runtime::SourceStatement end{"", 0, 0};
  if (!split.statements.empty()) end = split.statements.back();
  guarded(end, [&] {
    finish_step();
    return true;
  });
  return status_;
}

}  // namespace

int run_program(std::string_view program) {
  return run_program(program, [](const runtime::StepSource& step) { return runtime::run_step(step); });
}

int run_program(std::string_view program, const StepRunner& run_step) {
  // The data library resolver is installed before each program is run.
  data::install_data_library_resolver();
  Runner runner(run_step);
  return runner.run(program);
}

}  // namespace qor::lang
