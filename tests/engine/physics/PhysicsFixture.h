#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "testing/EngineHarness.h"

namespace physicstest {

// The constraints of bodies at the play depth: z held, turning only about Z.
constexpr engine::RigidbodyConstraints kPlanar = engine::RigidbodyConstraints::FreezePositionZ |
                                                 engine::RigidbodyConstraints::FreezeRotationX |
                                                 engine::RigidbodyConstraints::FreezeRotationY;

// Counts the notifications an object's components receive.
class Listener : public engine::Behaviour {
public:
    int triggerEnters = 0;
    int collisionEnters = 0;
    int particleHits = 0;
    std::vector<engine::Collision> collisions;
    std::vector<engine::Collider*> triggerOthers;
    std::vector<engine::GameObject*> particleOthers;

    void OnTriggerEnter(engine::Collider& other) override {
        ++triggerEnters;
        triggerOthers.push_back(&other);
    }
    void OnCollisionEnter(const engine::Collision& c) override {
        ++collisionEnters;
        collisions.push_back(c);
    }
    void OnParticleCollision(engine::GameObject& other) override {
        ++particleHits;
        particleOthers.push_back(&other);
    }
};

// A fresh headless engine with the physics world, an empty scene and builders for bodies.
class PhysicsTest : public ::testing::Test {
public:
    PhysicsTest() {
        h_.EmptyScene();
        engine::Physics::Install();
    }

    // Runs whole frames until `steps` more fixed steps have run.
    void StepFixed(int steps) {
        const double end =
            engine::Time::fixedTime() + steps * engine::Time::fixedDeltaTime() - 1e-4;
        while (engine::Time::fixedTime() < end)
            h_.Step(1);
    }
    void StepSeconds(double seconds) { h_.StepSeconds(seconds); }

    // A ball of the play depth: z held, turning only about Z.
    static engine::Rigidbody& Ball(engine::Vector3 position, float radius = 0.5f, float mass = 1.0f,
                                   bool planar = true) {
        engine::GameObject& go = *engine::GameObject::Create("Ball");
        go.transform().SetPosition(position);
        go.AddComponent<engine::SphereCollider>()->radius = radius;
        auto* rb = go.AddComponent<engine::Rigidbody>();
        rb->mass = mass;
        if (planar) rb->constraints = kPlanar;
        return *rb;
    }

    static engine::BoxCollider& Box(engine::Vector3 center, engine::Vector3 size, int layer = 0,
                                    bool trigger = false, const std::string& name = "Box") {
        engine::GameObject& go = *engine::GameObject::Create(name);
        go.SetLayer(layer);
        go.transform().SetPosition(center);
        auto* box = go.AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return *box;
    }

    testkit::EngineHarness h_;
};

}  // namespace physicstest
