#pragma once

#include <memory>
#include <string>

namespace engine {
class Mesh;
}

namespace game {

// Flat grid meshes described by small ".grid" text files, the source of the sand planes' meshes:
//   size <x> <z>     metres along local X and Z (above 0)
//   cells <x> <z>    cells along local X and Z (1 to 1024)
// with '#' starting a comment. The grid lies at local Y 0, centred on the origin, facing +Y.
class GridMeshFile {
public:
    // Makes content load ".grid" files as meshes; safe to call more than once.
    static void Register();
    // The grid of a file (absolute path); null with the reason in error when it cannot be read.
    static std::unique_ptr<engine::Mesh> Load(const std::string& path, std::string& error);
    // The grid of a file's text; null with the reason (and line) in error when it is malformed.
    static std::unique_ptr<engine::Mesh> Parse(const std::string& text, std::string& error);
};

}  // namespace game
