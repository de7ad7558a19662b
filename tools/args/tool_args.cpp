// The tools' shared command-line reader (see the header).
#include "tools/args/tool_args.h"

#include "engine/store.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace tool {

namespace {

// Any number, to tell a negative number (a positional word) from an option.
constexpr double kHuge = std::numeric_limits<double>::infinity();

std::string range(long long lo, long long hi) { return std::to_string(lo) + " to " + std::to_string(hi); }

// %g leaves out trailing zeros, so 0.0 and 60.0 read "0 to 60" in the message.
std::string range(double lo, double hi) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%g to %g", lo, hi);
    return buf;
}

}  // namespace

Args::Args(std::string program, int argc, char** argv) : program_(std::move(program)) {
    // Starts at 1 because argv[0] is the program itself, whose name is passed separately.
    for (int i = 1; i < argc; ++i) words_.emplace_back(argv[i]);
}

Args::Args(std::string program, std::vector<std::string> words) : program_(std::move(program)), words_(std::move(words)) {}

bool Args::flag(const char* name) {
    if (!more() || words_[at_] != name) return false;
    ++at_;
    return true;
}

// True means the name matched, not that a value was found: the caller's chain of tests stops
// there, and failed() tells whether `out` was filled.
bool Args::valueFor(const char* name, std::string& out) {
    if (!more() || words_[at_] != name) return false;
    ++at_;
    // An empty word counts as a missing value. A word that starts with '-' is accepted, so in
    // `--nodes --plan` the value is "--plan", which whole() then refuses as a number.
    if (at_ >= words_.size() || words_[at_].empty()) {
        fail(std::string(name) + " needs a value");
        return true;
    }
    out = words_[at_++];
    return true;
}

bool Args::text(const char* name, std::string& out) { return valueFor(name, out); }

bool Args::whole(const char* name, long long lo, long long hi, long long& out) {
    std::string v;
    if (!valueFor(name, v)) return false;
    if (failed()) return true;
    // `out` changes only on success, so a caller's default survives a bad value.
    if (auto n = wholeNumber(v, lo, hi)) out = *n;
    else fail(std::string(name) + ": `" + v + "` is not a whole number from " + range(lo, hi));
    return true;
}

bool Args::decimal(const char* name, double lo, double hi, double& out) {
    std::string v;
    if (!valueFor(name, v)) return false;
    if (failed()) return true;
    if (auto d = decimalNumber(v, lo, hi)) out = *d;
    else fail(std::string(name) + ": `" + v + "` is not a decimal number from " + range(lo, hi));
    return true;
}

bool Args::positional(std::string& out) {
    if (!more()) return false;
    const std::string& w = words_[at_];
    // A negative number such as "-3" is positional although it starts with '-', as is "-" alone;
    // "--seed" is neither and is left for the option tests or unknown().
    if (w.empty() || (w[0] == '-' && w != "-" && !decimalNumber(w, -kHuge, kHuge))) return false;
    out = w;
    ++at_;
    return true;
}

bool Args::positionalWhole(const char* what, long long lo, long long hi, long long& out) {
    std::string w;
    // The word is taken before it is checked, so a bad one still returns true and gets this
    // message rather than "unknown argument".
    if (!positional(w)) return false;
    if (auto n = wholeNumber(w, lo, hi)) out = *n;
    else fail("`" + w + "` is not a " + what + " from " + range(lo, hi));
    return true;
}

void Args::unknown() {
    if (more()) fail("unknown argument `" + words_[at_] + "`");
}

void Args::fail(const std::string& why) {
    // Later errors are dropped, so the user sees the first cause.
    if (error_.empty()) error_ = why;
}

int Args::report() const { return usageError(program_, error_); }

int usageError(const std::string& program, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n(%s --help lists the options)\n", program.c_str(), why.c_str(), program.c_str());
    return 2;
}

bool isAssetsDir(const std::string& dir, std::string& why) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // The second stat separates a path that exists but is no folder from one that cannot be
        // found.
        why = (::stat(dir.c_str(), &st) == 0 ? dir + " is not a folder" : "no folder " + dir) + "; see --assets";
        return false;
    }
    if (::stat((dir + "/Duv_Level_Data.plist").c_str(), &st) != 0) {
        why = "no game files in " + dir + " (Duv_Level_Data.plist is missing); see --assets";
        return false;
    }
    return true;
}

bool isStorePath(const std::string& file, std::string& why) {
    struct stat st {};
    const size_t slash = file.rfind('/');
    // The folder part of the path: "save" gives ".", "/save" gives "/", and "/missing/dir/f" gives
    // "/missing/dir".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = "cannot keep the store in " + file + ": no folder " + dir;
        return false;
    }
    // A file that does not exist yet passes, since only its folder is required.
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        why = "cannot keep the store in " + file + ": it is a folder";
        return false;
    }
    // unusable() returns the reason as a phrase that completes "it is ...", or an empty string
    // when there is no objection.
    if (const std::string refused = eng::FileStore::unusable(file); !refused.empty()) {
        why = "cannot keep the store in " + file + ": it is " + refused;
        return false;
    }
    return true;
}

}  // namespace tool
