#include "App/Component/CScrollViewCell.h"

#include <cmath>
#include <string>

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/Scene/SceneObject.h"

namespace Zarn {

void CScrollViewCell::Awake()
{
    rectTransform = Engine::UI::RectTransform::Find(gameObject());
    animHash = Engine::Animator::StringToHash("scroll");
}

void CScrollViewCell::UpdateContent(int item)
{
    gameObject().setName(std::to_string(item));
    isInit = true;
}

void CScrollViewCell::UpdatePosition(float position)
{
    currentPosition = position;
    if (animator && animator->isActiveAndEnabled())
        animator->Play(animHash, -1, position);
    // A pose sampled at the cell's place, not a running animation.
    if (animator)
        animator->speed = 0;
    if (!isInit)
        return;
    const int depth = static_cast<int>(std::sin(position * 3.14f) * 100);
    if (depth > cellLastIndex)
        transform().SetAsLastSibling();
    else
        transform().SetAsFirstSibling();
    cellLastIndex = depth;
}

namespace {

[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<CScrollViewCell>("CScrollViewCell", [](CScrollViewCell& c, const nlohmann::json& f) {
        Engine::Ref<Engine::Animator> animator;
        Engine::Json::ReadField(f, "animator", animator, "CScrollViewCell");
        c.SetAnimator(animator);
    });
    return true;
}();

} // namespace

} // namespace Zarn
