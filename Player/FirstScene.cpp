#include "Player/FirstScene.h"

#include "Engine/Resources/Resources.h"
#include "Engine/Scene/SceneObject.h"
#include "Zarn_MainLibrary/Zarn.Editor/Manager/GameSettingManager.h"

namespace Player {

Engine::Result<Engine::Ref<ZarnApp::Main>> LoadFirstScene()
{
    auto canvas = Engine::Resources::TryLoad<Engine::ObjectTemplate>(CanvasTemplate);
    if (!canvas)
        return Engine::Fail(canvas.error());
    if (!*canvas)
        return Engine::Fail(std::string("The player's first scene needs the built-in resource ") + CanvasTemplate);
    Engine::Instantiate(**canvas);
    auto& entry = Engine::SceneObject::Create(EntryObjectName);
    return Engine::Ref<ZarnApp::Main>(entry.AddComponent<ZarnApp::Main>());
}

bool SelectServer(const std::string& url)
{
    // The asset is loaded once and the same object is handed to every reader, so the entry
    // component's wake reads the changed item.
    auto profile = GameSettingManager::Instance();
    if (!profile)
        return false;
    for (auto& item : profile->Items)
        if (item.UID == profile->SelectUID) {
            item.HTTPServerURL = url;
            return true;
        }
    return false;
}

} // namespace Player
