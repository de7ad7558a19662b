// The loan of a level to the game: a level file and the geometry, taken back at the end.
#include "tools/replay/lent_level.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "engine/engine.h"
#include "engine/files.h"
#include "play/level_data.h"

namespace replay {

LentLevel::LentLevel(LevelLoan loan) : loan_(std::move(loan)) {
    static std::atomic<int> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("quillor-replay-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / kLevelFileName) << loan_.levelFile;
    geometry_ = {loan_.level, loan_.anchorX, loan_.anchorY, loan_.columns, loan_.rows,
                 loan_.squares, loan_.boxes, loan_.machines};
    eng::files().addSearchPath(dir_.string(), true);
    lendLevelGeometry(&geometry_);
}

LentLevel::~LentLevel() {
    lendLevelGeometry(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

}  // namespace replay
