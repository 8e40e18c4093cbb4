#include "Zarn_MainLibrary/Library/UIExtend/UIVideoPlayer.h"

#include <string>
#include <string_view>

#include "Engine/Platform/Application.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace {

// The URL as a path below the streaming-assets folder, written with or without a leading
// "StreamingAssets/" (every occurrence goes).
std::string StreamingPath(std::string url)
{
    constexpr std::string_view prefix = "StreamingAssets/";
    for (size_t at = url.find(prefix); at != std::string::npos; at = url.find(prefix, at))
        url.erase(at, prefix.size());
    return Engine::Application::streamingAssetsPath() + "/" + url;
}

} // namespace

void UIVideoPlayer::Awake()
{
    videoPlayer = GetComponent<Engine::VideoPlayer>();
    rawImage = GetComponent<Engine::UI::RawImage>();
    rawImage->setEnabled(false);
    if (videoPlayer->url)
        videoPlayer->url = StreamingPath(*videoPlayer->url);
    prepared_ = videoPlayer->prepareCompleted.Connect([this](Engine::VideoPlayer& p) { OnPrepared(p); });
    videoPlayer->Prepare();
    end_ = videoPlayer->loopPointReached.Connect([this](Engine::VideoPlayer&) {
        if (auto end = PlayEnd)
            end();
    });
}

void UIVideoPlayer::OnPrepared(Engine::VideoPlayer& player)
{
    player.Play();
    if (!rawImage)
        return;
    rawImage->setTexture(player.texture());
    rawImage->setEnabled(true);
}

void UIVideoPlayer::OnDestroy()
{
    // The player may outlive this component: it must not call back into it.
    prepared_.Disconnect();
    end_.Disconnect();
}

ZARN_REGISTER_COMPONENT(UIVideoPlayer, "UIVideoPlayer");
