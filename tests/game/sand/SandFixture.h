#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Mesh.h"
#include "testing/Harness.h"
#include "testing/SandPlane.h"

namespace sandtest {

// A headless harness with an empty scene, on the fixed clock.
class SandTest : public ::testing::Test {
protected:
    explicit SandTest(double frameSeconds = engine::Engine::kHeadlessFrame)
        : harness(testkit::Harness::Options{"", true, frameSeconds}) {
        harness.EmptyScene("Sand");
    }

    testkit::Harness harness;
    std::unique_ptr<engine::Mesh> grid = testkit::MakeExactGrid();
};

}  // namespace sandtest
