// Files: search paths, full-path lookup, reading files and property lists.
#pragma once
#include <optional>
#include <string>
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
// Writes a value as an XML property list (dict keys sorted), byte-for-byte reproducible.
std::string writePlistXml(const Value& root);

class Files {
public:
    void addSearchPath(const std::string& dir, bool front = false);
    void setSearchPaths(std::vector<std::string> dirs);
    const std::vector<std::string>& getSearchPaths() const { return paths_; }
    // The full path of a file name found through the search paths (an absolute or existing
    // relative path is returned as it is), or "" when it is nowhere.
    std::string fullPathForFilename(const std::string& name) const;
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
