/*
 * Feeds the state of a run through a byte-wise hash in a fixed order, so two runs can be compared
 * by one 64-bit number. Compute starts from a fresh hash and keeps nothing between calls. The
 * order and the types of the Add calls are part of the result: after a change to either, hashes no
 * longer compare with those taken before.
 */
#include "game/session/StateHash.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Find.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/sand/PlaneDeformer.h"
#include "game/session/RecoverySession.h"

namespace game {

namespace {

// FNV-1a over the bytes of each value.
class Fnv {
public:
    // Hashes the bytes in memory, so 0.0f and -0.0f differ although they compare equal. T must be
    // trivially copyable and free of padding, whose bytes have no fixed value.
    template <class T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) {
            hash_ ^= b;
            hash_ *= 1099511628211ull;
        }
    }
    // Chosen over the template for a Vector3, so just the three components are hashed.
    void Add(engine::Vector3 v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

std::uint64_t StateHash::Compute() {
    Fnv h;
    for (const engine::Rigidbody* body : engine::FindObjectsOfType<engine::Rigidbody>(true)) {
        h.Add(body->position());
        const engine::Quaternion q = body->rotation();
        h.Add(q.x);
        h.Add(q.y);
        h.Add(q.z);
        h.Add(q.w);
        h.Add(body->velocity());
        h.Add(body->angularVelocity());
    }
    // What was dug, by every plane: a stroke that moves no body still changes the level.
    for (const PlaneDeformer* plane : engine::FindObjectsOfType<PlaneDeformer>(true))
        h.Add(plane->RecoveryChangedVertices());
    h.Add(RecoverySession::Eaten());
    h.Add(RecoverySession::Target());
    h.Add(RecoverySession::Failed());
    h.Add(RecoverySession::LevelNumber());
    // The same state reached one frame later gives another hash.
    h.Add(engine::Time::frameCount());
    return h.value();
}

std::string StateHash::Hex(std::uint64_t hash) {
    // Sixteen digits and the terminator; leading zeros are kept, so 255 becomes
    // "00000000000000ff".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace game
