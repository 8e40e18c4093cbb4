#include "App/Main.h"

#include "App/AppSetting.h"
#include "App/Mgr.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/InputState.h"
#include "Engine/Platform/Application.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Text/DateFormat.h"
#include "Engine/Text/Format.h"
#include "Engine/Text/NumberFormat.h"
#include "Engine/UI/Screen.h"
#include "SDK/SDKMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRMgr.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionCheckMgr.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Settings.h"
#include "Zarn_MainLibrary/Zarn.Editor/Manager/GameSettingManager.h"

ZARN_REGISTER_COMPONENT(ZarnApp::Main, "ZarnApp.Main");

namespace ZarnApp {

using Zarn::CLog;
using Zarn::Settings;

namespace {

bool BackKeyReleased() { return Engine::Input::InputState::GetKeyUp(Engine::Input::KeyCode::Escape); }

} // namespace

void Main::Awake()
{
    AppSetting::Initialize();
    GameSettingManager::LoadGameSetting();
    std::string line = Engine::Text::Format("启用版本检测:{0}   反射调用未绑定方法:{1}", Settings::IsVersionCheck,
                                            Settings::HotFixUnbound);
    line += " HTTPServer:" + Settings::HTTPServerURL.value_or("");
    CLog::Sys(line);
    CLog::Log(LogSys());
    SDKMgr::Initilize();
    Engine::SceneObject::DontDestroyOnLoad(gameObject());
}

std::string Main::LogSys()
{
    using Engine::Application;
    auto line = [](std::string_view label, const std::string& value) {
        return "<b>" + std::string(label) + ":</b>" + value + "\r\n";
    };
    std::string text = "系统信息: \r\n" + std::string(Application::engineName()) +
                       Engine::Text::Format("版本:{0} 当前时间:{1}", Application::engineVersion(),
                                            Engine::Text::FormatGeneral(Engine::Text::DateTime::Now())) +
                       "\r\n";
    text += line("Platform", Settings::PlatformName());
    text += line("StreamingAssetsPath", Application::streamingAssetsPath());
    text += line("PersistentDataPath", Application::persistentDataPath());
    text += line("TemporaryCachePath", Application::temporaryCachePath());
    text += line("DeviceModel", Engine::SystemInfo::deviceModel());
    text += line("SystemMemorySize", Engine::Text::FormatInteger(Engine::SystemInfo::systemMemorySize()));
    text += line("BundleIdentifier", Application::identifier());
    text += line("Version", Application::version());
    text += line("InternetReachability", Engine::ToText(Application::internetReachability()));
    text += line("SystemLanguage", Engine::ToText(Application::systemLanguage()));
    text += line("DeviceLanguage", Engine::ToText(Engine::SystemInfo::deviceLanguage()));
    return text;
}

void Main::Start()
{
    Engine::Application::runInBackground = true;
    Engine::UI::Screen::sleepTimeout = Engine::UI::SleepTimeout::NeverSleep;
    Mgr::Initialize();
    Mgr::UI->Initialize();
    SDKMgr::SetSDKEvent();
    Zarn::Tasks::CTaskExtension::Run(StartTask());
}

Zarn::Tasks::CTask<> Main::StartTask()
{
    co_await Mgr::VersionCheck->Check();
    co_await Mgr::UI->InitializeUIRoot();
    co_await Mgr::ILR->Initialize();
    Mgr::ILR->StartMain();
    isStart = true;
}

void Main::Update()
{
    if (!isStart)
        return;
    Mgr::ILR->CallHotFixMainUpdate(Engine::Time::deltaTime());
    if (BackKeyReleased())
        Mgr::ILR->CallHotFix("OnExitGame");
}

bool Main::CanCallHotFix() const { return Mgr::ILR && isStart; }

void Main::OnApplicationFocus(bool hasFocus)
{
    if (!CanCallHotFix())
        return;
    const Zarn::ILRMgr::Value args[] = {hasFocus};
    Mgr::ILR->CallHotFix("OnApplicationFocus", args);
}

void Main::OnApplicationQuit()
{
    if (CanCallHotFix())
        Mgr::ILR->CallHotFix("OnApplicationQuit");
}

void Main::OnDestroy() { Mgr::Dispose(); }

} // namespace ZarnApp
