// Runs commands side by side: round after round, each command once per round in turn, and
// reports each command's median, fastest and slowest wall time and its median's ratio to the
// first command's. Alternating keeps a changing machine load from favouring one command.
//
// Usage: startup_bench ROUNDS COMMAND... (each COMMAND one shell word list, run by /bin/sh -c
// with its output discarded). Exits 1 when a command fails.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Wall seconds of one run of `command`, or a negative value when it failed.
double run_once(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench ROUNDS COMMAND...\n");
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  std::vector<std::string> commands(argv + 2, argv + argc);
  std::vector<std::vector<double>> times(commands.size());
  for (int r = 0; r < rounds; ++r)
    for (size_t c = 0; c < commands.size(); ++c) {
      double t = run_once(commands[c]);
      if (t < 0) {
        std::fprintf(stderr, "startup_bench: failed: %s\n", commands[c].c_str());
        return 1;
      }
      times[c].push_back(t);
    }
  double base = median(times[0]);
  std::printf("| command | median ms | fastest ms | slowest ms | median / first |\n|---|---|---|---|---|\n");
  for (size_t c = 0; c < commands.size(); ++c) {
    auto [lo, hi] = std::minmax_element(times[c].begin(), times[c].end());
    double m = median(times[c]);
    std::printf("| `%s` | %.2f | %.2f | %.2f | %.2f |\n", commands[c].c_str(), m * 1e3, *lo * 1e3, *hi * 1e3,
                m / base);
  }
  return 0;
}
