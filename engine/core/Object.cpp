/*
 * Gives each Object a table slot at construction and recycles it at destruction through a free
 * list linked by nextFree. Advancing the generation on death makes Lookup reject old handles, even
 * after the slot is reused.
 */
#include "engine/core/Object.h"

#include <cassert>

namespace engine {

namespace {

// Slot 0 stays empty so that a default Ref (slot 0) always reads null.
struct SlotTable {
    std::vector<Object::Slot> slots{Object::Slot{}};
    std::uint32_t freeHead = 0;
    std::size_t live = 0;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    if (t.freeHead != 0) {
        slot_ = t.freeHead;
        t.freeHead = t.slots[slot_].nextFree;
    } else {
        slot_ = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
        // push_back may move the storage, so the view Lookup reads must be refreshed here; reusing
        // a slot moves nothing.
        slots_ = t.slots.data();
        slotCount_ = static_cast<std::uint32_t>(t.slots.size());
    }
    Slot& s = t.slots[slot_];
    s.object = this;
    generation_ = s.generation;
    ++t.live;
}

Object::~Object() {
    SlotTable& t = Table();
    Slot& s = t.slots[slot_];
    assert(s.object == this);
    s.object = nullptr;
    ++s.generation;
    // Skips 0 when the counter wraps.
    if (s.generation == 0) s.generation = 1;
    s.nextFree = t.freeHead;
    t.freeHead = slot_;
    --t.live;
}

std::size_t Object::LiveCount() {
    return Table().live;
}

}  // namespace engine
