// The binary property-list reader ("bplist00"), used by parsePlist when the bytes start with
// that signature. Internal to the engine's file utilities.
#pragma once
#include <string>

#include "engine/files.h"

namespace eng {

PlistResult parseBinaryPlist(const std::string& bytes, const std::string& name);

}  // namespace eng
