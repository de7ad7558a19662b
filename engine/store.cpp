// The key-value store: typed getters and setters, and the file store's format and writes.
// File format (text, one entry a line, keys and strings escaped):
//   quillor-store 1
//   i<TAB>key<TAB>42          (b: 0/1, f: shortest float text, s: escaped text)
//   end<TAB><entries><TAB><crc32 of every byte before this line, 8 hex digits>
// Written to "<path>.tmp", fsynced, renamed over the store, then the directory is fsynced; for a
// store path that is a symbolic link, <path> is the link's final target.
#include "engine/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include "engine/device.h"

namespace eng {

// ---- typed access -------------------------------------------------------------------------------

namespace {

// Reading under another type than the one written converts, as the value accessors do.
double numberOf(const StoreValue& v) {
    // Text converts only from its very first character, since from_chars skips no blanks and
    // accepts no plus sign: "12px" reads 12, " 12" reads 0. When nothing matches or the number
    // overflows a double, d keeps its initial 0.
    switch (v.type) {
        case StoreValue::Type::Int: return v.i;
        case StoreValue::Type::Bool: return v.b ? 1 : 0;
        case StoreValue::Type::Float: return v.f;
        case StoreValue::Type::String: {
            double d = 0;
            std::from_chars(v.s.data(), v.s.data() + v.s.size(), d);
            return d;
        }
    }
    return 0;
}

}  // namespace

// The default stands in for a missing key and also for a converted value that doesn't fit an int.
// Fractions are cut toward zero, so a stored float 2.9 reads 2 and -2.9 reads -2.
int Store::getIntegerForKey(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (it->second.type == StoreValue::Type::Int) return it->second.i;
    double d = numberOf(it->second);
    // Written as a negated range test so that NaN, which fails every comparison, gets the default
    // too. Casting NaN or an out-of-range double such as 3e9 to int would be undefined behaviour.
    if (!(d > -2147483648.0 && d < 2147483648.0)) return def;
    return static_cast<int>(d);
}

bool Store::getBoolForKey(const std::string& key, bool def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (it->second.type == StoreValue::Type::Bool) return it->second.b;
    // Only the exact text "true" counts as a word. Other text goes by its number: "2" is true,
    // while "false" and "yes" hold no number, read 0 and so give false.
    if (it->second.type == StoreValue::Type::String) return it->second.s == "true" || numberOf(it->second) != 0;
    return numberOf(it->second) != 0;
}

// The default applies only when the key is missing; an entry holding text without a number reads 0
// instead.
float Store::getFloatForKey(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (it->second.type == StoreValue::Type::Float) return it->second.f;
    return static_cast<float>(numberOf(it->second));
}

std::string Store::getStringForKey(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const StoreValue& v = it->second;
    switch (v.type) {
        case StoreValue::Type::String: return v.s;
        case StoreValue::Type::Int: return std::to_string(v.i);
        case StoreValue::Type::Bool: return v.b ? "true" : "false";
        case StoreValue::Type::Float: {
            char buf[32];
            // This is the float overload, so the shortest text is chosen for float precision: 0.1f
            // gives "0.1", not the longer digits of its double value.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.f);
            return std::string(buf, ec == std::errc() ? end : buf);
        }
    }
    return def;
}

// Each setter builds a fresh StoreValue and replaces the whole entry, type included. Fields of the
// other types thus stay at their defaults, which matters because StoreValue's equality compares
// every field. The change lives in memory until flush().
void Store::setIntegerForKey(const std::string& key, int v) {
    StoreValue s;
    s.type = StoreValue::Type::Int;
    s.i = v;
    values_[key] = std::move(s);
}

void Store::setBoolForKey(const std::string& key, bool v) {
    StoreValue s;
    s.type = StoreValue::Type::Bool;
    s.b = v;
    values_[key] = std::move(s);
}

void Store::setFloatForKey(const std::string& key, float v) {
    StoreValue s;
    s.type = StoreValue::Type::Float;
    s.f = v;
    values_[key] = std::move(s);
}

void Store::setStringForKey(const std::string& key, const std::string& v) {
    StoreValue s;
    s.type = StoreValue::Type::String;
    s.s = v;
    values_[key] = std::move(s);
}

// ---- the file format ----------------------------------------------------------------------------

namespace {

// Includes the newline, so parse() matches the entire first line: "quillor-store 10" doesn't pass
// as version 1.
constexpr const char* kHeader = "quillor-store 1\n";

// Table-driven CRC-32 with the reflected polynomial, taking one byte per step. The register starts
// as all ones and is inverted at the end, so empty input gives 0 and "123456789" gives cbf43926.
// Changing any constant makes existing store files fail their checksum.
uint32_t crc32(const char* data, size_t n) {
    static const auto table = [] {
        struct T { uint32_t v[256]; } t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Eight shifts, one per bit of the index; the polynomial is mixed in whenever the bit
            // shifted out is 1.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.v[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table.v[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Leaves no raw tab or newline in the output, which is what lets parse() split lines and fields
// before it unescapes anything. The backslash itself must be doubled, or a key holding a backslash
// followed by "t" would come back as a tab.
void escapeInto(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

// Inverse of escapeInto(). On failure `out` holds whatever was decoded so far, so callers must
// drop it.
bool unescape(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash ending the text has none and
        // is rejected.
        if (++i == in.size()) return false;
        switch (in[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

// Strict, unlike numberOf(): the whole text must be one number in T's range. For an int, "12x", ""
// and "3000000000" all fail.
template <typename T>
bool parseNumber(std::string_view t, T& out) {
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size();
}

}  // namespace

// The map iterates in key order, so equal contents give identical bytes. Any new StoreValue type
// needs a letter here, a value format below and a matching branch in parse().
std::string FileStore::serialise(const std::map<std::string, StoreValue>& values) {
    std::string out = kHeader;
    for (const auto& [key, v] : values) {
        switch (v.type) {
            case StoreValue::Type::Int: out += 'i'; break;
            case StoreValue::Type::Bool: out += 'b'; break;
            case StoreValue::Type::Float: out += 'f'; break;
            case StoreValue::Type::String: out += 's'; break;
        }
        out += '\t';
        escapeInto(out, key);
        out += '\t';
        char buf[32];
        switch (v.type) {
            case StoreValue::Type::Int: out += std::to_string(v.i); break;
            case StoreValue::Type::Bool: out += v.b ? '1' : '0'; break;
            case StoreValue::Type::Float: {
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.f);
                out.append(buf, ec == std::errc() ? end : buf);
                break;
            }
            case StoreValue::Type::String: escapeInto(out, v.s); break;
        }
        out += '\n';
    }
    // The checksum is taken before the trailer is appended, so it covers the header and every
    // entry line. An empty store is just the header and an "end" line with count 0. The zero
    // padding of %08x matters: parse() insists on exactly eight digits.
    char trailer[64];
    std::snprintf(trailer, sizeof trailer, "end\t%zu\t%08x\n", values.size(), crc32(out.data(), out.size()));
    out += trailer;
    return out;
}

// Accepts only a complete file. Entries gather in a local map that moves into `out` after the end
// line has passed every check, so a failed parse leaves `out` as it was. `why` may be null.
bool FileStore::parse(const std::string& bytes, std::map<std::string, StoreValue>& out, std::string* why) {
    auto failed = [&](int line, const std::string& what) {
        if (why) *why = line ? "line " + std::to_string(line) + ": " + what : what;
        return false;
    };
    if (bytes.empty()) return failed(0, "empty file");
    size_t headerLen = std::strlen(kHeader);
    if (bytes.compare(0, headerLen, kHeader) != 0) {
        if (bytes.compare(0, 14, "quillor-store ") == 0) return failed(1, "unknown version");
        return failed(1, "not a store file");
    }
    std::map<std::string, StoreValue> values;
    size_t pos = headerLen;
    int line = 1;
    while (true) {
        ++line;
        // Every line, the end line included, must finish with a newline. A file cut short
        // therefore either stops inside a line or runs out before its end line, and both arrive
        // here as npos.
        size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) return failed(line, "file ends inside an entry (truncated)");
        std::string_view l(bytes.data() + pos, nl - pos);
        size_t tab1 = l.find('\t');
        size_t tab2 = tab1 == std::string_view::npos ? tab1 : l.find('\t', tab1 + 1);
        // Exactly two tabs are required. Tabs within keys and strings are escaped, so a third one
        // can't come from serialise(). Empty fields still pass, which allows an empty key or
        // string.
        if (tab2 == std::string_view::npos || l.find('\t', tab2 + 1) != std::string_view::npos)
            return failed(line, "not three tab-separated fields");
        std::string_view kind = l.substr(0, tab1), keyText = l.substr(tab1 + 1, tab2 - tab1 - 1),
                         valueText = l.substr(tab2 + 1);
        // For the end line the middle field is the entry count and the last one the checksum.
        if (kind == "end") {
            size_t count = 0;
            uint32_t crc = 0;
            if (!parseNumber(keyText, count)) return failed(line, "bad entry count");
            auto [end, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), crc, 16);
            if (valueText.size() != 8 || ec != std::errc() || end != valueText.data() + valueText.size())
                return failed(line, "bad checksum field");
            if (count != values.size()) return failed(line, "entry count does not match");
            // `pos` still marks the start of the end line, so this hashes the same bytes that
            // serialise() hashed.
            if (crc != crc32(bytes.data(), pos)) return failed(line, "checksum does not match (damaged)");
            if (nl + 1 != bytes.size()) return failed(line + 1, "data after the end line");
            out = std::move(values);
            return true;
        }
        std::string key;
        if (!unescape(keyText, key)) return failed(line, "bad escape in key");
        StoreValue v;
        bool ok = true;
        if (kind == "i") {
            v.type = StoreValue::Type::Int;
            ok = parseNumber(valueText, v.i);
        } else if (kind == "b") {
            v.type = StoreValue::Type::Bool;
            ok = valueText == "0" || valueText == "1";
            v.b = valueText == "1";
        } else if (kind == "f") {
            v.type = StoreValue::Type::Float;
            ok = parseNumber(valueText, v.f);
        } else if (kind == "s") {
            v.type = StoreValue::Type::String;
            ok = unescape(valueText, v.s);
        } else {
            return failed(line, "unknown entry type \"" + std::string(kind) + "\"");
        }
        if (!ok) return failed(line, "bad value for key \"" + key + "\"");
        // emplace doesn't overwrite, so a repeated key is reported rather than letting the later
        // line win.
        if (!values.emplace(key, std::move(v)).second) return failed(line, "duplicate key \"" + key + "\"");
        pos = nl + 1;
    }
}

// ---- the file store -----------------------------------------------------------------------------

namespace {

// Gives the directory that flush() must sync: "saves/a" yields "saves", a bare "a" yields "." and
// "/a" yields "/".
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// write() may accept only part of the data, so the loop resumes at `done`. An interrupted call is
// retried; a return of 0 counts as failure, so the loop can't spin without progress.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A free name next to the store: "<path>.damaged-<UTC time>[-n]".
std::string asideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    struct stat st {};
    // lstat rather than stat, so a dangling symlink also counts as a taken name. The suffixes
    // tried are -1, -2 and so on.
    for (int n = 1; ::lstat(name.c_str(), &st) == 0; ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

namespace {

// `path` with its symbolic links followed to the file they name (which need not exist yet): a
// write replaces that file and leaves the links. False (and why) for a loop or a broken chain.
bool followLinks(const std::string& path, std::string& out, std::string& why) {
    out = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(out.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(out.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) {
            why = "a symbolic link that cannot be read";
            return false;
        }
        target.resize(static_cast<size_t>(n));
        out = target.front() == '/' ? target : directoryOf(out) + "/" + target;
    }
    why = "a loop of symbolic links";
    return false;
}

const char* kindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Reads the store file into `bytes`. False with `why` for what is there but cannot be a store
// (it is then set aside); false with an empty `why` when there is nothing to read.
bool readStoreFile(const std::string& path, std::string& bytes, std::string& why) {
    // Non-blocking, so that a named pipe in the store's place cannot hang start-up.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) why = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot be examined: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = std::string(kindOfFile(st.st_mode));
        if (why != "not a regular file") why += ", not a regular file";
        ::close(fd);
        return false;
    }
    // Read one byte past the cap, so that a file that grows while it is read is caught too.
    bytes.clear();
    char buf[8192];
    while (bytes.size() <= FileStore::kMaxBytes) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (bytes.size() > FileStore::kMaxBytes) {
        why = "larger than " + std::to_string(FileStore::kMaxBytes / 1024) + " KB: " +
              std::to_string(static_cast<long long>(st.st_size)) + " bytes";
        return false;
    }
    return true;
}

}  // namespace

std::string FileStore::unusable(const std::string& path) {
    std::string target, why;
    if (!followLinks(path, target, why)) return why;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    why = kindOfFile(st.st_mode);
    if (why != "not a regular file") why += ", not a regular file";
    return why;
}

FileStore::FileStore(std::string path, std::string* problem) : path_(std::move(path)) {
    // A write over the file-size limit must fail with EFBIG and take the "cannot write" path
    // below, not end the game by signal before it can say so or clean up.
    std::signal(SIGXFSZ, SIG_IGN);
    auto tell = [&](const std::string& message) {
        logPrint(LogPriority::Error, "store", "%s", message.c_str());
        if (problem) *problem = message;
    };
    // A device, a pipe or a folder is no store and not ours to move: renaming /dev/null aside
    // would take it from the whole system.
    std::string why;
    auto refuse = [&] {
        keptOff_ = "it is " + why + ", left as it is";
        tell("store file " + path_ + " is unusable (" + why + "): it is left as it is and the store will not be written");
    };
    if (!followLinks(path_, target_, why) || !(why = unusable(path_)).empty()) {
        refuse();
        return;
    }
    // A temporary file left by a write that was cut short is never the store; the store file
    // itself still holds the last complete write.
    ::unlink((target_ + ".tmp").c_str());

    std::string bytes;
    bool read = readStoreFile(target_, bytes, why);
    if (!read && why.empty()) return;  // no store yet: start empty
    if (!read && !unusable(path_).empty()) {  // it became one meanwhile
        why = unusable(path_);
        refuse();
        return;
    }
    if (read && parse(bytes, values_, &why)) return;

    values_.clear();
    std::string aside = asideName(target_);
    const std::string found = "store file " + path_ + (read ? " is damaged (" : " is unusable (") + why + ")";
    if (::rename(target_.c_str(), aside.c_str()) == 0) {
        tell(found + "; set aside as " + aside + ", starting empty");
    } else {
        // Writing now would destroy the only copy: keep it and refuse to write this session.
        keptOff_ = "its damaged contents are still there";
        tell(found + " and could not be set aside (" + std::strerror(errno) + "); the store will not be written");
    }
}

void FileStore::flush() {
    ++flushes_;
    if (!keptOff_.empty()) {
        if (!writeFailing_) logPrint(LogPriority::Error, "store", "not writing %s: %s", path_.c_str(), keptOff_.c_str());
        writeFailing_ = true;
        ++writeFailures_;
        return;
    }
    std::string data = serialise(values_);
    std::string tmp = target_ + ".tmp";
    // One log line when writes start failing (a full disk fails every flush), one when they work
    // again; every flush tries anew.
    auto failed = [&](const char* step) {
        if (!writeFailing_)
            logPrint(LogPriority::Error, "store", "cannot %s %s: %s; progress is not being saved (trying again at every change)",
                     step, tmp.c_str(), std::strerror(errno));
        writeFailing_ = true;
        ++writeFailures_;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed("create");
    if (!writeAll(fd, data)) {
        failed("write");
        ::close(fd);
        ::unlink(tmp.c_str());
        return;
    }
    if (::fsync(fd) != 0) {
        failed("sync");
        ::close(fd);
        ::unlink(tmp.c_str());
        return;
    }
    ::close(fd);
    if (::rename(tmp.c_str(), target_.c_str()) != 0) {
        failed("rename");
        ::unlink(tmp.c_str());
        return;
    }
    // The rename itself is only durable once the directory entry is on disk.
    int dir = ::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (writeFailing_) logPrint(LogPriority::Info, "store", "%s is written again", path_.c_str());
    writeFailing_ = false;
}

}  // namespace eng
