#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"

namespace engine {

// The project-wide settings of content/project.json: the first scene, the 32 layer names, the
// tags and which layers collide. Loaded once at start-up; LayerMask reads the names from here.
class ProjectSettings {
public:
    // Reads root/project.json, replacing the current settings; a missing file leaves the
    // defaults. False (with every problem appended to errors) when the file has errors.
    static bool Load(const std::filesystem::path& root, std::vector<ContentError>& errors);
    // Back to the defaults: no first scene, built-in layer names, only "Untagged", all collide.
    static void Reset();

    static const std::string& firstScene();
    // The project's tags; "Untagged" always exists and is not listed.
    static const std::vector<std::string>& tags();
    static bool HasTag(const std::string& tag);

    // Whether objects on layers a and b collide (symmetric); true for layers out of range.
    static bool LayersCollide(int a, int b);
    static void SetLayersCollide(int a, int b, bool collide);
    // Grows with every change of the collision matrix (a set, a load, a reset), so a reader can
    // tell whether the matrix it copied is still current.
    static std::uint64_t layerMatrixVersion();
};

}  // namespace engine
