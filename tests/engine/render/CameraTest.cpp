#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "testing/EngineHarness.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

struct Placement {
    const char* name;
    Vector3 position;
    Vector3 euler;
    float fov;
    int width, height;
};

void PrintTo(const Placement& p, std::ostream* os) {
    *os << p.name;
}

class CameraRayTest : public ::testing::TestWithParam<Placement> {
protected:
    testkit::EngineHarness harness;
    Camera* camera = nullptr;

    void SetUp() override {
        harness.EmptyScene();
        const Placement& p = GetParam();
        Screen::SetSize(p.width, p.height);
        GameObject& go = harness.Create("Camera");
        go.SetTag("MainCamera");
        go.transform().SetPosition(p.position);
        go.transform().SetEulerAngles(p.euler);
        camera = go.AddComponent<Camera>();
        camera->SetFieldOfView(p.fov);
    }
};

TEST(CameraTest, TheViewEdgeIsTheNearestFloatToTheTangent) {
    // The top of a 60-degree view one metre ahead is tan(30 degrees) up: exactly the float
    // nearest to it, on every platform, for a ray through a pixel lands where it lands anywhere.
    testkit::EngineHarness harness;
    harness.EmptyScene();
    Screen::SetSize(500, 500);
    GameObject& go = harness.Create("Camera");
    Camera* camera = go.AddComponent<Camera>();
    camera->SetFieldOfView(60.0f);
    EXPECT_EQ(camera->ViewportToWorldPoint({0.5f, 1.0f, 1.0f}).y, 0.577350258827209473f);
}

TEST_P(CameraRayTest, RayThroughTheScreenCentreIsTheCameraForward) {
    const Ray ray = camera->ScreenPointToRay(
        {static_cast<float>(Screen::width()) / 2, static_cast<float>(Screen::height()) / 2, 0});
    ExpectNear(ray.direction, camera->forward(), 1e-5f, "direction");
    // The origin lies on the near plane, straight ahead.
    ExpectNear(ray.origin, camera->transform().position() + camera->forward() * 0.3f, 1e-4f,
               "origin");
}

TEST_P(CameraRayTest, RayThroughAPixelHitsTheWorldPointThatMapsToIt) {
    // Points in front of the camera at several depths and offsets, in camera-local terms.
    const Vector3 localPoints[] = {{0, 0, 10}, {1.5f, -2, 8}, {-3, 4, 20}, {0.2f, 0.1f, 1}};
    for (const Vector3& local : localPoints) {
        const Vector3 world = camera->transform().TransformPoint(local);
        const Vector3 pixel = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(pixel.z, local.z, 1e-3f) << "distance along forward";
        const Ray ray = camera->ScreenPointToRay(pixel);
        // Distance from the world point to the ray's line.
        const Vector3 toPoint = world - ray.origin;
        const Vector3 off = toPoint - ray.direction * Vector3::Dot(toPoint, ray.direction);
        EXPECT_LT(off.Magnitude(), 1e-3f * local.z) << GetParam().name;
        EXPECT_GT(Vector3::Dot(toPoint, ray.direction), 0.0f) << "point lies ahead";
        ExpectNear(camera->ScreenToWorldPoint(pixel), world, 1e-3f * local.z, "round trip");
    }
}

TEST_P(CameraRayTest, ScreenCornersSpanTheFieldOfView) {
    const Placement& p = GetParam();
    // The top edge of the screen at 1 m is tan(fov / 2) above the centre.
    const Vector3 top = camera->transform().InverseTransformPoint(camera->ScreenToWorldPoint(
        {static_cast<float>(p.width) / 2, static_cast<float>(p.height), 1.0f}));
    EXPECT_NEAR(top.y, std::tan(p.fov * 0.5f * Mathf::Deg2Rad), 1e-4f);
    const Vector3 right = camera->transform().InverseTransformPoint(camera->ScreenToWorldPoint(
        {static_cast<float>(p.width), static_cast<float>(p.height) / 2, 1.0f}));
    EXPECT_NEAR(right.x,
                std::tan(p.fov * 0.5f * Mathf::Deg2Rad) * static_cast<float>(p.width) / p.height,
                1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, CameraRayTest,
    ::testing::Values(
        // The game's camera: behind the play plane looking along +Z, portrait screen.
        Placement{"Game", {0, 2, -15}, {0, 0, 0}, 60, 540, 960},
        // Tilted down and turned, landscape, narrow field of view.
        Placement{"Tilted", {3, 5, -8}, {20, -30, 0}, 35, 1280, 720},
        // Rolled about its forward axis: screen up is no longer world up.
        Placement{"Rolled", {-1, 0, 4}, {0, 90, 45}, 75, 600, 600}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    testkit::EngineHarness harness;
    harness.EmptyScene();
    GameObject& untagged = harness.Create("Untagged");
    untagged.AddComponent<Camera>();
    GameObject& first = harness.Create("First");
    first.SetTag("MainCamera");
    Camera* firstCamera = first.AddComponent<Camera>();
    GameObject& second = harness.Create("Second");
    second.SetTag("MainCamera");
    Camera* secondCamera = second.AddComponent<Camera>();

    EXPECT_EQ(Camera::main(), firstCamera);
    firstCamera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), secondCamera);
    second.SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    firstCamera->SetEnabled(true);
    EXPECT_EQ(Camera::main(), firstCamera);
}

}  // namespace
