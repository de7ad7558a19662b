// The asset generator's model: every file the game loads is one Asset that knows its name,
// role and how to make its bytes. Pictures are drawn with cairo (assetgen_paint.h), sounds are
// synthesised and encoded with lame, particle files are written as XML property lists.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>

namespace assetgen {

// Levels: listed in the manifest but made by another tool (level_compiler), so the generator
// neither writes nor checks it.
enum class Kind { Picture, Sound, Particle, Font, Text, Levels };
const char* kindName(Kind k);

struct Asset {
    std::string name;   // file name inside assets/, exactly as the game asks for it
    Kind kind = Kind::Picture;
    int width = 0, height = 0;  // pictures only
    std::string role;   // one line for the manifest
    std::string group;  // contact sheet page
    // Pictures draw into a cleared ARGB surface of width x height; everything else makes bytes.
    std::function<void(cairo_t*)> draw;
    std::function<std::string()> make;
};

inline Asset makePicture(std::string name, int w, int h, std::string role, std::string group,
                         std::function<void(cairo_t*)> draw) {
    Asset a;
    a.name = std::move(name);
    a.kind = Kind::Picture;
    a.width = w;
    a.height = h;
    a.role = std::move(role);
    a.group = std::move(group);
    a.draw = std::move(draw);
    return a;
}

// Catalogues, one per source file.
void addBoardPictures(std::vector<Asset>& out);     // squares, blocks, machines, robots, keys
void addScreenPictures(std::vector<Asset>& out);    // backgrounds, HUD, buttons, popups
void addSounds(std::vector<Asset>& out);            // every effect and the music loop
void addParticles(std::vector<Asset>& out);         // emitter files and their textures
void addFont(std::vector<Asset>& out);              // the shipped font and its licence

// PNG bytes of a drawn picture (deterministic for a given cairo/zlib build).
std::string renderPng(const Asset& a);
// Decodes PNG bytes into a cairo image surface (check its status; the caller destroys it).
cairo_surface_t* decodePngSurface(const std::string& png);
// Decodes PNG bytes into premultiplied ARGB rows; empty on failure.
std::vector<unsigned char> decodePngPixels(const std::string& png, int* w, int* h);
std::string readFileBytes(const std::string& path, bool* ok);

}  // namespace assetgen
