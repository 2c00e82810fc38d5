#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace engine {

template <class T>
class TypeBuilder;

// A directional light shining along its transform's +Z, with the scene's ambient light. The Lit
// and Sand shaders use the first enabled one; without any they see a soft light from the camera.
class Light : public Behaviour {
public:
    // The first enabled light on an active object; null when none.
    static Light* main();

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float intensity() const { return intensity_; }
    void SetIntensity(float i) { intensity_ = i; }
    // Light that reaches every surface whatever its facing.
    Color ambientColor() const { return ambientColor_; }
    void SetAmbientColor(Color c) { ambientColor_ = c; }
    // World direction the light travels in.
    Vector3 direction() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Light>& type);

private:
    Color color_ = Color::White();
    float intensity_ = 1.0f;
    Color ambientColor_{0.4f, 0.4f, 0.45f, 1.0f};
};

}  // namespace engine
