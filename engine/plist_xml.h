// The XML property-list readers behind parsePlist and PlistDict, open for the tests and fuzzers
// that hold them against each other. Internal to the engine's file utilities.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files.h"

namespace eng {

// The one-pass reader: builds the values straight from the text, with no document tree in
// between. It follows the XML our tools write and close forms (attributes, layout, a BOM, a
// declaration, comments and a DOCTYPE outside the root); on anything else, and on any fault,
// it gives up (nullopt) and the DOM reader reads the text and names the fault. Whatever it
// accepts, the DOM reader reads to the same values. `depth` is the nesting level of the text's
// value (0 for a whole file's root).
std::optional<Value> readPlistXmlDirect(std::string_view text);
std::optional<Value> readPlistXmlValueDirect(std::string_view text, int depth);

// Appends the code point (below U+110000) as UTF-8: the XML reader's character references and
// the binary reader's UTF-16 strings.
void appendUtf8(std::string& out, uint32_t codePoint);

// The DOM reader (pugixml) alone, as parsePlist reads an XML list the one-pass reader gives up
// on: the values, or the file, line and fault.
PlistResult readPlistXmlDom(const std::string& bytes, const std::string& name);

}  // namespace eng
