// Device services and the debug log. Calls are recorded and passed to the backend.
#pragma once
#include <deque>
#include <string>
#include <vector>

namespace eng {

class Backend;

class Device {
public:
    explicit Device(Backend* backend) : backend_(backend) {}
    void vibrate(float seconds);
    bool openURL(const std::string& url);  // false when the platform cannot open it
    const std::vector<float>& vibrations() const { return vibrations_; }
    const std::vector<std::string>& openedURLs() const { return urls_; }

private:
    Backend* backend_;
    std::vector<float> vibrations_;
    std::vector<std::string> urls_;
};

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

struct LogLine {
    LogPriority priority;
    std::string tag;
    std::string text;
};

// printf-style debug log line. Kept in memory (the last 10000 lines) and written to standard
// error when QUILLOR_LOG is set in the environment (or at Warn and above, always).
void logPrint(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The game's plain debug line, tag "quillor".
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
const std::deque<LogLine>& logLines();
void clearLog();
// printf into a std::string.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace eng
