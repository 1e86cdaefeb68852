// Every numbered message the sources can issue has a text in its catalogue.
//
// The procedures name their messages by constants (`constexpr int32_t kName = N;` or enum
// entries `MSG_NAME = N,`) and issue them through message_issue, message_group_line and
// message_text, through fatal (context, catalogue, number), or through a file's own
// one-argument wrappers (note, warn, ...) that use the file's catalogue constant. This test
// reads the sources, resolves each issued number to its catalogue and looks it up, so a message
// added without catalogue text fails here instead of printing a bare number in a user's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/catalogues/catalogue.h"

namespace {

namespace fs = std::filesystem;

struct IssuedMessage {
  std::string file;
  int catalogue;
  int number;
};

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_word_byte(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// The tokens of a source text: words (names and numbers) and single punctuation bytes, with
// comments, string and character literals left out.
std::vector<std::string> tokens_of(const std::string& text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    char ch = text[i];
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (ch == '"' || ch == '\'') {
      for (++i; i < text.size() && text[i] != ch; ++i)
        if (text[i] == '\\') ++i;
      ++i;
    } else if (is_word_byte(ch)) {
      size_t start = i;
      while (i < text.size() && is_word_byte(text[i])) ++i;
      tokens.push_back(text.substr(start, i - start));
    } else {
      if (!std::isspace(static_cast<unsigned char>(ch))) tokens.emplace_back(1, ch);
      ++i;
    }
  }
  return tokens;
}

bool is_number(const std::string& token) {
  return !token.empty() &&
         std::all_of(token.begin(), token.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
}

// Names that hold message or catalogue numbers: kName, MSG_NAME, ZQ_CATALOGUE.
bool is_message_constant_name(const std::string& token) {
  if (token.size() > 1 && token[0] == 'k' && std::isupper(static_cast<unsigned char>(token[1]))) return true;
  return token.starts_with("MSG_") || token.ends_with("_CATALOGUE");
}

// Named integer constants of one file: `kName = N;` definitions and `MSG_NAME = N,` enum entries.
std::map<std::string, int> constants_of(const std::vector<std::string>& tokens) {
  std::map<std::string, int> constants;
  for (size_t i = 0; i + 3 < tokens.size(); ++i) {
    if (is_message_constant_name(tokens[i]) && tokens[i + 1] == "=" && is_number(tokens[i + 2]) &&
        (tokens[i + 3] == ";" || tokens[i + 3] == "," || tokens[i + 3] == "}"))
      constants.emplace(tokens[i], std::stoi(tokens[i + 2]));
  }
  return constants;
}

std::optional<int> resolve(const std::string& token, const std::map<std::string, int>& local,
                           const std::map<std::string, int>& shared) {
  if (is_number(token)) return std::stoi(token);
  if (auto it = local.find(token); it != local.end()) return it->second;
  if (auto it = shared.find(token); it != shared.end()) return it->second;
  return std::nullopt;
}

std::vector<fs::path> source_files() {
  std::vector<fs::path> files;
  for (const char* folder : {"base", "calendar", "input", "engine", "output", "zep", "interactive", "host"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(QOR_SOURCE_DIR) / folder)) {
      const fs::path& path = entry.path();
      if (path.extension() == ".cpp" || path.extension() == ".h") files.push_back(path);
    }
  }
  return files;
}

bool is_member_access(const std::vector<std::string>& tokens, size_t i) {
  return i > 0 && (tokens[i - 1] == "." || (tokens[i - 1] == ">" && i > 1 && tokens[i - 2] == "-"));
}

// The messages one file issues: calls that name (catalogue, number), fatal calls that name them
// after the context, and calls of the file's one-argument wrappers, which issue in the file's
// kCatalogue.
void scan_file(const std::string& name, const std::vector<std::string>& tokens,
               const std::map<std::string, int>& shared, std::vector<IssuedMessage>* issued) {
  static const std::set<std::string> two_argument_calls = {"message_issue", "message_group_line", "message_text"};
  static const std::set<std::string> wrappers = {"note", "warn", "warning"};
  std::map<std::string, int> local = constants_of(tokens);
  std::optional<int> file_catalogue = resolve("kCatalogue", local, {});
  for (size_t i = 0; i + 3 < tokens.size(); ++i) {
    if (tokens[i + 1] != "(" || is_member_access(tokens, i)) continue;
    if (two_argument_calls.count(tokens[i]) && tokens[i + 3] == ",") {
      std::optional<int> catalogue = resolve(tokens[i + 2], local, shared);
      std::optional<int> number = i + 4 < tokens.size() ? resolve(tokens[i + 4], local, shared) : std::nullopt;
      if (catalogue && number) issued->push_back({name, *catalogue, *number});
    } else if (tokens[i] == "fatal" && i + 6 < tokens.size() && tokens[i + 3] == "," && tokens[i + 5] == ",") {
      std::optional<int> catalogue = resolve(tokens[i + 4], local, shared);
      std::optional<int> number = resolve(tokens[i + 6], local, shared);
      if (catalogue && number) issued->push_back({name, *catalogue, *number});
    } else if (wrappers.count(tokens[i]) && file_catalogue && (tokens[i + 3] == "," || tokens[i + 3] == ")")) {
      std::optional<int> number = resolve(tokens[i + 2], local, shared);
      if (number) issued->push_back({name, *file_catalogue, *number});
    }
  }
}

// The (catalogue, number) pairs that the sources issue, where both resolve to numbers.
std::vector<IssuedMessage> issued_messages() {
  std::vector<fs::path> files = source_files();
  std::map<fs::path, std::vector<std::string>> tokens;
  std::map<std::string, int> shared;
  for (const fs::path& file : files) {
    tokens[file] = tokens_of(read_file(file));
    if (file.extension() == ".h") shared.merge(constants_of(tokens[file]));
  }
  std::vector<IssuedMessage> issued;
  for (const fs::path& file : files)
    scan_file(fs::relative(file, QOR_SOURCE_DIR).string(), tokens[file], shared, &issued);
  return issued;
}

TEST(CatalogueCoverage, EveryIssuedMessageHasText) {
  std::vector<IssuedMessage> issued = issued_messages();
  // The scan must see the procedures' messages at all; a scan that silently matched nothing
  // would pass without checking anything.
  std::set<int> catalogues;
  for (const IssuedMessage& m : issued) catalogues.insert(m.catalogue);
  EXPECT_GT(issued.size(), 250u);
  for (int catalogue : {187, 224, 443, 573}) EXPECT_TRUE(catalogues.count(catalogue)) << catalogue;
  for (const IssuedMessage& m : issued) {
    EXPECT_NE(qor::catalogues::catalogue_find(m.catalogue, m.number), nullptr)
        << m.file << " issues message (" << m.catalogue << ", " << m.number << ") which has no text in its catalogue";
  }
}

}  // namespace
