#pragma once

#include <initializer_list>
#include <string>

namespace engine {

// A set of the 32 layers as a bit mask (bit n is layer n), with the project's layer names.
struct LayerMask {
    static constexpr int kLayerCount = 32;

    int value = 0;

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount &&
               (static_cast<unsigned>(value) & (1u << static_cast<unsigned>(layer))) != 0;
    }
    constexpr bool operator==(const LayerMask&) const = default;

    // The layer with this name, or -1 when no layer has it (the empty name included).
    static int NameToLayer(const std::string& name);
    // The name of layer 0..31; empty for an unnamed layer or one out of range.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string> layerNames);

    // Names a layer (the project settings do, once per load); an empty name clears it.
    static void SetLayerName(int layer, std::string name);
    // Back to the built-in names: 0 Default, 1 TransparentFX, 2 Ignore Raycast, 4 Water, 5 UI.
    static void ResetLayerNames();
};

}  // namespace engine
