// Generates an activity-on-node project of N activities for the schedule benchmark: the
// activity data set, a holiday data set and the program that schedules them with `qor`.
//
// Usage: network_gen N DIRECTORY [SEED]
//
// Writes into DIRECTORY:
//   network.csv   act, dur, succ1..succ3, lag1..lag3 (one row per activity)
//   holidays.csv  hstart, hfinish (ten years of public holidays and a year-end break)
//   schedule.qor  PROC ZEP with DATE=, INTERVAL=WEEKDAY and HOLIDATA=, OUT=schedule
//
// The network is layered so that its critical path, and so the span of dates that the
// calendar arithmetic walks, stays a few years long whatever N is: activities 0..N-2 fall into
// kLayers layers of equal width, and the last activity is the finish milestone. Invariants:
//  (1) every activity outside the last layer has 2 or 3 distinct successors in the next
//      layer, the first at its own relative position there, so every activity outside the
//      first layer has a predecessor; activities of the last layer precede the finish
//      milestone only;
//  (2) links only go from a layer to the next, so the network has no cycle;
//  (3) about one link in eight carries a lag text (FS, SS or FF of 1 to 3 days), and about
//      one activity in fifty is a milestone of duration 0;
//  (4) the output depends only on N and SEED.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "../layered_network.h"

namespace {

constexpr long kLayers = 100;

using bench::Layers;

std::string name_of(long activity, long count) {
  if (activity == count - 1) return "FINISH";
  char text[24];
  std::snprintf(text, sizeof text, "T%07ld", activity);
  return text;
}

std::string lag_text(std::mt19937_64& g) {
  static const char* kTypes[] = {"FS", "SS", "FF"};
  if (g() % 8 != 0) return "";
  return std::string(kTypes[g() % 3]) + "_" + std::to_string(1 + g() % 3);
}

bool write_network(const std::filesystem::path& file, long count, unsigned long seed) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  std::mt19937_64 g(seed);
  const Layers layers{count - 1, kLayers};
  std::fputs("act,dur,succ1,succ2,succ3,lag1,lag2,lag3\n", out);
  for (long a = 0; a < count; ++a) {
    const long duration = a == count - 1 || g() % 50 == 0 ? 0 : 1 + static_cast<long>(g() % 10);
    long successors[3] = {-1, -1, -1};
    if (a < count - 1) {
      const long layer = layers.of(a);
      if (layer == kLayers - 1) {
        successors[0] = count - 1;
      } else {
        bench::pick_successors(layers, a, layer, 2 + static_cast<long>(g() % 2), g, successors);
      }
    }
    std::fprintf(out, "%s,%ld", name_of(a, count).c_str(), duration);
    for (long s : successors) std::fprintf(out, ",%s", s < 0 ? "" : name_of(s, count).c_str());
    for (long s : successors) std::fprintf(out, ",%s", s < 0 ? "" : lag_text(g).c_str());
    std::fputc('\n', out);
  }
  return std::fclose(out) == 0;
}

bool write_holidays(const std::filesystem::path& file) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  std::fputs("hstart,hfinish\n", out);
  for (int year = 2027; year <= 2036; ++year) {
    std::fprintf(out, "%d-01-01,\n", year);
    std::fprintf(out, "%d-05-01,\n", year);
    std::fprintf(out, "%d-07-14,\n", year);
    std::fprintf(out, "%d-11-11,\n", year);
    std::fprintf(out, "%d-12-24,%d-12-31\n", year, year);
  }
  return std::fclose(out) == 0;
}

bool write_program(const std::filesystem::path& file) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  std::fputs(
      "/* Schedule benchmark: a generated network on a weekday calendar with holidays. */\n"
      "proc zep data=network out=schedule date='04JAN2027'd interval=weekday "
      "holidata=holidays;\n"
      "  activity act;\n"
      "  duration dur;\n"
      "  successor succ1 succ2 succ3 / lag=(lag1 lag2 lag3);\n"
      "  holiday hstart / holifin=hfinish;\n"
      "run;\n"
      "%put &_QXZEP_;\n",
      out);
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: network_gen N DIRECTORY [SEED]\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  const std::filesystem::path dir = argv[2];
  const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;
  if (count <= 3 * kLayers || count > 9999999) {  // layers at least three wide
    std::fprintf(stderr, "network_gen: N must lie between %ld and 9999999\n", 3 * kLayers + 1);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!write_network(dir / "network.csv", count, seed) || !write_holidays(dir / "holidays.csv") ||
      !write_program(dir / "schedule.qor")) {
    std::fprintf(stderr, "network_gen: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
