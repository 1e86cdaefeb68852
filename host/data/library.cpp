// Implements libraries and data-set names (see library.h).
#include "host/data/library.h"

#include <system_error>
#include <utility>

#include "host/data/commit_journal.h"
#include "host/data/system_calls.h"
#include "host/data/variable.h"
#include "host/log/log.h"

namespace qor::data {
namespace {

// The limit on a library reference, applied both when a two-level name is parsed and when a
// reference is assigned.
constexpr size_t kMaxRefLength = 8;

// Folds only ASCII letters; every other byte is kept as it is, so names compare without regard to
// ASCII case.
std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// The sidecar is appended to the full file name before `csv` is moved, so acts.csv gives
// acts.csv-metadata.json.
DataSetLocation location_of(std::filesystem::path csv, std::string display) {
  DataSetLocation loc;
  loc.sidecar = csv;
  loc.sidecar += "-metadata.json";
  loc.csv = std::move(csv);
  loc.display = std::move(display);
  return loc;
}

// The existing file of `member` in `directory`, invariant (1); empty when there is none.
std::filesystem::path find_member_file(const std::filesystem::path& directory, const std::string& member_as_written) {
  std::error_code ec;
  // The lower-case name is tried first, then the name as written, before falling back to scanning
  // the whole directory.
  for (const std::string& candidate : {lower(member_as_written), member_as_written}) {
    std::filesystem::path p = directory / (candidate + ".csv");
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  std::filesystem::path found;
  // Counting matches makes an ambiguous name, such as Acts.csv beside ACTS.csv with neither exact
  // form present, find nothing.
  int matches = 0;
  std::vector<std::string> names;
  if (!sys_list_folder(directory, names)) return {};  // a folder that cannot be listed has no member
  for (const std::string& file : names) {
    // The size test skips a file named just ".csv".
    if (file.size() > 4 && lower(file) == lower(member_as_written) + ".csv") {
      found = directory / file;
      ++matches;
    }
  }
  return matches == 1 ? found : std::filesystem::path();
}

// Parses the quoted path at text[0]; sets `used` to the bytes consumed.
bool parse_quoted_path(std::string_view text, DataSetName& name, size_t& used, DataError& error) {
  // The opening quote character also closes the path, and a doubled quote inside stands for one:
  // 'a''b' gives the path a'b with used = 6.
  const char quote = text[0];
  size_t i = 1;
  std::string path;
  for (;;) {
    if (i >= text.size()) {
      return fail(error, ErrorKind::bad_name, std::string(text), 0, 0, "the quote is not closed");
    }
    char c = text[i++];
    if (c != quote) {
      path.push_back(c);
    } else if (i < text.size() && text[i] == quote) {
      path.push_back(quote);
      ++i;
    } else {
      break;
    }
  }
  if (path.empty()) return fail(error, ErrorKind::bad_name, std::string(text), 0, 0, "empty path");
  name.path = std::move(path);
  used = i;
  return true;
}

// Everything before the first '(' is the name, with trailing blanks dropped: "lib.acts (keep=x)"
// gives LIB and ACTS with used = 9. A name without a dot goes to WORK.
bool parse_two_level(std::string_view text, DataSetName& name, size_t& used, DataError& error) {
  size_t end = text.find('(');
  if (end == std::string_view::npos) end = text.size();
  std::string_view words = text.substr(0, end);
  while (!words.empty() && words.back() == ' ') words.remove_suffix(1);
  size_t dot = words.find('.');
  std::string_view ref = dot == std::string_view::npos ? "WORK" : words.substr(0, dot);
  std::string_view member = dot == std::string_view::npos ? words : words.substr(dot + 1);
  if (!valid_name(ref) || ref.size() > kMaxRefLength || !valid_name(member)) {
    return fail(error, ErrorKind::bad_name, std::string(words), 0, 0, "a data-set name is member or libref.member");
  }
  name.library = upper_name(ref);
  name.member = upper_name(member);
  used = end;
  return true;
}

}  // namespace

std::string DataSetName::display() const {
  if (is_path()) return "'" + path + "'";
  return library + "." + member;
}

bool parse_data_set_spec(std::string_view text, DataSetName& name, std::string& options_text, DataError& error) {
  // Both outputs are reset first, so a failure below always leaves them empty.
  name = DataSetName{};
  options_text.clear();
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return fail(error, ErrorKind::bad_name, "", 0, 0, "no data-set name");
  size_t used = 0;
  bool quoted = text[0] == '\'' || text[0] == '"';
  if (!(quoted ? parse_quoted_path(text, name, used, error) : parse_two_level(text, name, used, error))) {
    name = DataSetName{};
    return false;
  }
  std::string_view rest = text.substr(used);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty()) return true;
  // The options must fill the whole rest of the text: "acts(keep=x) y" fails because the rest does
  // not end in ')'.
  if (rest.front() != '(' || rest.back() != ')') {
    name = DataSetName{};
    return fail(error, ErrorKind::bad_name, std::string(text), 0, 0,
                "options must stand in parentheses after the name");
  }
  options_text = std::string(rest.substr(1, rest.size() - 2));
  return true;
}

DataLibrary::DataLibrary(std::filesystem::path work_directory) : work_(std::move(work_directory)) {
  // WORK is recovered as soon as the library exists, before any data set in it can be located.
  open_folder(work_);
}

void DataLibrary::open_folder(const std::filesystem::path& folder) const {
  // A bare file name has an empty parent path, which stands for the current folder. Normalizing
  // lets spellings such as "a/./b" and "a/b" recover a folder only once.
  std::filesystem::path key = folder.empty() ? std::filesystem::path(".") : folder;
  if (!opened_folders_.insert(key.lexically_normal()).second) return;
  for (const std::string& warning : recover_folder(key)) log::warning(warning);
}

bool DataLibrary::assign(std::string_view ref, const std::filesystem::path& directory, DataError& error) {
  if (!valid_name(ref) || ref.size() > kMaxRefLength) {
    return fail(error, ErrorKind::bad_name, std::string(ref), 0, 0,
                "a library reference is a name of at most 8 characters");
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(directory, ec)) {
    return fail(error, ErrorKind::file_open, directory.string(), 0, 0, "the library's directory does not exist");
  }
  open_folder(directory);
  // Reassigning a reference replaces its directory; the key is upper case, so lib and LIB are one
  // reference.
  refs_[upper_name(ref)] = directory;
  return true;
}

bool DataLibrary::directory_of(const DataSetName& name, std::filesystem::path& directory, DataError& error) const {
  // WORK is checked before refs_, so an entry for WORK in refs_ is never used.
  if (name.library == "WORK") {
    directory = work_;
    return true;
  }
  auto it = refs_.find(name.library);
  if (it == refs_.end()) {
    return fail(error, ErrorKind::unknown_library, name.display(), 0, 0, name.library);
  }
  directory = it->second;
  return true;
}

bool DataLibrary::locate(const DataSetName& name, bool for_input, DataSetLocation& location, DataError& error) const {
  std::error_code ec;
  if (name.is_path()) {
    std::filesystem::path csv = name.path;
    // The extension is compared without case: "x.CSV" stays as it is, while "x.txt" becomes
    // "x.txt.csv".
    if (lower(csv.extension().string()) != ".csv") csv += ".csv";
    // The folder is recovered before the existence check, so a half-finished replacement is
    // completed before the file is looked for.
    open_folder(csv.parent_path());
    if (for_input && !std::filesystem::is_regular_file(csv, ec)) {
      return fail(error, ErrorKind::not_found, name.display(), 0, 0, csv.string());
    }
    location = location_of(csv, name.display());
    return true;
  }
  std::filesystem::path directory;
  if (!directory_of(name, directory, error)) return false;
  std::filesystem::path csv = find_member_file(directory, name.member);
  // An output without a unique existing file is created under the lower-case member name, so an
  // ambiguous match also lands there.
  if (csv.empty() && !for_input) csv = directory / (lower(name.member) + ".csv");
  if (csv.empty()) {
    return fail(error, ErrorKind::not_found, name.display(), 0, 0,
                (directory / (lower(name.member) + ".csv")).string());
  }
  location = location_of(csv, name.display());
  return true;
}

DataSetName DataLibrary::new_output_name() {
  for (;;) {
    // generated_ only grows, so a name is never given twice in a session; a number whose file
    // already exists is skipped, e.g. with data1.csv in WORK the first call gives DATA2.
    DataSetName name{"WORK", "DATA" + std::to_string(++generated_), ""};
    if (find_member_file(work_, name.member).empty()) return name;
  }
}

}  // namespace qor::data
