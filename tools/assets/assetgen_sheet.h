// Contact sheets of the generated pictures (one PNG per group, each picture at its size with
// its name) and a board preview composed from the real pictures, for judging the art by eye.
#pragma once
#include <string>
#include <vector>

#include "tools/assets/assetgen.h"

namespace assetgen {

struct SheetItem {
    const Asset* asset;
    const std::string* png;
};
void drawContactSheets(const std::vector<SheetItem>& items, const std::string& dir);

}  // namespace assetgen
