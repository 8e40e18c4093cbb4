/*
 * Tracks a video player's state without decoding anything. Prepare or Play begins preparation,
 * CompletePreparation ends it and makes the texture, and Stop returns to unprepared.
 * ReachLoopPoint ends playback unless the video loops.
 */
#include "Engine/Render/VideoPlayer.h"

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

void VideoPlayer::Prepare()
{
    calls_.push_back(Call::Prepare);
    if (!prepared_)
        preparing_ = true;
}

void VideoPlayer::Play()
{
    calls_.push_back(Call::Play);
    if (!prepared_)
        preparing_ = true;
    playing_ = true;
}

void VideoPlayer::Pause()
{
    calls_.push_back(Call::Pause);
    playing_ = false;
}

void VideoPlayer::Stop()
{
    calls_.push_back(Call::Stop);
    playing_ = false;
    preparing_ = false;
    prepared_ = false;
    texture_.reset();
}

bool VideoPlayer::CompletePreparation(int width, int height)
{
    if (!preparing_)
        return false;
    preparing_ = false;
    prepared_ = true;
    texture_ = std::make_shared<Texture>();
    texture_->name = gameObject().name() + " video";
    texture_->width = width;
    texture_->height = height;
    // Invoked last, so a listener already finds the player prepared and the texture sized.
    prepareCompleted.Invoke(*this);
    return true;
}

bool VideoPlayer::ReachLoopPoint()
{
    if (!playing_)
        return false;
    // Cleared before the event, so a listener that calls Play again leaves the player playing.
    if (!isLooping)
        playing_ = false;
    loopPointReached.Invoke(*this);
    return true;
}

ZARN_REGISTER_COMPONENT(VideoPlayer, "VideoPlayer");

} // namespace Engine
