#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Applies a wanted frame rate, with vertical sync off, on its first frame.
class TargetFPS : public engine::Behaviour {
public:
    // Wanted frames per second; 0 or less asks for 60.
    int m_TargetFPS = 60;

    // Turns vertical sync off and targets framesPerSecond clamped into 15 .. 120.
    static void ApplyFrameRate(int framesPerSecond);
    // Applies m_TargetFPS, or 60 when it is 0 or less.
    void UpdateSettings();

    void Start() override;

    static void Reflect(engine::TypeBuilder<TargetFPS>& t);

    static constexpr int kMinFrameRate = 15;
    static constexpr int kMaxFrameRate = 120;
    static constexpr int kDefaultFrameRate = 60;
};

}  // namespace game
