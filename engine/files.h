// Files: search paths, full-path lookup, reading files and property lists.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"

namespace eng {

// The result of reading a property list: the root value, or a message naming the file and what
// is wrong with it ("levels.plist:12: unclosed <dict>").
struct PlistResult {
    Value root;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Parses property-list text (XML format; the binary "bplist00" format too). `name` is used in
// error messages.
PlistResult parsePlist(const std::string& bytes, const std::string& name);
PlistResult readPlistFile(const std::string& path);

// The largest file the game reads (its level file is under 1 MB): a larger one is refused by
// name before any of it is read.
inline constexpr int64_t kMaxFileBytes = int64_t{64} << 20;

// A property list whose root is a dictionary, opened to read one entry at a time. Opening an XML
// list checks the whole file (every element closed, in order, nothing but layout between entries)
// and notes where each entry's value lies; an entry is parsed only when asked for, so a caller who
// needs one entry of a large file never builds the rest. A list in any other form (binary, or XML
// the quick pass does not follow, such as escaped keys) is parsed whole when opened: the entries
// and every error are then what parsePlist gives. A fault inside one entry's value is reported
// when that entry is read.
class PlistDict {
public:
    static PlistDict parse(std::string bytes, std::string name);
    // Reads the file whole into memory first (it may be rewritten while the game runs: a mapped
    // file would fault, a lazily read one mix two versions); a file that changes while it is read
    // or is larger than kMaxFileBytes is an error naming it.
    static PlistDict readFile(const std::string& path);

    bool ok() const { return error_.empty(); }
    // "<name>:<line>: <what>", as parsePlist reports it; empty when the file opened.
    const std::string& error() const { return error_; }
    bool contains(std::string_view key) const;
    std::vector<std::string> keys() const;  // in byte order
    // The value under `key`, or an error naming the file, line and fault (or the missing key).
    PlistResult entry(std::string_view key) const;
    // Whether the entries are read one at a time (false: the file was parsed whole).
    bool indexed() const { return indexed_; }

    // Where an entry's value lies in the file: bytes [begin, end).
    struct Span {
        size_t begin = 0, end = 0;
    };
    using Spans = std::map<std::string, Span, std::less<>>;

private:
    // Checks the text (a std::string's: its byte past the end is NUL) and notes its entries;
    // parses it whole when the quick pass does not follow it.
    static PlistDict open(PlistDict d);
    std::string_view text() const { return bytes_; }
    std::string name_, bytes_, error_;
    Spans spans_;
    ValueMap whole_;
    bool indexed_ = false;
};
// Writes a value as an XML property list (dict keys sorted), byte-for-byte reproducible.
std::string writePlistXml(const Value& root);

// What a lookup saw of the file it found: its size and last change (nanoseconds), so that a
// cache can tell a file changed on disk without looking at it again.
struct FileStamp {
    int64_t mtimeNs = -1;
    int64_t bytes = -1;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file; false when `path` is not one.
bool stampOfFile(const std::string& path, FileStamp& out);

class Files {
public:
    void addSearchPath(const std::string& dir, bool front = false);
    void setSearchPaths(std::vector<std::string> dirs);
    const std::vector<std::string>& getSearchPaths() const { return paths_; }
    // The full path of a file name found through the search paths (an absolute or existing
    // relative path is returned as it is), or "" when it is nowhere.
    std::string fullPathForFilename(const std::string& name) const { return fullPathForFilename(name, nullptr); }
    // The same, with the found file's stamp from the same look (one stat, not two).
    std::string fullPathForFilename(const std::string& name, FileStamp* stamp) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    std::optional<std::string> readFile(const std::string& name) const;
    // Reads a property list whose root is a dict. On any error: logs the message, returns empty.
    ValueMap getValueMapFromFile(const std::string& name) const;
    // The same, keeping the error for callers that must tell the user.
    PlistResult readPlist(const std::string& name) const;

private:
    std::vector<std::string> paths_;
};

}  // namespace eng
