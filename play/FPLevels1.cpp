// The geometry layer: fills the anchor tables of the current level from the generated table.
// The pure placement rules are in FPLevels1_geometry.cpp.
#include "play/FPLevels1.h"

#include "app/globals.h"
#include "engine/device.h"
#include "engine/ref.h"
#include "play/level_data.h"

FPLevels1* FPLevels1::create() {
    auto* layer = new FPLevels1();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    return eng::autoreleased(layer);
}

bool FPLevels1::init() {
    if (!eng::Layer::init()) return false;
    std::string error;
    const std::optional<int> diff = loadLevelBoxDiff(Which_Level, &error);
    if (!diff) {
        eng::log("FPLevels1: unusable level: %s", error.c_str());
        return true;
    }
    Box_Diff = *diff;
    const LevelGeometry* g = findLevelGeometry(Which_Level);
    if (!g) {
        if (levelHasGeometry(Which_Level))
            eng::log("FPLevels1: no geometry compiled for level %d", Which_Level);
        return true;
    }
    writeLevelGeometry(*g, Box_Diff, screenSize, Square_Point, Box_Point, Machine_Point);
    return true;
}
