/*
 * Keeps a list of enabled cameras and does the perspective maths between world, viewport and pixel
 * coordinates. OnEnable and OnDisable maintain the list, and lookups prune it before reading. The
 * point conversions and the field of view used for the projection matrix share one half-height at
 * one metre, so picking follows the same width fit as drawing. Screen size is read on every call,
 * so results follow a resize.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

std::vector<Ref<Camera>>& Registry() {
    static std::vector<Ref<Camera>> registry;
    return registry;
}

// Drops refs that test false, so the loops that follow can dereference every entry they meet.
void Prune() {
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [](const Ref<Camera>& c) { return !c; }), r.end());
}

}  // namespace

Camera* Camera::main() {
    Prune();
    for (const Ref<Camera>& c : Registry()) {
        if (c->gameObject().CompareTag("MainCamera")) return c.get();
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    allCameras(out);
    return out;
}

void Camera::allCameras(std::vector<Camera*>& out) {
    Prune();
    out.clear();
    for (const Ref<Camera>& c : Registry()) {
        // Insertion keeps cameras of equal depth in the order they were enabled.
        Camera* camera = c.get();
        // With depths 0 and 1 already in the list, another camera of depth 0 goes after the first
        // 0 and before the 1.
        auto at = std::upper_bound(
            out.begin(), out.end(), camera,
            [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
        out.insert(at, camera);
    }
}

void Camera::OnEnable() {
    Registry().emplace_back(this);
}

void Camera::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [this](const Ref<Camera>& c) { return !c || c == this; }),
            r.end());
}

int Camera::pixelWidth() const {
    return Screen::width();
}

int Camera::pixelHeight() const {
    return Screen::height();
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Vector3 Camera::forward() const {
    return transform().forward();
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Scale on the camera's object must not scale the view.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::One()).Inverse();
}

// Turns the fitted half-height back into an angle. With a 60 degree field, fitWidthAspect 1.5 and
// aspect 0.75, the half-height doubles from 0.577 to 1.155, which gives about 98.2 degrees.
float Camera::effectiveFieldOfView() const {
    return 2.0f * std::atan(HalfHeightAtOneMetre()) * Mathf::Rad2Deg;
}

Matrix4x4 Camera::projectionMatrix() const {
    // The width fit can widen the angle after the field itself was clamped, so the result is
    // clamped again. Near stays above zero and far beyond near, which keeps the depth range from
    // collapsing.
    const float fov = Mathf::Clamp(effectiveFieldOfView(), 0.01f, 179.0f);
    const float zNear = Mathf::Max(nearClipPlane_, 1e-4f);
    const float zFar = Mathf::Max(farClipPlane_, zNear * 1.001f);
    return Matrix4x4::Perspective(fov, aspect(), zNear, zFar);
}

CameraView Camera::view() const {
    CameraView v;
    const Quaternion q = transform().rotation();
    v.position = transform().position();
    v.forward = q * Vector3::Forward();
    v.up = q * Vector3::Up();
    v.right = q * Vector3::Right();
    v.view = worldToCameraMatrix();
    v.projection = projectionMatrix();
    return v;
}

float Camera::HalfHeightAtOneMetre() const {
    // Taken in double and rounded once: C libraries' float tangents differ in the last bit
    // (glibc's for 30 degrees is one off the nearest float), and every ray a finger digs along
    // would differ with it from one platform to the next.
    const float angle = Mathf::Clamp(fieldOfView_, 0.01f, 179.0f) * 0.5f * Mathf::Deg2Rad;
    const float half = static_cast<float>(std::tan(static_cast<double>(angle)));
    // A screen narrower than the fitted shape shows more height, never less width.
    const float a = aspect();
    // The test a > 0 also keeps a zero-width screen from dividing by zero.
    if (fitWidthAspect_ > 0.0f && a > 0.0f && a < fitWidthAspect_)
        return half * fitWidthAspect_ / a;
    return half;
}

// Unprojects the pixel at two depths one metre apart and takes the difference as direction. At the
// screen centre that is the camera's forward.
Ray Camera::ScreenPointToRay(Vector3 pixel) const {
    const Vector3 nearPoint = ScreenToWorldPoint({pixel.x, pixel.y, nearClipPlane_});
    const Vector3 farPoint = ScreenToWorldPoint({pixel.x, pixel.y, nearClipPlane_ + 1.0f});
    return Ray(nearPoint, farPoint - nearPoint);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 local = worldToCameraMatrix().MultiplyPoint3x4(world);
    const float halfH = HalfHeightAtOneMetre();
    const float halfW = halfH * aspect();
    // A point in the camera's own plane has no projection, so it reports the screen centre instead
    // of dividing by almost zero.
    if (Mathf::Abs(local.z) < 1e-12f) return {0.5f, 0.5f, local.z};
    // With halfW 2 and halfH 1, local (1, 0.5, 2) gives (0.625, 0.625, 2). Behind the camera z is
    // negative, so x and y come out mirrored; callers need to check z.
    return {0.5f + 0.5f * local.x / (local.z * halfW), 0.5f + 0.5f * local.y / (local.z * halfH),
            local.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const float halfH = HalfHeightAtOneMetre();
    const float halfW = halfH * aspect();
    // Undoes WorldToViewportPoint: with the same half sizes, (0.625, 0.625, 2) returns to local
    // (1, 0.5, 2). At z = 0 every viewport point lands on the camera's position.
    const Vector3 local((viewport.x * 2.0f - 1.0f) * halfW * viewport.z,
                        (viewport.y * 2.0f - 1.0f) * halfH * viewport.z, viewport.z);
    // Uses position and rotation without scale, to match worldToCameraMatrix.
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 pixel) const {
    return ViewportToWorldPoint({pixel.x / static_cast<float>(pixelWidth()),
                                 pixel.y / static_cast<float>(pixelHeight()), pixel.z});
}

// Binds the members directly, with no range check here; the limits are applied where the angle and
// clip planes are read for the projection.
void Camera::Reflect(TypeBuilder<Camera>& type) {
    type.Field("fieldOfView", &Camera::fieldOfView_)
        .Field("nearClipPlane", &Camera::nearClipPlane_)
        .Field("farClipPlane", &Camera::farClipPlane_)
        .Field("backgroundColor", &Camera::backgroundColor_)
        .Field("clearFlags", &Camera::clearFlags_)
        .Field("depth", &Camera::depth_)
        .Field("fitWidthAspect", &Camera::fitWidthAspect_);
}

}  // namespace engine
