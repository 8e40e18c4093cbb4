#pragma once
// One cell of a CScrollView list: named after its item, posed by its animator's state "scroll"
// sampled at the cell's place in the view, and drawn over or under its neighbours as it nears
// or leaves the middle of the view.
#include <cstdint>

#include "Engine/Render/Animator.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/RecyclingScrollView.h"
#include "Engine/UI/RectTransform.h"

namespace Zarn {

class CScrollViewCell : public Engine::UI::ScrollViewCell<int> {
private:
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::UI::RectTransform> rectTransform;
    int animHash = 0;
    bool isInit = false;
    // One value for every cell of every list: the depth of the cell placed last.
    static inline int cellLastIndex = -1;
    float currentPosition = 0;

public:
    void Awake() override;
    void OnEnable() override { UpdatePosition(currentPosition); }
    void UpdateContent(int item) override;
    void UpdatePosition(float position) override;

    void SetAnimator(Engine::Ref<Engine::Animator> value) { animator = std::move(value); }
    // Tests: the shared depth as at start.
    static void ResetForTests() { cellLastIndex = -1; }
};

} // namespace Zarn
