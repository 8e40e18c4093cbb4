/*
 * Runs the start-up check as two cooperating tasks. Check puts the screen up, starts
 * ValidationVersion as a detached task and waits for isUpdateCheckComplete, which VersionUpdate
 * sets as its last step; only then does it set up asset access and the configuration store.
 * ValidationVersion asks the server, keeps the record in remoteVersion, copies part of it to
 * Settings and hands the content address to VersionUpdate. A failed request ends that task behind
 * a dialog whose button starts a fresh one, while Check goes on waiting. CheckRemoteUpdate later
 * relies on the playMode and remoteVersion left behind.
 */
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionCheckMgr.h"

#include <stdexcept>
#include <utility>

#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageFiles.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Platform/Application.h"
#include "Engine/Text/Collation.h"
#include "Engine/Text/DateFormat.h"
#include "Engine/UI/RectTransform.h"
#include "Zarn_MainLibrary/AppSetupEvent.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/ZarnUtility.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/SqliteMgr/SqliteMgr.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerCheckLang.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionUpdateOperation.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/SceneObjectExtension.h"
#include "Zarn_MainLibrary/Library/Utils/Utils.h"
#include "Zarn_MainLibrary/Settings.h"

namespace Zarn {

using Engine::Packages::EPlayMode;
using Engine::Packages::PackageManager;
using Tasks::RoutineBase;
using ESetupStep = AppSetupEvent::ESetupStep;

namespace {

// Names the missing object in the exception, as in "VersionCheckMgr: the UI canvas does not
// exist", so that a wrong start order shows up here and not as a null dereference.
template <class T>
T& Required(const Engine::Ref<T>& manager, const char* what)
{
    if (!manager)
        throw std::logic_error(std::string("VersionCheckMgr: the ") + what + " does not exist");
    return *manager;
}

} // namespace

Tasks::CTask<> VersionCheckMgr::Check()
{
    auto screen = Engine::Resources::TryLoad<Engine::ObjectTemplate>(ScreenResource);
    // The load can fail with an error or succeed with an empty pointer; only the first case has an
    // error text to append.
    if (!screen || !*screen)
        throw std::runtime_error(std::string("VersionCheckMgr.Check: no start-up screen \"") + ScreenResource + "\"" +
                                 (screen ? "" : ": " + screen.error()));
    obj = *screen;
    auto made = Engine::TryInstantiate(*obj);
    if (!made)
        throw Engine::ResourceError(made.error());
    Engine::SceneObject& instance = **made;
    instance.SetActive(true);
    checkUI = instance.GetComponent<VersionCheckUI>();
    if (!checkUI)
        throw std::runtime_error(std::string("VersionCheckMgr.Check: \"") + ScreenResource + "\" has no VersionCheckUI");
    // The configuration store's failure is shown in this screen's dialog.
    SqliteMgr::ConfirmDialog = [](std::function<void()> onConfirm, std::function<void()> onCancel, std::string content,
                                   std::string title, bool isAlert) {
        // Looked up at each call and not captured, because the hook stays installed after this
        // manager and its screen are gone; the text then goes to the log.
        auto mgr = VersionCheckMgr::I;
        if (mgr && mgr->checkUI)
            mgr->checkUI->Confirm(std::move(onConfirm), std::move(onCancel), std::move(content), std::move(title), isAlert);
        else
            CLog::Error(content);
    };

    auto& canvas = Required(Required(UIMgr::I, "UI manager").canvas, "UI canvas");
    auto& rt = Engine::UI::RectTransform::Of(instance);
    rt.SetParent(&canvas.transform(), false);
    // VersionCheckUI::Start writes the same two offsets to clear the cut-outs, so these zeros have
    // to come before it.
    rt.setOffsetMin({0, 0});
    rt.setOffsetMax({0, 0});
    rt.localScale = Engine::Vector3::one();

    // Awake does not require the logo group, so it may be unset here.
    if (checkUI->logoCanvasGroup)
        SetVisible(Engine::Ref<Engine::SceneObject>(&checkUI->logoCanvasGroup->gameObject()), false);
    SetVersion(0);
    SetTitle(VerCheckLang::CheckResInfo());
    AppSetupEvent::Step(ESetupStep::UpdateStart);

    // A root of its own: its failure ends in a retry dialog, not in the end of the check.
    RetryValidation(false);
    // Named, not a temporary of the await: g++ 12 destroys a lambda made inside a co_await
    // expression twice.
    std::function<bool()> updated = [this] { return isUpdateCheckComplete; };
    co_await RoutineBase::WaitUntil(updated);

    // SetValue ignores a non-zero target below the bar's current value. If the update left the bar
    // at 1, the 0.5 and 0.8 below would be dropped without this reset.
    SetValue(0, true);
    AppSetupEvent::Step(ESetupStep::UpdateDone);
    co_await RoutineBase::WaitForNextFrame();

    SetTitle(VerCheckLang::ConfigInit());
    SetValue(0.5f);
    Required(AssetbundleMgr::I, "asset access").Initialize();
    std::optional<std::string> failure = co_await Required(SqliteMgr::I, "configuration store").Initialize();
    // No value and an empty text both mean success; any other text is the failure to show.
    if (!failure || failure->empty()) {
        SetTitle(VerCheckLang::InitRes());
        // The rest of the bar is left for Close, which runs it to 1.
        SetValue(0.8f);
        co_await RoutineBase::WaitForNextFrame();
        AppSetupEvent::Step(ESetupStep::InitResDone);
        co_return;
    }
    // The store cannot serve: the dialog's button quits, and the start-up goes no further.
    if (checkUI)
        checkUI->Confirm(Utils::ApplicationQuit, nullptr, *failure, "", true);
    // Yielding each frame keeps whoever awaits Check suspended while the engine goes on running
    // and the dialog can still take its press.
    for (;;)
        co_await RoutineBase::WaitForNextFrame();
}

void VersionCheckMgr::RetryValidation(bool onlyRequestServerList)
{
    Tasks::CTaskExtension::Run(ValidationVersion(onlyRequestServerList));
}

// Nothing is returned: the results are remoteVersion, the Settings values and, after a full pass,
// isUpdateCheckComplete. With onlyRequestServerList it stops once Settings is refreshed and leaves
// the package alone.
Tasks::CTask<> VersionCheckMgr::ValidationVersion(bool onlyRequestServerList)
{
    // No request is made on this path, so remoteVersion stays as it was and VersionUpdate gets no
    // content address. A server-list request skips the branch and goes out even with the version
    // check off.
    if (!onlyRequestServerList && !Settings::IsVersionCheck) {
        CLog::Error("Not open Version Check Use OfflinePlayMode!");
        co_await VersionUpdate(EPlayMode::OfflinePlayMode);
        co_return;
    }
    // The dialog keeps the callback until a press, by when the manager may be gone; the reference
    // is tested before use.
    Engine::Ref<VersionCheckMgr> self(this);
    auto retry = [self, onlyRequestServerList] {
        if (self)
            self->RetryValidation(onlyRequestServerList);
    };

    const std::string url = GetVersionUrl();
    auto request = Engine::Net::HttpClient::I().Get(url, RequestTimeoutSeconds);
    co_await RoutineBase::WaitForAsyncOperation(request);
    const Engine::Net::HttpResponse& response = request->response();
    if (!response.ok()) {
        CLog::Error("URL Error[" + url + "]:" + response.error() + " ");
        if (checkUI)
            checkUI->Confirm(retry, nullptr, VerCheckLang::Request_Version_Error() + "\n" + response.error(),
                VerCheckLang::ErrorTitle(), true);
        co_return;
    }

    // A reply the start-up cannot use counts as a reply without a record.
    auto reply = VersionInfo::FromReply(response.body);
    if (!reply)
        CLog::Error("Version[" + url + "]:" + reply.error());
    // The former record is replaced even when the reply is unusable, so a failed retry does not
    // leave old data behind.
    remoteVersion = reply ? std::move(*reply) : std::nullopt;
    if (!remoteVersion) {
        if (checkUI)
            checkUI->Confirm(retry, nullptr, VerCheckLang::Version_Platform_Error(), VerCheckLang::ErrorTitle(), true);
        co_return;
    }

    // A reference, so the record itself is changed: VersionUpdate and CheckRemoteUpdate both
    // append to an address with exactly one slash at its end. "cdn//" becomes "cdn/".
    std::string& resURL = *remoteVersion->ResURL;
    while (!resURL.empty() && resURL.back() == '/')
        resURL.pop_back();
    resURL += '/';
    Settings::ApkState = remoteVersion->ApkState;
    Settings::IsForcedUpdate = remoteVersion->IsForcedUpdate;
    Settings::ServState = remoteVersion->ServState;
    Settings::LoginUrl = remoteVersion->LoginUrl;
    if (onlyRequestServerList)
        co_return;

    // Versions compare as texts: 1.10.0 sorts before 1.9.0.
    const auto& newest = remoteVersion->AppVersion;
    // With 1.2.0 installed and 1.3.0 on the server the comparison is negative and the start-up
    // stops here; an equal or later installed version, or a record without AppVersion, passes.
    // Stopping leaves isUpdateCheckComplete false, so Check stays in its wait.
    if (Settings::IsForcedUpdate && newest && Engine::Text::CompareCulture(Engine::Application::version(), *newest) < 0) {
        if (checkUI)
            checkUI->Confirm(
                [self] {
                    if (self)
                        self->ForcedUpdate();
                },
                nullptr, VerCheckLang::Version_Low(), VerCheckLang::ErrorTitle(), true);
        co_return;
    }
    co_await VersionUpdate(EPlayMode::HostPlayMode, remoteVersion->ResURL);
}

void VersionCheckMgr::ForcedUpdate()
{
    const std::string url = remoteVersion ? remoteVersion->AppDownloadURL.value_or("") : "";
    // The handler is a copy, so it may replace or clear ForcedUpdateEvent while it runs. It comes
    // before the empty check and therefore has to cope with an empty address.
    if (auto handler = ForcedUpdateEvent) {
        handler(url);
        return;
    }
    if (url.empty()) {
        Utils::ApplicationQuit();
        return;
    }
    // Usually a store link (market://, itms-apps://) or a web page: the platform's opener
    // decides what the address leads to.
    Engine::Application::OpenURL(url);
}

Tasks::CTask<> VersionCheckMgr::VersionUpdate(EPlayMode mode, std::optional<std::string> remoteResURL)
{
    // Kept for CheckRemoteUpdate, which queries the server only in the host and web modes.
    playMode = mode;
    PackageManager::Initialize();
    auto operation = std::make_shared<VersionUpdateOperation>(std::string(Settings::DefaultPackage),
        PackageManager::BuildPipelineName, remoteResURL.value_or(""), mode, *this);
    PackageManager::StartOperation(operation);
    // The operation shows its own failures with retry dialogs and is done only once it has
    // finished.
    co_await Tasks::CTaskExtension::GetAwaiter(operation);
    PackageManager::SetDefaultPackage(PackageManager::GetPackage(std::string(Settings::DefaultPackage)));
    // Set last, because Check resumes on it and goes straight on to asset access, which must find
    // the default package in place.
    isUpdateCheckComplete = true;
}

std::string VersionCheckMgr::GetVersionUrl() const
{
    // Nothing is put between the server address and the path, so the setting has to end in a
    // slash: "S/" with version 1.2.0, platform P and channel C gives
    // "S/Version?v=1.2.0&pf=P&ch=C".
    const std::string server = Settings::HTTPServerURL.value_or("");
    std::string url;
    if (Settings::IsSimulationWebServer) {
        url = server + "AssetBundles" + "/Version_" + ZarnUtility::Platform() + ".txt";
    } else {
        url = server + "Version?v=" + Engine::Application::version() + "&pf=" + ZarnUtility::Platform() + "&ch=" +
              Settings::Channel;
        // The time makes the address differ between requests, so a cache on the way does not
        // answer with an older reply. A CDN build keeps the address constant.
        if (!Settings::IsCDN)
            url += "&t=" + Engine::Text::FormatUniversalSortable(Engine::Text::DateTime::Now());
    }
    CLog::Log("Version:" + url);
    return url;
}

Tasks::CTask<bool> VersionCheckMgr::CheckRemoteUpdate()
{
    // playMode starts as EditorSimulateMode, so a call before VersionUpdate has run also ends
    // here.
    if (playMode != EPlayMode::HostPlayMode && playMode != EPlayMode::WebPlayMode)
        co_return false;
    const std::string package(Settings::DefaultPackage);
    const std::string url = remoteVersion.value_or(VersionInfo()).ResURL.value_or("") + package + "/" +
        Engine::Packages::PackageFiles::VersionFile(PackageManager::settings().manifestPrefix, package);
    auto request = Engine::Net::HttpClient::I().Get(url, RequestTimeoutSeconds);
    co_await RoutineBase::WaitForAsyncOperation(request);
    auto local = PackageManager::Initialized() ? PackageManager::TryGetPackage(package) : nullptr;
    // False covers a failed query and an absent local package as well as "nothing newer"; the
    // caller cannot tell them apart.
    if (!request->response().ok() || !local)
        co_return false;
    co_return Engine::Text::CompareCulture(request->response().body, local->GetPackageVersion()) == 1;
}

Tasks::CTask<> VersionCheckMgr::Close()
{
    if (!checkUI)
        co_return;
    // The animation takes half a second per full bar: from 0.8 it needs 0.1 s, well within the 0.3
    // s wait below.
    SetValue(1);
    co_await RoutineBase::WaitForSeconds(0.3f);
    // Tested again because the screen may have been destroyed during the wait; Dispose runs either
    // way.
    if (checkUI)
        co_await Required(UIMgr::I, "UI manager").UIAnim(Engine::Ref<Engine::SceneObject>(&checkUI->gameObject()),
            EUIAnim::FadeOut);
    Dispose();
}

void VersionCheckMgr::Dispose()
{
    BaseMgr<VersionCheckMgr>::Dispose();
    if (checkUI)
        Engine::SceneObject::Destroy(&checkUI->gameObject());
    // Dropped before the unload, since a template still held here would count as in use.
    obj = nullptr;
    Engine::Resources::UnloadUnusedAssets();
}

} // namespace Zarn
