// libFuzzer target: reads arbitrary bytes as a data set of the data library, a CSV file with or
// without its metadata sidecar, through the data-set options, and checks the reader's promises.
//
// The input is split at NUL bytes: the CSV text, then (when present) the sidecar's JSON, then
// (when present) the text of the input data-set options. Both files are written to a temporary
// folder that lives as long as the process. Any crash, hang, sanitizer report or broken promise
// is a finding: a reader that opened either reads to its end or stops with an error naming the
// file, and without options counts as many observations as it gave.
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "host/data/data_set_options.h"
#include "host/data/data_set_reader.h"

namespace {

constexpr int64_t kMaxRows = 100000;  // enough for any input the fuzzer makes

struct Folder {
  std::filesystem::path path;
  Folder() {
    path = std::filesystem::temp_directory_path() / ("qor-reader-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The next part of the input up to a NUL byte (or its end); false when nothing is left.
bool next_part(std::string_view& input, std::string_view& part) {
  if (input.data() == nullptr) return false;
  size_t end = input.find('\0');
  part = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  using namespace qor::data;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view csv, sidecar, options_text;
  next_part(input, csv);
  bool has_sidecar = next_part(input, sidecar);
  bool has_options = next_part(input, options_text);

  DataSetLocation location{folder.path / "fuzz.csv", folder.path / "fuzz.csv-metadata.json", "FUZZ"};
  write_file(location.csv, csv);
  std::error_code ec;
  if (has_sidecar) {
    write_file(location.sidecar, sidecar);
  } else {
    std::filesystem::remove(location.sidecar, ec);
  }

  DataSetMeta meta;
  DataError error;
  if (!load_meta(location, meta, error)) return 0;
  DataSetOptions options;
  if (has_options && !parse_data_set_options(options_text, DataSetRole::input, "FUZZ", options, error)) {
    return 0;
  }
  std::unique_ptr<DataSetReader> reader = DataSetReader::open(location, meta, options, error);
  if (reader == nullptr) return 0;
  int64_t rows = 0;
  DataSetReader::ReadResult result;
  while ((result = reader->next()) == DataSetReader::ReadResult::row && rows < kMaxRows) ++rows;
  if (result == DataSetReader::ReadResult::error && reader->error().file.empty()) std::abort();
  if (result == DataSetReader::ReadResult::end && !has_options && reader->rewind() &&
      reader->observation_count() != rows) {
    std::abort();
  }
  return 0;
}
