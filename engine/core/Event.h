#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// A multicast event without results. Handlers added during an Invoke wait for the next one;
// handlers removed during an Invoke are not called. A handler added with an owner object is
// dropped once the owner is destroyed.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Handle = std::uint64_t;

    Handle Add(Handler handler) { return AddEntry(Ref<Object>(), false, std::move(handler)); }

    Handle Add(const Object& owner, Handler handler) {
        return AddEntry(Ref<Object>(const_cast<Object*>(&owner)), true, std::move(handler));
    }

    // Calls method on owner; removed with Remove(owner) or once owner is destroyed.
    template <class T>
    Handle Add(T* owner, void (T::*method)(Args...)) {
        return Add(*owner, [owner, method](Args... args) { (owner->*method)(args...); });
    }

    void Remove(Handle handle) {
        for (Entry& e : entries_) {
            if (e.id == handle) e.removed = true;
        }
        Compact();
    }

    // Removes every handler this owner added.
    void Remove(const Object& owner) {
        for (Entry& e : entries_) {
            if (e.hasOwner && e.owner.get() == &owner) e.removed = true;
        }
        Compact();
    }

    void Invoke(Args... args) {
        ++depth_;
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (entries_[i].removed) continue;
            if (entries_[i].hasOwner && !entries_[i].owner) {
                entries_[i].removed = true;
                continue;
            }
            // Copy: the handler may add entries and move the vector.
            Handler h = entries_[i].handler;
            h(args...);
        }
        --depth_;
        Compact();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const Entry& e : entries_) {
            if (!e.removed && (!e.hasOwner || e.owner)) ++n;
        }
        return n;
    }

    void Clear() {
        for (Entry& e : entries_)
            e.removed = true;
        Compact();
    }

private:
    struct Entry {
        Handle id;
        Ref<Object> owner;
        bool hasOwner;
        bool removed;
        Handler handler;
    };

    Handle AddEntry(Ref<Object> owner, bool hasOwner, Handler handler) {
        const Handle id = nextId_++;
        entries_.push_back(Entry{id, owner, hasOwner, false, std::move(handler)});
        return id;
    }

    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }

    std::vector<Entry> entries_;
    Handle nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
