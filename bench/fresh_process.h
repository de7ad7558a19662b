// Cold figures from fresh processes: a program is started by exec (posix_spawn), so nothing of
// the measuring process — its loaded libraries, heap, opened files or caches — is handed on.
// A benchmark program measures its own cold case by starting itself again with `--fresh NAME`:
// freshMain() then runs that probe alone, prints its seconds and exits.
#pragma once
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace fresh {

struct Run {
    bool ok = false;
    std::string error;       // why not, when !ok
    std::string out;         // its standard output
    double firstOutput = 0;  // seconds from the spawn to its first output byte (0: it printed nothing)
    double seconds = 0;      // the probe's own figure (first word of its output)
    double wall = 0;         // seconds from the spawn to its exit
    long peakKb = 0;         // its peak resident memory
};

// Starts `argv` (argv[0] a path) and reads its standard output to the end; a failed exit or a
// signal is an error.
inline Run spawn(const std::vector<std::string>& argv) {
    Run r;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        r.error = "pipe failed";
        return r;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        r.error = argv[0] + ": cannot start: " + std::strerror(rc);
        return r;
    }
    char buf[4096];
    bool first = true;
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        if (first) r.firstOutput = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        first = false;
        r.out.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.peakKb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        r.error = argv[0] + " exited with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        return r;
    }
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.seconds = std::strtod(r.out.c_str(), nullptr);
    r.ok = true;
    return r;
}

inline std::string selfPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The probe's own figure, measured in `runs` fresh copies of this program; each iteration of
// the benchmark is one fresh process, timed manually with that figure. Reports the median and
// the slowest as counters. Errors (a probe that failed, printed nothing or measured nothing)
// end the benchmark with SkipWithError.
inline void measure(benchmark::State& state, const std::string& probe, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{selfPath(), "--fresh", probe};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::vector<double> seen;
    for (auto _ : state) {
        Run r = spawn(argv);
        if (!r.ok || !(r.seconds > 0)) {
            state.SkipWithError((r.ok ? probe + " measured nothing: " + r.out : r.error).c_str());
            return;
        }
        state.SetIterationTime(r.seconds);
        seen.push_back(r.seconds);
    }
    std::sort(seen.begin(), seen.end());
    if (seen.empty()) return;
    state.counters["median_ms"] = seen[seen.size() / 2] * 1e3;
    state.counters["slowest_ms"] = seen.back() * 1e3;
}

using Probe = std::function<double(int argc, char** argv)>;  // seconds, or <= 0 on failure

// Call first in main(): runs the probe named after `--fresh` and exits, or returns to run the
// benchmarks.
inline void freshMain(int argc, char** argv, const std::map<std::string, Probe>& probes) {
    if (argc < 3 || std::strcmp(argv[1], "--fresh") != 0) return;
    auto it = probes.find(argv[2]);
    if (it == probes.end()) {
        std::fprintf(stderr, "%s: no probe %s\n", argv[0], argv[2]);
        std::exit(2);
    }
    const double seconds = it->second(argc - 3, argv + 3);
    if (!(seconds > 0)) std::exit(1);
    std::printf("%.9f\n", seconds);
    std::fflush(stdout);
    std::_Exit(0);  // the figure is out; the process's teardown is not part of it
}

}  // namespace fresh
