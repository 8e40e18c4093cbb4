/*
 * Keeps a scroll position in items and moves it at once or along an ease. Direct moves go through
 * SetPosition and animated ones through Update; both end in Move, which stores and reports the
 * position. With a positive duration ScrollTo only sets the animation up, so it advances as Update
 * runs, and a later SetPosition cancels it without running its completion.
 */
#include "Engine/UI/Scroller.h"

#include <cmath>
#include <utility>

#include "Engine/Core/Time.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace Engine::UI {

void Scroller::SetTotalCount(int count)
{
    totalCount_ = count < 0 ? 0 : count;
    float bounded = Bound(position_);
    if (bounded != position_)
        Move(bounded);
}

float Scroller::Bound(float position) const
{
    if (totalCount_ <= 0)
        return 0;
    auto last = static_cast<float>(totalCount_ - 1);
    // A looping position is left unwrapped and may go below 0 or past the count; SetPosition wraps
    // only the index.
    if (loop)
        return position;
    return position < 0 ? 0 : position > last ? last : position;
}

void Scroller::Move(float position)
{
    position_ = position;
    // Calling a copy keeps the running callback alive even if it replaces itself through
    // OnValueChanged.
    if (auto changed = onValueChanged_)
        changed(position_);
}

void Scroller::Select(int index)
{
    if (index == selected_)
        return;
    selected_ = index;
    if (auto changed = onSelectionChanged_)
        changed(index);
}

void Scroller::SetPosition(float position)
{
    scroll_.active = false;
    Move(Bound(position));
    if (totalCount_ > 0) {
        int nearest = static_cast<int>(std::lround(position_));
        // The second remainder handles negatives: with 5 items, -1 gives -1, then 4, and stays 4.
        if (loop)
            nearest = ((nearest % totalCount_) + totalCount_) % totalCount_;
        Select(nearest);
    }
}

void Scroller::JumpTo(int index)
{
    if (index < 0 || index >= totalCount_)
        return;
    SetPosition(static_cast<float>(index));
}

void Scroller::ScrollTo(int index, float duration, Ease ease, std::function<void()> onComplete)
{
    if (duration <= 0) {
        JumpTo(index);
        if (onComplete)
            onComplete();
        return;
    }
    scroll_.active = true;
    scroll_.from = position_;
    scroll_.to = Bound(static_cast<float>(index));
    scroll_.elapsed = 0;
    scroll_.duration = duration;
    scroll_.ease = ease;
    scroll_.onComplete = std::move(onComplete);
    if (index >= 0 && index < totalCount_)
        Select(index);
}

void Scroller::Update()
{
    if (!scroll_.active)
        return;
    scroll_.elapsed += Time::deltaTime();
    float t = scroll_.elapsed >= scroll_.duration ? 1 : scroll_.elapsed / scroll_.duration;
    Move(scroll_.from + (scroll_.to - scroll_.from) * Evaluate(scroll_.ease, t));
    if (t < 1)
        return;
    scroll_.active = false;
    // Taken out after active is cleared, so the completion can itself start another ScrollTo.
    if (auto done = std::exchange(scroll_.onComplete, nullptr))
        done();
}

namespace {

[[maybe_unused]] const bool registered = [] {
    ComponentRegistry::Register<Scroller>("Scroller", [](Scroller& s, const nlohmann::json& f) {
        Json::ReadField(f, "loop", s.loop, "Scroller");
    });
    return true;
}();

} // namespace

} // namespace Engine::UI
