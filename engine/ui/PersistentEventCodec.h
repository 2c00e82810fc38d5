#pragma once

// The content codec of PersistentEvent: an array of listeners,
//   [{"target": {"ref": "Path"}, "component": "Type", "method": "Name", "argument": 3}]
// A listener whose type or method is not click-bindable is a warning: `burrow check` reports
// it, a run keeps going and ignores the listener. Include only where fields are registered.

#include "engine/content/FieldCodec.h"
#include "engine/ui/PersistentEvent.h"

namespace engine {

template <>
struct FieldCodec<PersistentEvent> {
    static std::string Describe() { return "PersistentEvent"; }
    static void Read(PersistentEvent& value, JsonView json, FieldReader& reader,
                     const std::string& pointer);
    static JsonValue Write(const PersistentEvent& value);
    static void Copy(const PersistentEvent& from, PersistentEvent& to, const CloneMap& map);
};

}  // namespace engine
