// Benchmark of the windowed array: sequential and random access over 10^6 activity-sized
// records (504 bytes), with the window holding all of them and holding 5 % of them.
// Reports accesses per second and the bytes written to the spill file.
//
// Usage: windowed_array_bench [records]   (default 1000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "base/windowed_array.h"
#include "host/runtime/service_root.h"
#include "host/runtime/step_runner.h"
#include "host/util/utility_file.h"
#include "qor/host_calls.h"

namespace {

// Times a windowed array of 504-byte records in three phases: appends that store each record's
// index in its first int, a sequential read that sums them, and random reads with WA_MODIFY that
// check each value against its index. main runs the whole procedure once with a window budget that
// fits every record and once with 5 % of them, each in its own procedure step. Each phase prints
// accesses per second, and the run ends with the bytes written to utility files and a checksum
// that keeps the reads from being optimised away.
constexpr int32_t kRecordSize = 504;
int32_t g_records = 1000000;
double g_window_share = 1.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(const char* what, int64_t accesses, double seconds) {
  std::printf("  %-28s %10.3f s  %12.0f accesses/s\n", what, seconds, accesses / seconds);
}

// Runs inside a procedure step so that pools and utility files behave as in a real run.
void run_benchmark() {
  // One record more than the share, in bytes: 10^6 records at 5 % gives 50001 × 504 = 25 200 504.
  int64_t budget = static_cast<int64_t>(g_records * g_window_share + 1) * kRecordSize;
  zep::WindowedArray* array = nullptr;
  if (zep::windowed_array_create(&array, &budget, kRecordSize) != 0) {
    std::fprintf(stderr, "cannot create the array\n");
    host_procedure_end(1016, 0);
  }
  // Taken after creation, so the figure printed at the end counts only what the accesses wrote.
  int64_t written_before = qor::util::utility_bytes_written();
  std::printf("window %.0f %% (%d records of %d bytes)\n", g_window_share * 100, g_records, kRecordSize);

  auto start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < g_records; ++i) {
    auto* record = static_cast<int32_t*>(zep::windowed_array_append(array, zep::WA_SEQUENTIAL));
    if (record == nullptr) host_procedure_end(1020, 0);
    *record = i;
  }
  report("sequential append", g_records, seconds_since(start));

  start = std::chrono::steady_clock::now();
  int64_t sum = 0;
  for (int32_t i = 0; i < g_records; ++i)
    sum += *static_cast<int32_t*>(zep::windowed_array_get(array, i, zep::WA_READ | zep::WA_SEQUENTIAL));
  report("sequential read", g_records, seconds_since(start));

  std::mt19937 random(12345);
  std::uniform_int_distribution<int32_t> pick(0, g_records - 1);
  // With the full window there are 10^6 random accesses; at 5 % only 1/20 as many (50000), to
  // bound the time spent spilling.
  const int32_t random_accesses = g_window_share >= 1.0 ? g_records : g_records / 20;
  start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < random_accesses; ++i) {
    int32_t index = pick(random);
    auto* record = static_cast<int32_t*>(zep::windowed_array_get(array, index, zep::WA_READ | zep::WA_MODIFY));
    // A record whose value is not its own index means the round trip through the spill file lost
    // data.
    if (record == nullptr || *record != index) host_procedure_end(9999, 0);
    sum += *record;
  }
  report("random read and modify", random_accesses, seconds_since(start));
  std::printf("  spill file bytes written: %lld (checksum %lld)\n",
              static_cast<long long>(qor::util::utility_bytes_written() - written_before), static_cast<long long>(sum));
  zep::windowed_array_destroy(&array);
  host_procedure_end(0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_records = std::atoi(argv[1]);
  if (g_records < 1) {
    std::fprintf(stderr, "usage: windowed_array_bench [records]\n");
    return 2;
  }
  ServiceRoot& root = qor::runtime::service_root();
  qor_module_root = &root;
  qor::runtime::StepSource step{"BENCH", {{"PROC BENCH", 1, 1}}};
  // Each share runs as a separate procedure step with a new array.
  for (double share : {1.0, 0.05}) {
    g_window_share = share;
    if (qor::runtime::run_procedure(root, step, &run_benchmark) != 0) return 1;
  }
  return 0;
}
