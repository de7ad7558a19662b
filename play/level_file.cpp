// Reading a level from the shipped level file: finding it through the engine's search paths and
// keeping the parsed file for the process, so that starting a level parses nothing again.
#include <filesystem>
#include <system_error>

#include "engine/engine.h"
#include "engine/files.h"
#include "play/level_data.h"

namespace {

bool isScalarValue(const eng::Value& v) {
    const auto t = v.getType();
    return t == eng::Value::Type::Bool || t == eng::Value::Type::Integer ||
           t == eng::Value::Type::Real || t == eng::Value::Type::String;
}

}  // namespace

namespace {

// The parsed level file, kept for the process and read again only when the file changes.
struct CachedLevelFile {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    eng::PlistResult parsed;
};

const eng::PlistResult& levelFile(std::string* path) {
    static CachedLevelFile cache;
    *path = eng::files().fullPathForFilename(kLevelFileName);
    if (path->empty()) {
        cache = {};
        cache.parsed.error = std::string(kLevelFileName) + ": not found on the search paths";
        return cache.parsed;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path, ec);
    const auto modified = std::filesystem::last_write_time(*path, ec);
    if (cache.path != *path || cache.size != size || cache.modified != modified ||
        (cache.parsed.root.isNull() && cache.parsed.ok())) {
        cache.path = *path;
        cache.size = size;
        cache.modified = modified;
        cache.parsed = eng::readPlistFile(*path);
    }
    return cache.parsed;
}

}  // namespace

LevelReadResult loadLevelData(int level) {
    std::string path;
    const eng::PlistResult& file = levelFile(&path);
    if (!file.ok()) {
        LevelReadResult r;
        r.error = levelKey(level) + ": " + file.error;
        return r;
    }
    return readLevelData(file.root, level);
}

std::optional<int> loadLevelBoxDiff(int level, std::string* error) {
    std::string path;
    const eng::PlistResult& file = levelFile(&path);
    auto failWith = [&](const std::string& reason) -> std::optional<int> {
        if (error) *error = levelKey(level) + ": " + reason;
        return std::nullopt;
    };
    if (!file.ok()) return failWith(file.error);
    const eng::ValueMap* root = file.root.mapOrNull();
    if (!root) return failWith("the root of the level file is not a dictionary");
    auto it = root->find(levelKey(level));
    if (it == root->end()) return failWith(std::string("no such level in ") + kLevelFileName);
    const eng::ValueMap* dict = it->second.mapOrNull();
    if (!dict) return failWith("the level entry is not a dictionary");
    auto diff = dict->find("Box_Diff");
    if (diff == dict->end() || !isScalarValue(diff->second)) return failWith("missing key \"Box_Diff\"");
    return diff->second.asInt();
}
