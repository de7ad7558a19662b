// Where the shipped font comes from: a free-licensed rounded font of Debian's font packages,
// copied under the name the game asks for, with its licence beside it.
#pragma once
#include <string>

namespace assetgen {
std::string fontSourcePath();     // the TrueType file the game's font is copied from
std::string licenceSourcePath();  // its licence (gzip-compressed in the package)
}  // namespace assetgen
