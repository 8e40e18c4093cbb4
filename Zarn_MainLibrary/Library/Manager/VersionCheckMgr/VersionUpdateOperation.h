#pragma once
// Brings the content package up to date during start-up, as an operation of the package
// manager. It walks a fixed chain of steps, each a task that awaits the package manager and
// then the next step: initialise the package, ask for the newest version, fetch that version's
// manifest, create a downloader for the main content, download, clear unused cached files.
// Meanwhile it drives the start-up screen's info line and bar, asks before downloading over a
// carrier data network, and turns every failure of a step (a step that raises included) into a
// dialog whose button runs that step again as a new chain.
//
// The operation never fails: it stays in progress behind the dialog until a retry gets
// through, and succeeds once the content is up to date.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Packages/AssetPackage.h"
#include "Engine/Packages/PackageDownloader.h"
#include "Engine/Packages/PackageOperation.h"
#include "Engine/Packages/PackageServices.h"
#include "Engine/Scene/Object.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

namespace Zarn {
class VersionCheckMgr;
}

class VersionUpdateOperation : public Engine::Packages::CustomPackageOperation {
private:
    std::string _packageName;
    std::string _buildPipeline;
    Engine::Packages::EPlayMode _playMode;
    // Empty: there is no remote content (offline).
    std::string _remoteResURL;

public:
    Engine::Ref<Zarn::VersionCheckMgr> _mgr;

private:
    int64_t lastDownloadBytes = 0;
    float downloadTime = 0;
    int64_t downSpeed = 0;
    // What the dialog of the step now running offers when that step raises: its retry, and its
    // text (empty: the exception's own message).
    std::function<void()> stepRetry;
    std::string stepFailureText;

public:
    VersionUpdateOperation(std::string packageName, std::string buildPipeline, std::string remoteResURL,
        Engine::Packages::EPlayMode playMode, Zarn::VersionCheckMgr& mgr);

    // The progress line of a download and the bar; the speed is the byte gain over the last
    // sampling interval of more than a second.
    void UpdateDownProgress(int64_t totalSize, int64_t currDownSize);
    // "0.50K" up to 1 MiB, "3.50M" above.
    static std::string getSizeString(int64_t size);

protected:
    void OnStart() override;
    void OnUpdate() override {}
    void OnAbort() override {}

private:
    Zarn::Tasks::CTask<> InitializePackage();
    Zarn::Tasks::CTask<> UpdatePackageVersion();
    Zarn::Tasks::CTask<> UpdatePackageManifest(std::string packageVersion);
    Zarn::Tasks::CTask<> CreatePackageDownloader(std::string packageVersion);
    Zarn::Tasks::CTask<> DownloadPackageFiles(std::shared_ptr<Engine::Packages::PackageDownloader> downloader,
        std::string packageVersion);
    void UpdaterDone(bool haveUpdate);

    std::shared_ptr<VersionUpdateOperation> Self();
    std::shared_ptr<Engine::Packages::AssetPackage> Package() const;
    Engine::Packages::InitializeParameters Parameters() const;
    // Starts a chain at the step, as a root task whose failure opens the step's dialog.
    void RunStep(Zarn::Tasks::CTask<> step);
    // The step now running: what its dialog offers should it raise.
    void Running(std::function<void()> retry, std::string failureText);
    void OnStepRaised(const std::exception_ptr& error);
    // The start-up screen's dialog; an error line when the screen is gone.
    void Confirm(std::function<void()> confirm, std::function<void()> cancel, std::string content, std::string title,
        bool isAlert);

    std::function<void()> RetryInitialize();
    std::function<void()> RetryVersion();
    std::function<void()> RetryManifest(const std::string& packageVersion);
    std::function<void()> RetryDownloader(const std::string& packageVersion,
        std::weak_ptr<Engine::Packages::PackageDownloader> failed = {});
};
