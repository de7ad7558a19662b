// The persistent key-value store: typed values (int, bool, float, string) under string keys.
// A key never written reads as 0 / false / 0.0 / "". The file store writes through atomically
// (temporary file, fsync, rename, fsync of the directory) on every flush, so a kill at any
// moment leaves the old or the new contents, never a mix. A damaged store file is renamed aside
// (named in the log) and the store starts empty; nothing is silently overwritten. A store path
// that is a symbolic link stores through it: the link stays, its target is read and replaced.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace eng {

struct StoreValue {
    enum class Type { Int, Bool, Float, String } type = Type::Int;
    int i = 0;
    bool b = false;
    float f = 0;
    std::string s;
    bool operator==(const StoreValue&) const = default;
};

class Store {
public:
    virtual ~Store() = default;
    int getIntegerForKey(const std::string& key, int def = 0) const;
    bool getBoolForKey(const std::string& key, bool def = false) const;
    float getFloatForKey(const std::string& key, float def = 0) const;
    std::string getStringForKey(const std::string& key, const std::string& def = "") const;
    void setIntegerForKey(const std::string& key, int v);
    void setBoolForKey(const std::string& key, bool v);
    void setFloatForKey(const std::string& key, float v);
    void setStringForKey(const std::string& key, const std::string& v);
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void removeKey(const std::string& key) { values_.erase(key); }
    const std::map<std::string, StoreValue>& entries() const { return values_; }
    // Makes every set so far durable. The memory store only counts flushes.
    virtual void flush() = 0;
    int flushCount() const { return flushes_; }
    // The last flush could not make the values durable (a full disk, a read-only store, a kept
    // damaged file); the next flush tries again. writeFailures counts failed flushes.
    bool writeFailing() const { return writeFailing_; }
    int writeFailures() const { return writeFailures_; }

protected:
    std::map<std::string, StoreValue> values_;
    int flushes_ = 0;
    bool writeFailing_ = false;
    int writeFailures_ = 0;
};

class MemoryStore : public Store {
public:
    void flush() override { ++flushes_; }
};

class FileStore : public Store {
public:
    // Opens (or starts) the store at `path`. `problem` receives a message when an existing file
    // was damaged and set aside, or when `path` cannot be a store.
    // Only a regular file is read, and at most kMaxBytes of it (a store is a few KB); a damaged
    // one is set aside. Anything else found at `path` (a directory, a pipe, a device, a loop of
    // links) is refused: left exactly as it is, and the store is never written this session.
    explicit FileStore(std::string path, std::string* problem = nullptr);
    static constexpr size_t kMaxBytes = 1 << 20;
    // Why `path` cannot hold a store ("a character device, not a regular file"), or "" when it
    // can: nothing is there yet, or a regular file (through any symbolic links).
    static std::string unusable(const std::string& path);
    void flush() override;
    const std::string& path() const { return path_; }
    // Serialised form and its parser, exposed for tests and fuzzing. parse returns false (and a
    // reason) for anything that is not a complete store file.
    static std::string serialise(const std::map<std::string, StoreValue>& values);
    static bool parse(const std::string& bytes, std::map<std::string, StoreValue>& out, std::string* why);

private:
    std::string path_;
    std::string target_;    // where the store's bytes live: `path_` with its symbolic links followed
    std::string keptOff_;   // why the store is never written this session (empty: it is written)
};

}  // namespace eng
