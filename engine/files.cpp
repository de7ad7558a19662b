// Files: the search paths, full-path lookup and reading whole files; property lists are read
// through parsePlist (plist_xml.cpp) and reported with the file's name.
#include "engine/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/device.h"

namespace eng {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + '/' + name;
}

}  // namespace

void Files::addSearchPath(const std::string& dir, bool front) {
    auto it = std::find(paths_.begin(), paths_.end(), dir);
    if (it != paths_.end()) paths_.erase(it);  // moving an existing path, not doubling it
    if (front)
        paths_.insert(paths_.begin(), dir);
    else
        paths_.push_back(dir);
}

void Files::setSearchPaths(std::vector<std::string> dirs) { paths_ = std::move(dirs); }

std::string Files::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    for (const std::string& dir : paths_) {
        std::string candidate = joinPath(dir, name);
        if (isRegularFile(candidate)) return candidate;
    }
    return isRegularFile(name) ? name : std::string();
}

std::optional<std::string> Files::readFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

PlistResult Files::readPlist(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return {Value(), name + ": file not found on the search paths"};
    return readPlistFile(path);
}

ValueMap Files::getValueMapFromFile(const std::string& name) const {
    PlistResult r = readPlist(name);
    if (!r.ok()) {
        logPrint(LogPriority::Error, "files", "%s", r.error.c_str());
        return {};
    }
    if (r.root.getType() != Value::Type::Map) {
        logPrint(LogPriority::Error, "files", "%s: the root of the property list is not a dict", name.c_str());
        return {};
    }
    return std::move(*r.root.mapOrNull());
}

PlistResult readPlistFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {Value(), path + ": cannot open"};
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return {Value(), path + ": read error"};
    return parsePlist(out.str(), path);
}

}  // namespace eng
