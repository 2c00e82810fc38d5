/*
 * Keeps started routines in one list and resumes them in the order they were started. Stopping
 * only marks an entry; Compact later removes marked entries and destroys their frames, and does
 * nothing while resuming_ is above zero. Start and ResumeAll raise that counter around the code
 * that runs routines, so a routine may stop itself or others.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

std::vector<RoutineScheduler::Entry> RoutineScheduler::entries_;
std::uint64_t RoutineScheduler::nextId_ = 1;
int RoutineScheduler::resuming_ = 0;

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner.gameObject().activeInHierarchy() || Lifecycle::Destroying(owner)) {
        // Release gave up ownership above, so a refused routine must be destroyed here or its
        // frame would leak.
        h.destroy();
        return {};
    }
    const std::uint64_t id = nextId_++;
    entries_.push_back(Entry{id, Ref<Component>(owner), &owner, h, false});
    // The first run happens now, inside the caller: the entry guards against a stop from
    // within the routine itself.
    ++resuming_;
    h.resume();
    --resuming_;
    // The first run may have started other routines and made the vector reallocate, so the entry
    // is found again by id.
    const std::size_t index =
        static_cast<std::size_t>(std::find_if(entries_.begin(), entries_.end(),
                                              [id](const Entry& e) { return e.id == id; }) -
                                 entries_.begin());
    if (index < entries_.size() && h.done()) entries_[index].stopped = true;
    const bool running = index < entries_.size() && !entries_[index].stopped;
    Compact();
    return running ? RoutineHandle{id} : RoutineHandle{};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (Entry& e : entries_) {
        // Ids start at 1, so an empty handle with id 0 matches no entry.
        if (e.id == handle.id) e.stopped = true;
    }
    Compact();
}

void RoutineScheduler::StopOwnedBy(const Component& owner) {
    for (Entry& e : entries_) {
        // Compares the raw address, so the match does not depend on the Ref still testing true.
        if (e.ownerRaw == &owner) e.stopped = true;
    }
    Compact();
}

void RoutineScheduler::StopOnObject(const GameObject& object) {
    for (Entry& e : entries_) {
        if (e.owner && &e.owner->gameObject() == &object) e.stopped = true;
    }
    Compact();
}

void RoutineScheduler::ResumeAll() {
    ++resuming_;
    // Routines started during this pass are appended and wait for the next frame.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].stopped) continue;
        if (!entries_[i].owner) {
            entries_[i].stopped = true;
            continue;
        }
        // The handle is copied out because Advance may append entries and move the vector's
        // storage. Index i stays right, since nothing is removed during the pass.
        const Routine::Handle h = entries_[i].handle;
        if (Routine::Advance(h)) entries_[i].stopped = true;
    }
    --resuming_;
    Compact();
}

std::size_t RoutineScheduler::Count() {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

void RoutineScheduler::Compact() {
    // A coroutine frame must not be destroyed while it runs; stopped ones wait for the pass.
    if (resuming_ > 0) return;
    // Entries leave the list before their frames are destroyed: destructors of a frame's locals
    // may call back into the scheduler and change entries_.
    std::vector<Routine::Handle> dead;
    for (const Entry& e : entries_) {
        if (e.stopped) dead.push_back(e.handle);
    }
    std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
    for (Routine::Handle h : dead)
        h.destroy();
}

void RoutineScheduler::Reset() {
    for (Entry& e : entries_)
        e.stopped = true;
    resuming_ = 0;
    Compact();
    nextId_ = 1;
}

}  // namespace engine
