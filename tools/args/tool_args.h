// The command-line reader every tool shares: options with and without values, whole and
// decimal numbers in a stated range, positional words, and one way to say what was wrong
// (program name, the argument, the reason; exit status 2). Numbers are read as engine/numbers.h
// reads them: plain decimal only, so "0x10" or "1e9" is an error, not 16 or 1e9.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/numbers.h"

namespace tool {

using eng::decimalNumber;
using eng::wholeNumber;

class Args {
public:
    Args(std::string program, int argc, char** argv);
    Args(std::string program, std::vector<std::string> words);

    // Whether an argument is left to read and nothing has gone wrong yet.
    bool more() const { return at_ < words_.size() && error_.empty(); }
    const std::string& peek() const { return words_[at_]; }

    // Each of these looks at the next argument: when it is `name`, it is taken (with its value)
    // and the call returns true; a missing or bad value is then recorded as the error.
    bool flag(const char* name);
    bool text(const char* name, std::string& out);  // a non-empty value
    bool whole(const char* name, long long lo, long long hi, long long& out);
    bool decimal(const char* name, double lo, double hi, double& out);
    // The next argument when it does not start with '-' (or is "-" itself).
    bool positional(std::string& out);
    // A positional whole number in [lo, hi], described as `what` in the error ("level number").
    bool positionalWhole(const char* what, long long lo, long long hi, long long& out);

    // Records that the next argument is not one the program knows.
    void unknown();
    void fail(const std::string& why);  // the first error is kept
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Prints "<program>: <error>" and the hint to standard error; returns 2.
    int report() const;

private:
    bool valueFor(const char* name, std::string& out);
    std::string program_;
    std::vector<std::string> words_;
    size_t at_ = 0;
    std::string error_;
};

// "<program>: <why>" and the --help hint on standard error; returns 2, the usage-error status.
int usageError(const std::string& program, const std::string& why);

// The checks of the tools' common paths, each with the reason in `why`.
// DIR holds the game's files (its level file at least).
bool isAssetsDir(const std::string& dir, std::string& why);
// FILE can be a store: its folder exists (the file itself may not yet), and it is not a folder,
// a device, a pipe or another special file.
bool isStorePath(const std::string& file, std::string& why);

}  // namespace tool
