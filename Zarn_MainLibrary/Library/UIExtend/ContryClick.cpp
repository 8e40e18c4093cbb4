#include "Zarn_MainLibrary/Library/UIExtend/ContryClick.h"

#include <algorithm>
#include <cmath>

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/UI/UITweenShortcuts.h"

void ContryClick::Awake()
{
    for (auto child : gameObject().children()) {
        child->SetActive(false);
        levelList.push_back(child);
    }
}

void ContryClick::Start() { Engine::DOLocalMove(*cam, earthStartPos, 1); }

float ContryClick::HorizontalAngle(Engine::Vector3 centre, Engine::Vector3 a, Engine::Vector3 b)
{
    Engine::Vector3 da{a.x - centre.x, 0, a.z - centre.z};
    Engine::Vector3 db{b.x - centre.x, 0, b.z - centre.z};
    float lengths = da.magnitude() * db.magnitude();
    if (lengths < 1e-15f)
        return 0;
    return std::acos(std::clamp(Engine::Vector3::Dot(da, db) / lengths, -1.0f, 1.0f)) * 57.29578f;
}

void ContryClick::LateUpdate()
{
    const Engine::Vector3 centre = transform().position();
    const Engine::Vector3 camera = cam->position();
    for (const auto& marker : levelList) {
        if (!marker)
            continue;
        if (HorizontalAngle(centre, camera, marker->transform().position()) < 15) {
            if (!marker->activeSelf())
                marker->SetActive(true);
        } else {
            marker->SetActive(false);
        }
    }
}

ZARN_REGISTER_COMPONENT(ContryClick, "ContryClick");
