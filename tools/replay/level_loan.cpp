/*
 * Turns a level source into the loan the game plays from: the plain numbers are copied, while the
 * offsets and the level file's text are computed by the level compiler, so the whole loan stems
 * from one source.
 */
#include "tools/replay/level_loan.h"

#include "engine/files.h"

namespace replay {

LevelLoan loanOf(const levels::LevelSource& source) {
    auto convert = [](const std::vector<levels::Offset>& from) {
        std::vector<LevelOffset> to;
        for (const levels::Offset& o : from) to.push_back({o.a, o.b});
        return to;
    };
    LevelLoan loan;
    loan.level = source.level;
    loan.anchorX = source.anchorX;
    loan.anchorY = source.anchorY;
    loan.columns = source.columns;
    loan.rows = source.rows;
    loan.squares = convert(levels::squareOffsets(source));
    loan.boxes = convert(levels::blockOffsets(source));
    loan.machines = convert(levels::machineOffsets(source));
    loan.levelFile = eng::writePlistXml(levels::levelFileRoot({source}));
    return loan;
}

}  // namespace replay
