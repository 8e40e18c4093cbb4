#pragma once
// Shared fixture of the UI tests: a fixed 0.125 s clock (exact in binary), a fresh scene, a phone screen, and
// helpers that build UI elements.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Engine/Services.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Device.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"

namespace UITests {

using Engine::SceneObject;
using Engine::UI::RectTransform;

inline constexpr double Step = 0.125;

class UITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::Services::Restart();
        Engine::Time::SetClock(std::make_shared<Engine::FixedStepClock>(Step));
        auto profile = Engine::Device::Profile();
        profile.preferencesFile.clear(); // preferences in memory only
        profile.resourcesFolder = ZARN_BINARY_DIR "/Resources";
        Engine::Device::SetProfile(profile);
        SetScreen(1080, 1920);
        Engine::Runtime::I().Step(); // frame 0 at time 0
    }
    void TearDown() override
    {
        Engine::Time::setTimeScale(1);
        Engine::Services::Restart();
    }

    static void SetScreen(int width, int height)
    {
        auto profile = Engine::Device::Profile();
        profile.screenWidth = width;
        profile.screenHeight = height;
        Engine::Device::SetProfile(profile);
    }

    static void Frames(int n) { Engine::Runtime::I().RunFrames(n); }

    // A UI element (an object with a rect transform) under the parent, or at the root.
    static RectTransform& Element(const std::string& name, SceneObject* parent = nullptr)
    {
        return RectTransform::Of(SceneObject::Create(name, parent));
    }
};

} // namespace UITests
