// The loan of a level source to the game: a level file and the geometry, taken back at the end.
#include "tools/replay/lent_level.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/files.h"
#include "play/level_data.h"

namespace replay {

LentLevel::LentLevel(const levels::LevelSource& source) {
    static std::atomic<int> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("quillor-replay-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / kLevelFileName) << eng::writePlistXml(levels::levelFileRoot({source}));
    auto convert = [](const std::vector<levels::Offset>& from) {
        std::vector<LevelOffset> to;
        for (const levels::Offset& o : from) to.push_back({o.a, o.b});
        return to;
    };
    squares_ = convert(levels::squareOffsets(source));
    boxes_ = convert(levels::blockOffsets(source));
    machines_ = convert(levels::machineOffsets(source));
    geometry_ = {source.level, source.anchorX, source.anchorY, source.columns, source.rows, squares_, boxes_, machines_};
    eng::files().addSearchPath(dir_.string(), true);
    lendLevelGeometry(&geometry_);
}

LentLevel::~LentLevel() {
    lendLevelGeometry(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

}  // namespace replay
