/*
 * Maps layer names to layer numbers and bit masks through one table of 32 names shared by the
 * whole process. The table is filled with the built-in names on first use, and SetLayerName and
 * ResetLayerNames then edit it in place. A rename therefore affects later lookups, but not masks
 * already built.
 */
#include "engine/core/LayerMask.h"

#include <array>
#include <cassert>

namespace engine {

namespace {

using Names = std::array<std::string, LayerMask::kLayerCount>;

Names BuiltInNames() {
    Names names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

Names& LayerNames() {
    static Names names = BuiltInNames();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed layers hold empty strings, so without this test an empty name would match layer 3 of
    // the built-in set.
    if (name.empty()) return -1;
    const Names& names = LayerNames();
    for (int i = 0; i < kLayerCount; ++i) {
        if (names[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return LayerNames()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string> layerNames) {
    unsigned mask = 0;
    for (const std::string& name : layerNames) {
        const int layer = NameToLayer(name);
        // The shift is unsigned so that layer 31 is well defined; "TransparentFX" and "UI" give 2
        // | 32 = 34.
        if (layer >= 0) mask |= 1u << static_cast<unsigned>(layer);
    }
    return static_cast<int>(mask);
}

void LayerMask::SetLayerName(int layer, std::string name) {
    assert(layer >= 0 && layer < kLayerCount);
    if (layer < 0 || layer >= kLayerCount) return;
    LayerNames()[static_cast<std::size_t>(layer)] = std::move(name);
}

void LayerMask::ResetLayerNames() {
    LayerNames() = BuiltInNames();
}

}  // namespace engine
