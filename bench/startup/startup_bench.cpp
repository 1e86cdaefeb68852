// Runs commands side by side: round after round, each command once per round in turn, and
// reports each command's median, fastest and slowest wall time and its median's ratio to the
// first command's, and the same for the processor time (user + system) that it used, which a
// busy machine disturbs less. Alternating keeps a changing load from favouring one command.
//
// Usage: startup_bench ROUNDS COMMAND... (each COMMAND a program and its arguments in one
// argument, split at blanks and run directly, without a shell, its output discarded). Exits 1
// when a command fails.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> words(const std::string& command) {
  std::istringstream in(command);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Times {
  double wall = -1;  // negative when the command failed
  double processor = 0;
};

double seconds(const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; }

// Wall and processor seconds of one run of `command`.
Times run_once(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& w : command) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return Times{};
  Times t;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.processor = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) t.wall = -1;
  return t;
}

void report(const char* what, const std::vector<std::string>& commands, const std::vector<std::vector<double>>& times) {
  double base = median(times[0]);
  std::printf("\n%s\n\n| command | median ms | fastest ms | slowest ms | median / first |\n|---|---|---|---|---|\n",
              what);
  for (size_t c = 0; c < commands.size(); ++c) {
    auto [lo, hi] = std::minmax_element(times[c].begin(), times[c].end());
    double m = median(times[c]);
    std::printf("| `%s` | %.2f | %.2f | %.2f | %.2f |\n", commands[c].c_str(), m * 1e3, *lo * 1e3, *hi * 1e3, m / base);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench ROUNDS COMMAND...\n");
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  std::vector<std::string> commands(argv + 2, argv + argc);
  std::vector<std::vector<double>> wall(commands.size()), processor(commands.size());
  for (int r = 0; r < rounds; ++r)
    for (size_t c = 0; c < commands.size(); ++c) {
      Times t = run_once(words(commands[c]));
      if (t.wall < 0) {
        std::fprintf(stderr, "startup_bench: failed: %s\n", commands[c].c_str());
        return 1;
      }
      wall[c].push_back(t.wall);
      processor[c].push_back(t.processor);
    }
  std::printf("%d rounds.\n", rounds);
  report("Wall time:", commands, wall);
  report("Processor time (user + system):", commands, processor);
  return 0;
}
