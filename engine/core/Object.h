#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Base of everything a Ref can point at: scene objects, components and assets. Each live object
// owns a slot in a global table; the slot's generation moves on when the object dies, which is
// what lets a Ref notice that its target is gone.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Unique among live objects; never reused while a Ref to the old holder could see it.
    std::uint64_t GetInstanceID() const { return (std::uint64_t(generation_) << 32) | slot_; }

    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }

    // The live object in a slot, or null when the slot's generation no longer matches. Inline:
    // every Ref read and every pass over the components comes through here.
    static Object* Lookup(std::uint32_t slot, std::uint32_t generation) {
        // Slot 0 never holds an object, so a default Ref reads null without a test of its own.
        if (slot >= slotCount_) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    // How many objects are alive (tests use it to find leaks).
    static std::size_t LiveCount();

    // Engine internals: one entry of the slot table.
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = 0;
    };

protected:
    std::string name_;

private:
    // A view of the slot table (which Object.cpp owns), refreshed whenever the table grows;
    // plain values, so they hold before any static constructor has run.
    static inline const Slot* slots_ = nullptr;
    static inline std::uint32_t slotCount_ = 0;

    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
