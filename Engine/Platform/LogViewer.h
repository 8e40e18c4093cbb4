#pragma once
// The in-game log viewer's frame-rate meter: a component somewhere in the loaded scenes that
// counts the frames and measures, every half second of real time, how many ran per second.
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"

namespace Engine {

class LogViewer : public Component {
public:
    // Frames per second over the last measured half second; 0 until the first one is over.
    virtual float fps() const { return fps_; }

    void Update() override;

    // The first log viewer on an active object in the loaded scenes; none when there is none.
    static Ref<LogViewer> Find();

private:
    float fps_ = 0;
    float elapsed_ = 0;
    int frames_ = 0;
};

} // namespace Engine
