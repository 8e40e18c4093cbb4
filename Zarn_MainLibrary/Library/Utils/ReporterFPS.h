#pragma once
// Shows the frame rate that the in-game log viewer measures as a coloured number on the text
// label of its own object, refreshed every intervalTime seconds of game time: green above
// mediumFPS, yellow above slowFPS, red at or below it; the number is truncated to tenths
// ("59.8", "60"), and each distinct text is made once and kept. In the editor it shows from
// the start. On devices the label stays empty until a hidden gesture on the label's parent:
// a series of taps starts with a tap, and the first tap more than 5 seconds (real time) after
// the series' first closes it; 11 or more taps in the series, that one included, switch the
// label on for good.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Engine/Input/EventData.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Platform/LogViewer.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/Text.h"

class ReporterFPS : public Engine::Component {
public:
    float intervalTime = 0.5f;

private:
    Engine::Ref<Engine::LogViewer> reporter;
    Engine::Ref<Engine::UI::Text> text;
    int32_t slowFPS = 15;
    int32_t mediumFPS = 25;
    float lastTime = 1;
    float clickNum = 0;
    float clickTime = 0;

public:
    bool isShowFPS = false;

private:
    std::unordered_map<int32_t, std::string> fpsCache;

public:
    // Needs a text label on its own object; without one it throws (a configuration error).
    void Awake() override;
    void Update() override;

    ZARN_JSON_READ_FIELDS(ReporterFPS, intervalTime, isShowFPS)

private:
    void OnTap(Engine::Input::PointerEventData& eventData);
};
