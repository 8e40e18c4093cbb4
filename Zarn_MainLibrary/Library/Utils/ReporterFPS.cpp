#include "Zarn_MainLibrary/Library/Utils/ReporterFPS.h"

#include <stdexcept>

#include "Engine/Core/Time.h"
#include "Engine/Platform/Application.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Text/NumberFormat.h"
#include "Zarn_MainLibrary/Library/UIExtend/EventListener.h"

using Engine::Color;
using Engine::Time;

void ReporterFPS::Awake()
{
    reporter = Engine::LogViewer::Find();
    text = GetComponent<Engine::UI::Text>();
    if (!text)
        throw std::logic_error("ReporterFPS on '" + gameObject().name() + "' needs a text label on its object");
    text->setText("");
    isShowFPS = Engine::Application::isEditor();
    if (isShowFPS)
        return;
    if (auto parent = gameObject().parent()) {
        Engine::Ref<ReporterFPS> self(this);
        EventListener::Get(*parent).onClick = [self](Engine::Input::PointerEventData& eventData) {
            if (self)
                self->OnTap(eventData);
        };
    }
}

void ReporterFPS::Update()
{
    if (!isShowFPS || !text)
        return;
    lastTime += Time::deltaTime();
    if (!(lastTime > intervalTime))
        return;
    lastTime = 0;
    if (!reporter)
        return;
    float fps = reporter->fps();
    if (fps > static_cast<float>(mediumFPS))
        text->setColor({0, 1, 0, 1});
    else if (fps > static_cast<float>(slowFPS))
        text->setColor({1, 235.0f / 255, 4.0f / 255, 1});
    else
        text->setColor({1, 0, 0, 1});
    auto key = static_cast<int32_t>(fps * 10);
    auto cached = fpsCache.find(key);
    if (cached == fpsCache.end())
        cached = fpsCache.emplace(key, Engine::Text::FormatFloat(static_cast<float>(key) / 10)).first;
    text->setText(cached->second);
}

void ReporterFPS::OnTap(Engine::Input::PointerEventData&)
{
    if (clickNum == 0)
        clickTime = Time::realtimeSinceStartup();
    clickNum += 1;
    if (Time::realtimeSinceStartup() - clickTime > 5) {
        if (clickNum > 10)
            isShowFPS = true;
        clickNum = 0;
        clickTime = 0;
    }
}

ZARN_REGISTER_COMPONENT(ReporterFPS, "ReporterFPS");
