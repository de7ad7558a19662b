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

// The whole file, or why it cannot be read. Sized from the file first and read in large pieces:
// the level file is read on the way into a level.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": cannot open";
        return std::nullopt;
    }
    struct stat st {};
    // One byte more than the file's size, so that a file grown meanwhile is still read whole.
    const size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 1 << 16;
    std::string bytes;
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
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n > 0) {
            used += static_cast<size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            *error = path + ": read error";
            return std::nullopt;
        }
    }
    ::close(fd);
    bytes.resize(used);
    return bytes;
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
    // Mapped only when the file ends inside its last page: the rest of that page reads as NUL,
    // which the quick pass needs after the last byte.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    const long page = ::sysconf(_SC_PAGESIZE);
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && page > 0 && st.st_size % page != 0) {
        const size_t size = static_cast<size_t>(st.st_size);
        void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        ::close(fd);
        if (at != MAP_FAILED) {
            PlistDict d;
            d.name_ = path;
            d.mapped_ = std::shared_ptr<const void>(at, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
            d.mappedSize_ = size;
            return open(std::move(d));
        }
    } else if (fd >= 0) {
        ::close(fd);
    }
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
