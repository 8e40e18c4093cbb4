#pragma once
// A video player. It decodes nothing: it records what it is told (prepare, play, pause, stop)
// and keeps its state. The platform's side, that preparing has finished and that the end of
// the clip was reached, comes in through CompletePreparation and ReachLoopPoint, which the
// player host or a test calls on the main thread; each raises its event.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Media/Texture.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class VideoPlayer : public Component {
public:
    enum class Call { Prepare, Play, Pause, Stop };

    // The clip's address; none when no URL is set.
    std::optional<std::string> url;
    bool isLooping = false;

    // Preparing has finished: the output texture exists and the clip can play.
    Event<VideoPlayer&> prepareCompleted;
    // The end of the clip was reached (of each pass, for a looping clip).
    Event<VideoPlayer&> loopPointReached;

    void Prepare();
    // Plays, preparing first when the clip is not prepared yet.
    void Play();
    void Pause();
    // Stops and forgets the preparation (the output texture goes).
    void Stop();

    bool isPreparing() const { return preparing_; }
    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_; }
    // The texture the clip is drawn into; none until it has been prepared.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const std::vector<Call>& calls() const { return calls_; }

    // The platform's side. Preparing ends with an output texture of the clip's size; false
    // (and nothing raised) when no preparation was asked for.
    bool CompletePreparation(int width = 1920, int height = 1080);
    // The clip reached its end; a clip that does not loop stops playing. False (and nothing
    // raised) when it is not playing.
    bool ReachLoopPoint();

    ZARN_JSON_READ_FIELDS(VideoPlayer, url, isLooping)

private:
    bool preparing_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    std::shared_ptr<Texture> texture_;
    std::vector<Call> calls_;
};

} // namespace Engine
