/*
 * Turns the text of a ".grid" file into a flat grid mesh. The loader registered for the extension
 * calls Load, which reads the whole file and hands its text to Parse; Parse goes through it line
 * by line and builds the mesh only once both keys have been read. A failure at any step gives null
 * and a reason in error, which success leaves untouched.
 */
#include "game/sand/GridMeshFile.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/content/AssetLoaders.h"
#include "engine/render/Mesh.h"

namespace game {

namespace {

constexpr int kMaxCells = 1024;

// True when only white space is left on the line, so that "size 4 5 6" is refused instead of
// losing its third number.
bool IsRestEmpty(std::istringstream& in) {
    std::string rest;
    return !(in >> rest);
}

}  // namespace

void GridMeshFile::Register() {
    engine::AssetLoaders::Register(
        ".grid", [](const std::string& path, std::string& error) -> engine::Object* {
            std::unique_ptr<engine::Mesh> mesh = Load(path, error);
            // Unnamed, the content cache names it after its asset path.
            if (mesh != nullptr) mesh->SetName("");
            return mesh.release();
        });
}

std::unique_ptr<engine::Mesh> GridMeshFile::Load(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot open the file";
        return nullptr;
    }
    std::stringstream text;
    text << file.rdbuf();
    return Parse(text.str(), error);
}

std::unique_ptr<engine::Mesh> GridMeshFile::Parse(const std::string& text, std::string& error) {
    float sizeX = 0.0f, sizeZ = 0.0f;
    int cellsX = 0, cellsZ = 0;
    bool haveSize = false, haveCells = false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string::size_type hash = line.find('#');
        // A line that is all comment becomes blank; blank lines are skipped but still counted, so
        // that the number in an error matches the file.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string key;
        if (!(in >> key)) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (key == "size") {
            if (!(in >> sizeX >> sizeZ) || !IsRestEmpty(in) || !std::isfinite(sizeX) ||
                !std::isfinite(sizeZ) || sizeX <= 0.0f || sizeZ <= 0.0f) {
                error = where + "expected \"size <x> <z>\" with two lengths above 0";
                return nullptr;
            }
            haveSize = true;
        } else if (key == "cells") {
            // A fraction is refused too: in "cells 4 3.5" the second read stops at 3 and leaves
            // ".5" over.
            if (!(in >> cellsX >> cellsZ) || !IsRestEmpty(in) || cellsX < 1 || cellsZ < 1 ||
                cellsX > kMaxCells || cellsZ > kMaxCells) {
                error = where + "expected \"cells <x> <z>\" with two whole numbers from 1 to " +
                        std::to_string(kMaxCells);
                return nullptr;
            }
            haveCells = true;
        } else {
            error = where + "unknown key \"" + key + "\" (expected size or cells)";
            return nullptr;
        }
    }
    // A repeated key is accepted and its last values win.
    if (!haveSize || !haveCells) {
        error = haveSize ? "missing \"cells <x> <z>\"" : "missing \"size <x> <z>\"";
        return nullptr;
    }
    return engine::Mesh::MakeGrid(sizeX, sizeZ, cellsX, cellsZ);
}

}  // namespace game
