// The I/O-only baseline of the schedule benchmark: what the data library alone costs for the
// data sets of a schedule run. It reads DATA= (network.csv, every cell decoded, its variables
// taken from the sidecar or inferred as `qor` does) and writes `baseline.csv` with one row per
// input row and the variables of the schedule data set OUT= (the activity, its successors and
// duration carried, four dates in DATE7. and two floats).
//
// Usage: io_baseline DIRECTORY
//
// The computed columns hold cheap stand-in values: the point is the encoding and writing cost,
// not the schedule. The output is committed like a real data set and left for inspection.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/data/data_set_reader.h"
#include "host/data/data_set_writer.h"

namespace {

using qor::data::DataError;
using qor::data::DataSetLocation;
using qor::data::DataSetMeta;
using qor::data::Variable;
using qor::data::VarType;

int fail(const DataError& e) {
  std::fprintf(stderr, "io_baseline: %s\n", qor::data::describe(e).c_str());
  return 1;
}

DataSetLocation location_of(const std::filesystem::path& dir, const std::string& member) {
  return {dir / (member + ".csv"), dir / (member + ".csv-metadata.json"), "WORK." + member};
}

// The OUT= variables of a schedule run without progress data: the carried input variables
// (activity, successors, duration) and the dates and floats.
DataSetMeta schedule_meta(const DataSetMeta& input, std::vector<int>& carried) {
  DataSetMeta out;
  out.type = "SCHEDULE";
  out.label = "Project schedule in units: DAY";
  for (const char* name : {"act", "succ1", "succ2", "succ3", "dur"}) {
    const int v = qor::data::find_variable(input, name);
    if (v == 0) continue;
    out.variables.push_back(input.variables[static_cast<size_t>(v - 1)]);
    carried.push_back(v - 1);
  }
  const qor::data::FormatSpec date{"DATE", 7, 0};
  for (const char* name : {"E_START", "E_FINISH", "L_START", "L_FINISH"})
    out.variables.push_back(Variable{name, VarType::numeric, 8, name, date, {}});
  for (const char* name : {"T_FLOAT", "F_FLOAT"})
    out.variables.push_back(Variable{name, VarType::numeric, 8, name, {}, {}});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: io_baseline DIRECTORY\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const DataSetLocation in_loc = location_of(dir, "network");
  DataError e;
  DataSetMeta in_meta;
  if (!qor::data::load_meta(in_loc, in_meta, e)) return fail(e);
  auto reader = qor::data::DataSetReader::open(in_loc, in_meta, {}, e);
  if (reader == nullptr) return fail(e);

  std::vector<int> carried;
  const DataSetMeta out_meta = schedule_meta(reader->meta(), carried);
  auto writer = qor::data::DataSetWriter::create(location_of(dir, "baseline"), out_meta, {}, e);
  if (writer == nullptr) return fail(e);
  const auto& in_layout = reader->layout();
  const auto& out_layout = writer->defined_layout();
  std::vector<char> row(static_cast<size_t>(out_layout.length));

  long rows = 0;
  while (reader->next() == qor::data::DataSetReader::ReadResult::row) {
    size_t k = 0;
    for (; k < carried.size(); ++k) {
      const auto& v = reader->meta().variables[static_cast<size_t>(carried[k])];
      std::memcpy(row.data() + out_layout.offsets[k],
                  reader->observation() + in_layout.offsets[static_cast<size_t>(carried[k])],
                  static_cast<size_t>(v.length));
    }
    const double day = 24000.0 + static_cast<double>(rows % 1500);
    const double values[6] = {day, day + 4, day + 2, day + 6, 2, 1};
    for (double value : values) std::memcpy(row.data() + out_layout.offsets[k++], &value, sizeof value);
    if (!writer->write(row.data())) return fail(writer->error());
    ++rows;
  }
  if (!reader->error().ok()) return fail(reader->error());
  writer->set_type_and_label(out_meta.type, out_meta.label);
  if (!writer->finish() || !writer->commit()) return fail(writer->error());
  std::printf("io_baseline: %ld rows read and written\n", rows);
  return 0;
}
