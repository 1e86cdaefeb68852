// Generates a layered activity-on-node project with three renewable resources for the
// resource-constrained width benchmark: the activity data set, the resource levels and the
// program that schedules them with `qor`.
//
// Usage: rcs_network_gen N SHAPE DIRECTORY [SEED [OPTIONS]]
//   SHAPE    narrow: layers of 50 activities (N / 50 layers, the ready set stays small)
//            wide:   100 layers (each N / 100 wide, the ready set grows with N)
//   OPTIONS  words added to the RESOURCE statement's options (for example "updtsched",
//            "reorder" or "splitflag", which makes every activity of two days or more
//            splittable), so that the same network runs under the scheduler's options; the
//            word "tree" instead adds a project tree: every run of 10 consecutive activities
//            gets a summary task of its own (a `parent` column and a PROJECT statement)
//
// Writes into DIRECTORY:
//   network.csv  act, dur, succ1..succ3, r1..r3[, parent] (one row per activity)
//   levels.csv   per, r1..r3 (one level row from the start date)
//   schedule.qor PROC ZEP with RESOURCEIN=levels, OUT=, and RESOURCESCHED=
//
// Invariants:
//  (1) every activity outside the last layer has 1 to 3 distinct successors in the next layer,
//      the first at its own relative position there, so every activity outside the first
//      layer has a predecessor;
//  (2) links only go from a layer to the next, so the network has no cycle;
//  (3) every activity needs 1 to 3 units of at least one resource, never more than the level,
//      so every schedule exists;
//  (4) the output depends only on N, SHAPE, SEED and OPTIONS, and the activities, durations,
//      links and needs only on N, SHAPE and SEED: a tree or an option changes nothing else.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "../layered_network.h"

namespace {

constexpr long kNarrowWidth = 50;
constexpr long kWideLayers = 100;
constexpr int kResources = 3;
constexpr long kLevels[kResources] = {30, 25, 20};
constexpr long kGroupSize = 10;  // activities under one summary task with a tree

using bench::Layers;

std::string name_of(long activity) {
  char text[24];
  std::snprintf(text, sizeof text, "T%07ld", activity);
  return text;
}

// The options split into the generator's own word "tree" and the RESOURCE statement's words.
struct Options {
  bool tree = false;
  std::string resource;
};

Options options_of(const char* text) {
  Options o;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (word == "tree") {
      o.tree = true;
    } else {
      o.resource += (o.resource.empty() ? "" : " ") + word;
    }
  }
  return o;
}

bool write_network(const std::filesystem::path& file, const Layers& layers, unsigned long seed, bool tree) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  std::mt19937_64 g(seed);
  std::fputs(tree ? "act,dur,succ1,succ2,succ3,r1,r2,r3,parent\n" : "act,dur,succ1,succ2,succ3,r1,r2,r3\n", out);
  for (long a = 0; a < layers.activities; ++a) {
    const long duration = 1 + static_cast<long>(g() % 8);
    long successors[3] = {-1, -1, -1};
    const long layer = layers.of(a);
    if (layer < layers.count - 1) {
      const long wanted = std::min(layers.size(layer + 1), 1 + static_cast<long>(g() % 3));
      bench::pick_successors(layers, a, layer, wanted, g, successors);
    }
    long needs[kResources] = {0, 0, 0};
    needs[g() % kResources] = 1 + static_cast<long>(g() % 3);
    for (int r = 0; r < kResources; ++r)
      if (needs[r] == 0 && g() % 3 == 0) needs[r] = 1 + static_cast<long>(g() % 2);
    std::fprintf(out, "%s,%ld", name_of(a).c_str(), duration);
    for (long s : successors) std::fprintf(out, ",%s", s < 0 ? "" : name_of(s).c_str());
    for (long n : needs) n == 0 ? std::fputs(",", out) : std::fprintf(out, ",%ld", n);
    if (tree) std::fprintf(out, ",S%07ld", a / kGroupSize);
    std::fputc('\n', out);
  }
  return std::fclose(out) == 0;
}

bool write_levels(const std::filesystem::path& file) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  std::fprintf(out, "per,r1,r2,r3\n2027-01-04,%ld,%ld,%ld\n", kLevels[0], kLevels[1], kLevels[2]);
  return std::fclose(out) == 0;
}

bool write_program(const std::filesystem::path& file, const Options& options) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  std::fprintf(out,
               "/* Width benchmark: a layered network with three resources. */\n"
               "proc zep data=network out=schedule resourcein=levels resourcesched=rsched "
               "date='04JAN2027'd interval=day;\n"
               "  activity act;\n"
               "  duration dur;\n"
               "  successor succ1 succ2 succ3;\n"
               "  resource r1 r2 r3 / period=per %s;\n"
               "%s"
               "run;\n"
               "%%put &_QXZEP_;\n",
               options.resource.c_str(), options.tree ? "  project parent;\n" : "");
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[2], "narrow") != 0 && std::strcmp(argv[2], "wide") != 0)) {
    std::fprintf(stderr, "usage: rcs_network_gen N narrow|wide DIRECTORY [SEED [OPTIONS]]\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  const bool wide = std::strcmp(argv[2], "wide") == 0;
  const std::filesystem::path dir = argv[3];
  const unsigned long seed = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1;
  const Options options = options_of(argc > 5 ? argv[5] : "");
  if (count < 3 * kWideLayers || count > 9999999) {  // wide layers at least three activities
    std::fprintf(stderr, "rcs_network_gen: N must lie between %ld and 9999999\n", 3 * kWideLayers);
    return 2;
  }
  const Layers layers{count, wide ? kWideLayers : (count + kNarrowWidth - 1) / kNarrowWidth};
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!write_network(dir / "network.csv", layers, seed, options.tree) || !write_levels(dir / "levels.csv") ||
      !write_program(dir / "schedule.qor", options)) {
    std::fprintf(stderr, "rcs_network_gen: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
