/*
 * Averages the frame rate over windows of at least half a second.
 */
#include "Engine/Platform/LogViewer.h"

#include "Engine/Core/Time.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/Runtime.h"

namespace Engine {

void LogViewer::Update()
{
    ++frames_;
    elapsed_ += Time::unscaledDeltaTime();
    if (elapsed_ < 0.5f)
        return;
    // With 30 frames in 0.5 seconds this gives 60. Unscaled time keeps the figure right when the
    // game is slowed or paused.
    fps_ = static_cast<float>(frames_) / elapsed_;
    frames_ = 0;
    elapsed_ = 0;
}

Ref<LogViewer> LogViewer::Find()
{
    for (const auto& object : Runtime::I().Objects())
        if (object && object->activeInHierarchy())
            if (auto viewer = object->GetComponent<LogViewer>())
                return viewer;
    return {};
}

ZARN_REGISTER_COMPONENT(LogViewer, "LogViewer");

} // namespace Engine
