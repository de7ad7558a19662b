// A test's child process: a body run in a fork, quiet (its standard output and error go to
// /dev/null), telling the parent what it saw through a pipe, line by line. For what must happen
// in a process of its own: a kill at a chosen moment, a crash that must not take the test along.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace child {

struct Child {
    pid_t pid = -1;
    int fd = -1;  // the parent's end of the pipe
};

// Forks; the child runs body(fd) with fd its end of the pipe. The body must end the process
// (_exit), so that the child never returns into the test.
template <class F>
Child spawn(F body) {
    int p[2];
    if (::pipe(p) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        ::close(p[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        body(p[1]);
        ::_exit(0);
    }
    ::close(p[1]);
    return {pid, p[0]};
}

// One line from the child to the parent.
inline void say(int fd, const std::string& line) {
    const std::string l = line + "\n";
    const ssize_t n = ::write(fd, l.data(), l.size());
    (void)n;
}

// Everything the child writes until it closes its end; closes the parent's end.
inline std::string readToEnd(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// Waits for the child: its exit status, or 128 + the signal that ended it.
inline int wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace child
