// Reading a level from the shipped level file: finding it through the engine's search paths,
// keeping the opened file for the process and parsing only the entry of the level asked for.
#include <algorithm>

#include "engine/engine.h"
#include "engine/files.h"
#include "play/level_data.h"

namespace {

bool isScalarValue(const eng::Value& v) {
    const auto t = v.getType();
    return t == eng::Value::Type::Bool || t == eng::Value::Type::Integer ||
           t == eng::Value::Type::Real || t == eng::Value::Type::String;
}

// The opened level file, kept for the process and opened again only when the file changes, with
// the last entry read: a level start reads the same entry twice (its cell pitch, then the level).
struct OpenLevelFile {
    std::string path;
    eng::FileStamp stamp;
    std::optional<eng::PlistDict> file;
    std::string lastKey;
    eng::PlistResult lastEntry;
};

// The entry of `level`, or the reason it cannot be had, naming the level.
const eng::PlistResult& levelEntry(int level) {
    static OpenLevelFile cache;
    const std::string key = levelKey(level);
    auto failWith = [&](const std::string& reason) -> const eng::PlistResult& {
        cache.lastKey.clear();
        cache.lastEntry = {eng::Value(), key + ": " + reason};
        return cache.lastEntry;
    };
    eng::FileStamp stamp;
    const std::string path = eng::files().fullPathForFilename(kLevelFileName, &stamp);
    if (path.empty()) {
        cache = {};
        return failWith(std::string(kLevelFileName) + ": not found on the search paths");
    }
    if (!cache.file || cache.path != path || !(cache.stamp == stamp)) {
        cache = {};
        cache.path = path;
        cache.stamp = stamp;
        cache.file = eng::PlistDict::readFile(path);
    }
    const eng::PlistDict& file = *cache.file;
    if (!file.ok()) return failWith(file.error());
    if (cache.lastKey == key) return cache.lastEntry;
    if (!file.contains(key)) return failWith(std::string("no such level in ") + kLevelFileName);
    cache.lastEntry = file.entry(key);
    if (!cache.lastEntry.ok()) {
        const std::string reason = cache.lastEntry.error;
        return failWith(reason);
    }
    cache.lastKey = key;
    return cache.lastEntry;
}

}  // namespace

LevelReadResult loadLevelData(int level) {
    const eng::PlistResult& entry = levelEntry(level);
    if (!entry.ok()) {
        LevelReadResult r;
        r.error = entry.error;
        return r;
    }
    return readLevelEntry(entry.root, level);
}

int nearestPlayableLevel(int level) {
    const int from = std::clamp(level, 1, kLastLevel);
    if (loadLevelData(from).ok()) return from;
    for (int d = 1; d < kLastLevel; ++d)
        for (int k : {from - d, from + d})
            if (k >= 1 && k <= kLastLevel && loadLevelData(k).ok()) return k;
    return 0;
}

std::optional<int> loadLevelBoxDiff(int level, std::string* error) {
    const eng::PlistResult& entry = levelEntry(level);
    auto failWith = [&](const std::string& reason) -> std::optional<int> {
        if (error) *error = reason;
        return std::nullopt;
    };
    if (!entry.ok()) return failWith(entry.error);
    const eng::ValueMap* dict = entry.root.mapOrNull();
    if (!dict) return failWith(levelKey(level) + ": the level entry is not a dictionary");
    auto diff = dict->find("Box_Diff");
    if (diff == dict->end() || !isScalarValue(diff->second)) return failWith(levelKey(level) + ": missing key \"Box_Diff\"");
    return diff->second.asInt();
}
