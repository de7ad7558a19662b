// Device services (vibration, open-URL) recorded and passed to the backend, and the debug log:
// printf-style lines with priority and tag, kept in memory and echoed to standard error.
#include "engine/device.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/backend.h"

namespace eng {

void Device::vibrate(float seconds) {
    // The record is written before the backend is consulted, so it also holds requests made when
    // backend_ is null.
    vibrations_.push_back(seconds);
    if (backend_) backend_->vibrate(seconds);
}

bool Device::openURL(const std::string& url) {
    urls_.push_back(url);
    // Without a backend the answer is false, yet the URL stays in urls_: that list holds what was
    // asked for, not what opened.
    return backend_ ? backend_->openURL(url) : false;
}

namespace {

constexpr size_t kLogKeep = 10000;

struct LogState {
    std::mutex mutex;  // the host may log from its own threads
    // A deque: the oldest line goes in constant time once the log is full, and a growing log
    // never moves its lines (a vector's erase at the front and its doublings were one line's
    // cost times thousands, inside whatever logged: a swipe logs its slide).
    std::deque<LogLine> lines;
    // Read once, when logState() first builds the state; changing the variable later in the run
    // has no effect.
    bool echoAll = std::getenv("QUILLOR_LOG") != nullptr;
};

LogState& logState() {
    // Built on first use, so logging works even from another file's static initialiser, and C++
    // makes that first construction thread-safe.
    static LogState state;
    return state;
}

char priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose: return 'V';
        case LogPriority::Debug: return 'D';
        case LogPriority::Info: return 'I';
        case LogPriority::Warn: return 'W';
        case LogPriority::Error: return 'E';
    }
    return '?';
}

std::string vformat(const char* fmt, va_list args) {
    va_list copy;
    // vsnprintf uses up the list it is given. The first pass takes the copy, which leaves args
    // intact for a second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    // n excludes the terminator: 255 characters fit in small, while 256 would be cut and need the
    // second pass at exact size.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n), '\0');
    // The extra byte is the terminator, which lands on the string's own closing null.
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

void append(LogPriority priority, const char* tag, std::string text) {
    LogState& st = logState();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.echoAll || priority >= LogPriority::Warn)
        std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), tag, text.c_str());
    if (st.lines.size() >= kLogKeep) st.lines.pop_front();
    st.lines.push_back({priority, tag ? tag : "", std::move(text)});
}

}  // namespace

void logPrint(LogPriority priority, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    append(priority, tag, std::move(text));
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    append(LogPriority::Debug, "quillor", std::move(text));
}

const std::deque<LogLine>& logLines() { return logState().lines; }

void clearLog() {
    LogState& st = logState();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.lines.clear();
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    return text;
}

}  // namespace eng
