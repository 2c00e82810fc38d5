#pragma once

#include <vector>

#include "engine/ui/BaseInputModule.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

template <class T>
class TypeBuilder;

// Touch 0, or the left mouse button where no finger is down, as one pointer: a press goes to
// the nearest object at or above the front-most hit that handles presses or clicks; a release
// over that same object, with the pointer never farther than the drag threshold from where it
// went down, is a click.
class StandaloneInputModule : public BaseInputModule {
public:
    void Process() override;

    // The pointer's state (tests).
    const PointerEventData& pointer() const { return pointer_; }

    static void Reflect(TypeBuilder<StandaloneInputModule>& type);

private:
    void Press(Vector2 position);
    void Move(Vector2 position);
    void Release(Vector2 position);
    // The front-most hit at position, or null.
    GameObject* FirstHit(Vector2 position);

    PointerEventData pointer_;
    bool down_ = false;
    std::vector<RaycastResult> hits_;
};

}  // namespace engine
