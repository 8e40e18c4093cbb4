#pragma once
// The scroll position of a recycling scroll view, in items (0 is the first item, 1 the second,
// and so on), with the total item count that bounds it, a selected index (the item nearest the
// position, reported when it changes) and animated scrolls to an item along an ease. The
// animation advances in the scroller's Update by scaled game time. Dragging comes from the input
// layer through SetPosition.
#include <functional>

#include "Engine/Math/Ease.h"
#include "Engine/Scene/Component.h"

namespace Engine::UI {

class Scroller : public Component {
public:
    bool loop = false; // positions wrap around the count instead of stopping at its ends

    int totalCount() const { return totalCount_; }
    void SetTotalCount(int count);
    float position() const { return position_; }
    int selectedIndex() const { return selected_; }

    // One callback each; setting one replaces the one before.
    void OnValueChanged(std::function<void(float)> callback) { onValueChanged_ = std::move(callback); }
    void OnSelectionChanged(std::function<void(int)> callback) { onSelectionChanged_ = std::move(callback); }

    // Moves to the position at once (ending any animated scroll) and reports it.
    void SetPosition(float position);
    void JumpTo(int index);
    // Scrolls to the item over the duration along the ease; the selection goes to the item
    // when the scroll starts, the completion runs when it ends. A duration of 0 or less jumps.
    void ScrollTo(int index, float duration, Ease ease, std::function<void()> onComplete = {});
    bool scrolling() const { return scroll_.active; }

    void Update() override;

private:
    float Bound(float position) const;
    void Move(float position);
    void Select(int index);

    int totalCount_ = 0;
    float position_ = 0;
    int selected_ = -1;
    std::function<void(float)> onValueChanged_;
    std::function<void(int)> onSelectionChanged_;
    struct {
        bool active = false;
        float from = 0, to = 0, elapsed = 0, duration = 0;
        Ease ease = Ease::Unset;
        std::function<void()> onComplete;
    } scroll_;
};

} // namespace Engine::UI
