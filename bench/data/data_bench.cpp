// Benchmarks the data library: writes and reads a generated data set of N rows and 10 columns
// (numbers, dates, datetimes, short texts) and compares both with `wc -l` on the same file.
// Both are timed with the library's worker threads (as the host uses it) and on one thread.
//
// Usage: data_bench [ROWS] [DIRECTORY]     (defaults: 1000000 rows, the system's temp folder)
//
// Every timing is the best of three runs, so the file is in the page cache for all of them,
// as it is for `wc -l`. Beside the wall time of that run, its processor time is given: on the
// calling thread (the part that threads cannot share out) and in the whole process, so that a
// busy machine can be told from a slow library. Build without sanitizers (-DQOR_SANITIZE=OFF)
// for meaningful numbers.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/data/data_set_reader.h"
#include "host/data/data_set_writer.h"

namespace {

using qor::data::DataError;
using qor::data::DataSetLocation;
using qor::data::DataSetMeta;
using qor::data::VarType;

DataSetMeta bench_meta() {
  DataSetMeta m;
  m.type = "BENCH";
  m.variables = {
      {"ID", VarType::numeric, 8, "Row number", {}, {}},
      {"NAME", VarType::character, 8, "Short text", {}, {}},
      {"START", VarType::numeric, 8, "Start", {"DATE", 9, 0}, {}},
      {"FINISH", VarType::numeric, 8, "Finish", {"DATE", 9, 0}, {}},
      {"DUR", VarType::numeric, 8, "Duration", {}, {}},
      {"COST", VarType::numeric, 8, "Cost", {"", 12, 2}, {}},
      {"STAMP", VarType::numeric, 8, "Time stamp", {"DATETIME", 19, 0}, {}},
      {"PCT", VarType::numeric, 8, "Percent", {}, {}},
      {"RES", VarType::character, 8, "Resource", {}, {}},
      {"FLOAT", VarType::numeric, 8, "Float", {}, {}},
  };
  return m;
}

// Fills one observation (layout of bench_meta) for row i.
void fill_row(std::mt19937_64& g, int64_t i, std::vector<char>& row, const qor::data::ObservationLayout& layout) {
  static const char* kNames[] = {"Dig", "Pour", "Frame", "Roof", "Wire", "Paint, 2", "Tile"};
  static const char* kRes[] = {"CREW", "CRANE", "WELDER", "TRUCK"};
  auto num = [&](int var, double v) { std::memcpy(row.data() + layout.offsets[var], &v, 8); };
  auto text = [&](int var, const char* s) {
    char* f = row.data() + layout.offsets[var];
    std::memset(f, ' ', 8);
    std::memcpy(f, s, std::strlen(s));
  };
  const double start = 24000.0 + static_cast<double>(g() % 2000);
  num(0, static_cast<double>(i + 1));
  text(1, kNames[g() % 7]);
  num(2, start);
  num(3, start + static_cast<double>(g() % 30));
  num(4, static_cast<double>(g() % 400) / 4.0);
  num(5, static_cast<double>(g() % 10000000) / 100.0);
  num(6, start * 86400.0 + static_cast<double>(g() % 86400));
  num(7, static_cast<double>(g() % 101));
  text(8, kRes[g() % 4]);
  num(9, static_cast<double>(g() % 1000) / 8.0);
}

// Wall and processor seconds of the fastest of three runs.
struct Timing {
  double wall = 1e300;
  double thread_cpu = 0;   // of the calling thread
  double process_cpu = 0;  // of every thread of the process
};

double cpu_seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Timing time_of(const std::function<void()>& work) {
  Timing best;
  for (int run = 0; run < 3; ++run) {
    const double thread0 = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    auto t0 = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> wall_time = std::chrono::steady_clock::now() - t0;
    const double wall = wall_time.count();
    if (wall < best.wall) {
      best = {wall, cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - thread0, cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process0};
    }
  }
  return best;
}

void die(const DataError& e) {
  std::fprintf(stderr, "data_bench: %s\n", qor::data::describe(e).c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  DataSetLocation loc{dir / "qor_data_bench.csv", dir / "qor_data_bench.csv-metadata.json", "WORK.QOR_DATA_BENCH"};
  const DataSetMeta meta = bench_meta();
  const qor::data::ObservationLayout layout = qor::data::layout_of(meta);

  // The rows are made before timing, so the write measures the library only.
  std::mt19937_64 g(1960);
  std::vector<std::vector<char>> data(static_cast<size_t>(rows), std::vector<char>(static_cast<size_t>(layout.length)));
  for (int64_t i = 0; i < rows; ++i) fill_row(g, i, data[static_cast<size_t>(i)], layout);

  auto write_with = [&](const qor::data::ParallelWriteTuning& threads) {
    return time_of([&] {
      DataError e;
      auto w = qor::data::DataSetWriter::create(loc, meta, {}, e, threads);
      if (w == nullptr) die(e);
      for (const auto& row : data) {
        if (!w->write(row.data())) die(w->error());
      }
      if (!w->finish() || !w->commit()) die(w->error());
    });
  };
  int64_t read_rows = 0;
  auto read_with = [&](const qor::data::ParallelReadTuning& threads) {
    return time_of([&] {
      DataError e;
      DataSetMeta stored;
      if (!qor::data::load_meta(loc, stored, e)) die(e);
      auto r = qor::data::DataSetReader::open(loc, stored, {}, e, threads);
      if (r == nullptr) die(e);
      read_rows = 0;
      while (r->next() == qor::data::DataSetReader::ReadResult::row) ++read_rows;
      if (!r->error().ok()) die(r->error());
    });
  };
  const Timing write_one = write_with(qor::data::ParallelWriteTuning{});
  const Timing write_many = write_with(qor::data::default_parallel_write());
  const Timing read_one = read_with(qor::data::ParallelReadTuning{});
  const Timing read_many = read_with(qor::data::default_parallel_read());

  const std::string wc = "wc -l '" + loc.csv.string() + "' > /dev/null";
  const Timing wc_time = time_of([&] {
    if (std::system(wc.c_str()) != 0) std::exit(1);
  });

  const double mb = static_cast<double>(std::filesystem::file_size(loc.csv)) / 1e6;
  std::printf("rows %lld, columns 10, file %.1f MB, rows read back %lld, worker threads %d\n",
              static_cast<long long>(rows), mb, static_cast<long long>(read_rows),
              qor::data::default_parallel_read().workers);
  std::printf("%-14s %7s %9s %7s  %7s %7s\n", "", "wall s", "MB/s", "x wc", "cpu s", "all s");
  auto line = [&](const char* what, const Timing& t) {
    std::printf("%-14s %7.3f %9.1f %7.2f  %7.3f %7.3f\n", what, t.wall, mb / t.wall, t.wall / wc_time.wall,
                t.thread_cpu, t.process_cpu);
  };
  std::printf("%-14s %7.3f %9.1f\n", "wc -l", wc_time.wall, mb / wc_time.wall);
  line("write", write_many);
  line("write, 1 thr", write_one);
  line("read", read_many);
  line("read, 1 thr", read_one);
  std::printf("goals: write within 8 x wc -l, read within 5 x wc -l\n");
  std::filesystem::remove(loc.csv);
  std::filesystem::remove(loc.sidecar);
  return read_rows == rows ? 0 : 1;
}
