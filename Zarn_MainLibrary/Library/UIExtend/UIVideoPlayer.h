#pragma once
// Plays a video from the streaming-assets folder into the raw image beside it: the image stays
// hidden until the clip has been prepared, then shows the player's output while it plays.
// PlayEnd is called at each end of the clip (every loop end of a looping one).
#include <cstdint>
#include <functional>

#include "Engine/Core/Connection.h"
#include "Engine/Render/VideoPlayer.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/Image.h"

class UIVideoPlayer : public Engine::Component {
public:
    Engine::Ref<Engine::VideoPlayer> videoPlayer;
    Engine::Ref<Engine::UI::RawImage> rawImage;
    std::function<void()> PlayEnd;

    void Awake() override;
    void OnDestroy() override;

private:
    void OnPrepared(Engine::VideoPlayer& player);

    Engine::Connection prepared_;
    Engine::Connection end_;
};
