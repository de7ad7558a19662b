// Files: the search paths, full-path lookup and reading whole files; property lists are read
// through parsePlist (plist_xml.cpp) and reported with the file's name.
#include "engine/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>

#include "engine/device.h"

namespace eng {

namespace {

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + '/' + name;
}

bool isRegularFile(const std::string& path, FileStamp* stamp) {
    FileStamp ignored;
    return stampOfFile(path, stamp ? *stamp : ignored);
}

}  // namespace

bool stampOfFile(const std::string& path, FileStamp& out) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.bytes = static_cast<int64_t>(st.st_size);
    return true;
}

void Files::addSearchPath(const std::string& dir, bool front) {
    auto it = std::find(paths_.begin(), paths_.end(), dir);
    if (it != paths_.end()) paths_.erase(it);  // moving an existing path, not doubling it
    if (front)
        paths_.insert(paths_.begin(), dir);
    else
        paths_.push_back(dir);
}

void Files::setSearchPaths(std::vector<std::string> dirs) { paths_ = std::move(dirs); }

std::string Files::fullPathForFilename(const std::string& name, FileStamp* stamp) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name, stamp) ? name : std::string();
    for (const std::string& dir : paths_) {
        std::string candidate = joinPath(dir, name);
        if (isRegularFile(candidate, stamp)) return candidate;
    }
    return isRegularFile(name, stamp) ? name : std::string();
}

namespace {

bool sameStat(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ino == b.st_ino;
}

// One pass over an open file: at most `limit` + 1 bytes, so that a file grown past the limit
// while read is caught. Sized from the file first and read in large pieces: the level file is
// read on the way into a level.
bool readOpenFile(int fd, size_t sizeHint, size_t limit, std::string& bytes) {
    // One byte more than the file's size, so that a file grown meanwhile is still read whole.
    const size_t size = std::min(sizeHint > 0 ? sizeHint + 1 : size_t{1} << 16, limit + 1);
    bytes.clear();
    bytes.reserve(size);
#ifdef MADV_POPULATE_WRITE
    // A fresh process gets a large buffer as untouched pages, and faulting them in one by one
    // cost more than reading the level file itself: map them all in one call (where the system
    // cannot, they fault in as before).
    if (size >= (1 << 18)) {
        const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        const uintptr_t from = (reinterpret_cast<uintptr_t>(bytes.data()) + page - 1) & ~(page - 1);
        const uintptr_t to = (reinterpret_cast<uintptr_t>(bytes.data()) + size) & ~(page - 1);
        if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }
#endif
    bytes.resize(size);
    size_t used = 0;
    while (used <= limit) {
        if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2, limit + 1));
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n > 0) {
            used += static_cast<size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            return false;
        }
    }
    bytes.resize(used);
    return true;
}

// The whole file, or why it cannot be read. It is read into memory and checked to be the same
// file, unchanged, before and after: a file mapped instead would fault (SIGBUS) when rewritten
// in place underneath, and one rewritten while read would give a mix of two versions. A file
// that keeps changing is an error naming it; one larger than kMaxFileBytes is refused unread.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": cannot open";
        return std::nullopt;
    }
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        ::close(fd);
        *error = path + ": " + why;
        return std::nullopt;
    };
    std::string bytes;
    for (int attempt = 0; attempt < 4; ++attempt) {
        struct stat before {}, after {};
        if (::fstat(fd, &before) != 0) return fail("cannot be examined");
        if (!S_ISREG(before.st_mode)) return fail("not a regular file");
        if (before.st_size > kMaxFileBytes)
            return fail(std::to_string(static_cast<long long>(before.st_size)) + " bytes, more than the " +
                        std::to_string(kMaxFileBytes >> 20) + " MB a game file may have");
        if (attempt > 0 && ::lseek(fd, 0, SEEK_SET) != 0) return fail("read error");
        if (!readOpenFile(fd, static_cast<size_t>(before.st_size), static_cast<size_t>(kMaxFileBytes), bytes))
            return fail("read error");
        if (bytes.size() > static_cast<size_t>(kMaxFileBytes))
            return fail("grew past the " + std::to_string(kMaxFileBytes >> 20) + " MB a game file may have while it was read");
        if (::fstat(fd, &after) != 0) return fail("cannot be examined");
        if (sameStat(before, after) && static_cast<size_t>(after.st_size) == bytes.size()) {
            ::close(fd);
            return bytes;
        }
        // Rewritten while read (a copy or an editor's save in progress): read it again.
        ::usleep(static_cast<useconds_t>(2000 << attempt));
    }
    return fail("changed while it was being read (rewritten in place?); try again once it is written");
}

}  // namespace

std::optional<std::string> Files::readFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::string error;
    return readWholeFile(path, &error);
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
    std::string error;
    std::optional<std::string> bytes = readWholeFile(path, &error);
    if (!bytes) return {Value(), error};
    return parsePlist(*bytes, path);
}

PlistDict PlistDict::readFile(const std::string& path) {
    std::string error;
    std::optional<std::string> bytes = readWholeFile(path, &error);
    if (!bytes) {
        PlistDict d;
        d.name_ = path;
        d.error_ = error;
        return d;
    }
    return parse(std::move(*bytes), path);
}

}  // namespace eng
