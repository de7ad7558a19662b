// A private X server for window tests: starts Xvfb on a free display (it picks the number and
// reports it through -displayfd), points DISPLAY at it, and stops it when the test ends.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// Construction does all the work: a pipe carries the display number from the spawned server back
// to the constructor, which blocks until a newline, end of file or timeout ends the wait. Callers
// check ok first, then read display or error. DISPLAY is changed for the whole process and stays
// set after destruction, so construct this before opening an X connection.
extern char** environ;

class Xvfb {
public:
    explicit Xvfb(const char* screen = "1280x1280x24") {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "pipe failed";
            return;
        }
        // The child inherits the write end under the same number, so the number can be passed as
        // text.
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            pid_ = 0;
            error = "cannot start Xvfb";
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // The 15 seconds apply to each byte, not to the whole reply.
        while (::poll(&p, 1, 15000) > 0) {
            char c;
            if (::read(fds[0], &c, 1) != 1) break;
            if (c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            error = "Xvfb reported no display";
            return;
        }
        display = ":" + number;
        ::setenv("DISPLAY", display.c_str(), 1);
        ok = true;
    }
    ~Xvfb() {
        // A server that started but reported no display still has its pid here, so it is stopped
        // and reaped too.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool ok = false;
    std::string display, error;

private:
    pid_t pid_ = 0;
};
