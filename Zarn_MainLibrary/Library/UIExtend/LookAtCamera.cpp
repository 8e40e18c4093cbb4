/*
 * Looks up the main camera once on waking, so a later change of main camera is not followed; if
 * there is none, the authored target stays in use.
 */
#include "Zarn_MainLibrary/Library/UIExtend/LookAtCamera.h"

#include "Engine/Render/Camera.h"
#include "Engine/Scene/ComponentRegistry.h"

void LookAtCamera::Awake()
{
    if (!IsLootAtMain)
        return;
    if (auto main = Engine::Camera::main())
        target = &main->transform();
}

void LookAtCamera::Update()
{
    if (target)
        transform().LookAt(target->position(), Engine::Vector3::up());
}

ZARN_REGISTER_COMPONENT(LookAtCamera, "LookAtCamera");
