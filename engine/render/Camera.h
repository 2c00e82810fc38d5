#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Ray.h"
#include "engine/core/Vector3.h"
#include "engine/render/DrawList.h"

namespace engine {

template <class T>
class TypeBuilder;

// A perspective view of the scene onto the whole screen. It looks along its transform's +Z with
// its +Y up; view space keeps the world's handedness, so the view matrix is the inverse of its
// unscaled world placement. Enabled cameras render every frame in order of depth.
class Camera : public Behaviour {
public:
    enum class ClearFlags { SolidColor, Depth, Nothing };

    // The first enabled camera on an active object tagged "MainCamera"; null when none.
    static Camera* main();
    // Enabled cameras on active objects, lowest depth first (ties in the order they were enabled).
    static std::vector<Camera*> allCameras();
    // The same into a list the caller keeps (cleared first), without allocating once it is big
    // enough.
    static void allCameras(std::vector<Camera*>& out);

    // Vertical field of view in degrees.
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float metres) { nearClipPlane_ = metres; }
    float farClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float metres) { farClipPlane_ = metres; }
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color c) { backgroundColor_ = c; }
    ClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(ClearFlags flags) { clearFlags_ = flags; }
    float depth() const { return depth_; }
    // Width over height of the view the field of view was chosen for; on a narrower screen the
    // vertical field widens so the same width stays in view. 0 keeps the vertical field as set.
    float fitWidthAspect() const { return fitWidthAspect_; }
    void SetFitWidthAspect(float aspect) { fitWidthAspect_ = aspect; }
    // The vertical field of view in degrees as drawn, after the width fit.
    float effectiveFieldOfView() const;
    void SetDepth(float depth) { depth_ = depth; }

    // Screen size in pixels and its width over height.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Vector3 forward() const;
    // World to view space (the inverse of the camera's position and rotation).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    CameraView view() const;

    // The ray from the near plane through a pixel (x right, y up from the bottom; z ignored).
    Ray ScreenPointToRay(Vector3 pixel) const;
    // The pixel of a world point, with z its distance in metres in front of the camera along
    // forward (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The world point at pixel (x, y) and z metres in front of the camera along forward.
    Vector3 ScreenToWorldPoint(Vector3 pixel) const;
    // The same with x and y as fractions of the screen (0..1).
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Camera>& type);

private:
    // Half the view's height and width at one metre in front of the camera.
    float HalfHeightAtOneMetre() const;

    float fieldOfView_ = 60.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 1.0f};
    ClearFlags clearFlags_ = ClearFlags::SolidColor;
    float depth_ = 0.0f;
    float fitWidthAspect_ = 0.0f;
};

}  // namespace engine
