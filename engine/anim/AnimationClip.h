#pragma once

#include <string>
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector4.h"

namespace engine {

class SpriteSheet;
template <class T>
class TypeBuilder;

// What a track of a clip drives on its object.
enum class AnimationProperty {
    LocalPosition,     // value xyz
    LocalEulerAngles,  // value xyz, degrees
    LocalScale,        // value xyz
    Color,             // value rgba, on the object's sprite renderer
    Sprite,            // value x: frame of the track's sheet, held until the next key
    Active,            // value x > 0.5: the object is active, held until the next key
};

struct AnimationKey {
    float time = 0.0f;
    Vector4 value;
};

// One animated property of one object, found by its path below the animator's object ("" is
// the animator's own object). Keys are sorted by time; values between keys are linear.
struct AnimationTrack {
    std::string path;
    AnimationProperty property = AnimationProperty::LocalPosition;
    Ref<SpriteSheet> sheet;
    std::vector<AnimationKey> keys;

    // The value at time: linear between keys, or the earlier key for held properties.
    Vector4 Sample(float time) const;
};

// A keyframed animation of an object tree, as content.
class AnimationClip : public DataAsset {
public:
    // Seconds of one pass.
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    static void Reflect(TypeBuilder<AnimationClip>& t);
};

}  // namespace engine
