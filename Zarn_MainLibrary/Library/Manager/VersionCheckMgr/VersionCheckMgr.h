#pragma once
// The start-up check: puts the start-up screen on the UI canvas, asks the version server for
// the current application version and the content address, stops an application the server
// forces to update, brings the content package up to date (offline when the version check is
// off, from the server otherwise), and sets up asset access and the configuration store. The
// start task goes on only when Check completes. Every failure on the way is shown in the
// screen's one dialog, whose button repeats the failed step; a forced update and a
// configuration store that cannot serve stop the start-up behind their dialog for good.
//
// Afterwards the manager stays for the hot-fix code: the remote content-version query, control
// of the start-up screen (title, bar, version, an error dialog) and its removal with Close.
// Nothing in the framework closes the screen.
//
// The version request is a GET of <server>Version?v=<app>&pf=<platform>&ch=<channel>, with
// &t=<local time> unless the build serves it from a CDN; a simulation build asks for the static
// file <server>AssetBundles/Version_<platform>.txt instead. The reply is one JSON object of
// VersionInfo's keys.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Packages/PackageServices.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Object.h"
#include "Zarn_MainLibrary/Library/Manager/BaseMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionCheckUI.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionInfo.h"

namespace Zarn {

class VersionCheckMgr : public BaseMgr<VersionCheckMgr> {
public:
    static constexpr const char* ScreenResource = "VersionCheck/VersionCheckUI";
    static constexpr double RequestTimeoutSeconds = 20;

private:
    std::optional<VersionInfo> remoteVersion;

public:
    Engine::Packages::EPlayMode playMode = Engine::Packages::EPlayMode::EditorSimulateMode;
    Engine::Ref<VersionCheckUI> checkUI;

private:
    bool isUpdateCheckComplete = false;
    std::shared_ptr<Engine::ObjectTemplate> obj;

public:
    // When set, the forced-update dialog's button hands it the download address instead of
    // opening the address.
    std::function<void(const std::string&)> ForcedUpdateEvent;

    // The start-up check; completes once the content is up to date and the configuration store
    // serves.
    Tasks::CTask<> Check();
    // Whether the server's content version sorts after the local one; false outside the host
    // and web play modes, and when the query fails.
    Tasks::CTask<bool> CheckRemoteUpdate();
    // Runs the bar to the end, fades the screen out and disposes the manager; nothing when the
    // screen is gone already.
    Tasks::CTask<> Close();
    void Dispose() override;

    // The screen control; each does nothing once the screen is gone.
    void SetTitle(const std::string& title);
    // The bar moves forward (animated, half a second for a full bar) and never back, except to 0;
    // `immediately` sets it at once, wherever it stands.
    void SetValue(float val, bool immediately = false);
    // The application's version, and ".<resVersion>" when it is 1 or more.
    void SetVersion(int resVersion = 0);
    void SetInfo(const std::string& title, float val);
    // An alert with the error text whose button only closes it.
    void ShowError(const std::string& error);

private:
    Tasks::CTask<> ValidationVersion(bool onlyRequestServerList = false);
    Tasks::CTask<> VersionUpdate(Engine::Packages::EPlayMode playMode, std::optional<std::string> remoteResURL = {});
    std::string GetVersionUrl() const;
    // Starts a new version request as a root task of its own.
    void RetryValidation(bool onlyRequestServerList);
    // The forced-update dialog's button.
    void ForcedUpdate();
};

} // namespace Zarn
