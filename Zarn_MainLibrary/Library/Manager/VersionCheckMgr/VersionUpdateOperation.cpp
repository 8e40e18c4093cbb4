#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionUpdateOperation.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

#include "Engine/Core/Time.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Platform/Application.h"
#include "Engine/Text/Collation.h"
#include "Engine/Text/Format.h"
#include "Zarn_MainLibrary/AppSetupEvent.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/AssetOffsetDecryptServices.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/AssetRemoteServices.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerCheckLang.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionCheckMgr.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/Utils.h"
#include "Zarn_MainLibrary/Settings.h"

using namespace Engine::Packages;
using Zarn::CLog;
using Zarn::VerCheckLang;
using Zarn::Tasks::CTask;
using Zarn::Tasks::CTaskExtension;
using ESetupStep = Zarn::AppSetupEvent::ESetupStep;

namespace {

constexpr int DownloadConcurrency = 10;
constexpr int DownloadRetries = 3;
constexpr double StepTimeoutSeconds = 60;

} // namespace

VersionUpdateOperation::VersionUpdateOperation(std::string packageName, std::string buildPipeline,
    std::string remoteResURL, EPlayMode playMode, Zarn::VersionCheckMgr& mgr)
    : _packageName(std::move(packageName)),
      _buildPipeline(std::move(buildPipeline)),
      _playMode(playMode),
      _remoteResURL(std::move(remoteResURL)),
      _mgr(mgr)
{
}

void VersionUpdateOperation::OnStart() { RunStep(InitializePackage()); }

CTask<> VersionUpdateOperation::InitializePackage()
{
    auto self = Self();
    Running(RetryInitialize(), {});
    auto package = PackageManager::TryGetPackage(_packageName);
    if (!package)
        package = PackageManager::CreatePackage(_packageName);
    auto init = package->InitializeAsync(Parameters());
    co_await CTaskExtension::GetAwaiter(init);
    if (!init->Succeeded()) {
        CLog::Error(init->Error());
        Confirm(RetryInitialize(), nullptr, init->Error(), {}, true);
        co_return;
    }
    CLog::Log("初始化资源包版本 : " + init->PackageVersion());
    if (_remoteResURL.empty()) {
        CLog::Sys("远程版本地为空，跳过远程版本检测!!");
        UpdaterDone(false);
        co_return;
    }
    co_await UpdatePackageVersion();
}

CTask<> VersionUpdateOperation::UpdatePackageVersion()
{
    auto self = Self();
    Running(RetryVersion(), VerCheckLang::Request_Version_Error());
    Zarn::AppSetupEvent::Step(ESetupStep::ReqResVersion);
    CLog::Log("获取最新的资源版本 !");
    auto request = Package()->RequestPackageVersionAsync(false, StepTimeoutSeconds);
    co_await CTaskExtension::GetAwaiter(request);
    if (request->Succeeded()) {
        co_await UpdatePackageManifest(request->PackageVersion());
        co_return;
    }
    CLog::Error("获取最新的资源版本失败 !，请重试");
    Confirm(RetryVersion(), nullptr, VerCheckLang::Request_Version_Error(), {}, true);
}

CTask<> VersionUpdateOperation::UpdatePackageManifest(std::string packageVersion)
{
    auto self = Self();
    Running(RetryManifest(packageVersion), VerCheckLang::Request_Version_Error());
    auto package = Package();
    const std::string cached = package->GetPackageVersion();
    CLog::Log("检测资源清单！cacheVersion:" + cached + "  updateVersion:" + packageVersion + " ");
    // Only a newer text drops the stored manifests (texts compare: "10" sorts before "9").
    if (Engine::Text::CompareCulture(packageVersion, cached) == 1)
        package->ClearManifestSandbox();
    auto update = package->UpdatePackageManifestAsync(packageVersion, true, StepTimeoutSeconds);
    co_await CTaskExtension::GetAwaiter(update);
    if (update->Succeeded()) {
        co_await CreatePackageDownloader(packageVersion);
        co_return;
    }
    CLog::Error("更新资源清单失败 !，请重试");
    Confirm(RetryManifest(packageVersion), nullptr, VerCheckLang::Request_Version_Error(), {}, true);
}

CTask<> VersionUpdateOperation::CreatePackageDownloader(std::string packageVersion)
{
    auto self = Self();
    Running(RetryDownloader(packageVersion), {});
    auto downloader = Package()->CreateResourceDownloader(std::string(Zarn::Settings::MainLoadTag), DownloadConcurrency,
        DownloadRetries, StepTimeoutSeconds);
    if (downloader->TotalDownloadCount() == 0) {
        UpdaterDone(false);
        co_return;
    }
    const int64_t totalBytes = downloader->TotalDownloadBytes();
    if (auto mgr = _mgr.get()) {
        mgr->SetValue(0, true);
        mgr->SetTitle("");
    }
    CLog::Log(Engine::Text::Format("有{0}个更新文件, 总大小:{1}", downloader->TotalDownloadCount(), getSizeString(totalBytes)));
    UpdateDownProgress(totalBytes, 0);
    if (Engine::Application::internetReachability() == Engine::NetworkReachability::ReachableViaCarrierDataNetwork) {
        // Nothing is downloaded over a carrier network before the player agrees; cancel quits.
        std::weak_ptr<VersionUpdateOperation> weak = self;
        Confirm(
            [weak, downloader, packageVersion] {
                if (auto op = weak.lock())
                    op->RunStep(op->DownloadPackageFiles(downloader, packageVersion));
            },
            Zarn::Utils::ApplicationQuit,
            Engine::Text::Format(VerCheckLang::Version_Update_Confirm_Content(), getSizeString(totalBytes)),
            VerCheckLang::Version_Update_Confirm_Title(), false);
        co_return;
    }
    co_await DownloadPackageFiles(downloader, packageVersion);
}

CTask<> VersionUpdateOperation::DownloadPackageFiles(std::shared_ptr<PackageDownloader> downloader,
    std::string packageVersion)
{
    auto self = Self();
    Running(RetryDownloader(packageVersion, downloader), {});
    std::weak_ptr<VersionUpdateOperation> weak = self;
    std::weak_ptr<PackageDownloader> failed = downloader;
    downloader->OnDownloadErrorCallback = [weak, failed, packageVersion](const std::string& fileName,
                                              const std::string& error) {
        auto op = weak.lock();
        if (!op)
            return;
        CLog::Error("文件下载失败" + fileName + "," + error);
        op->Confirm(op->RetryDownloader(packageVersion, failed), nullptr, error, {}, true);
    };
    downloader->OnDownloadProgressCallback = [weak](int, int, int64_t totalBytes, int64_t currentBytes) {
        if (auto op = weak.lock())
            op->UpdateDownProgress(totalBytes, currentBytes);
    };
    downloader->BeginDownload();
    co_await CTaskExtension::GetAwaiter(downloader);
    if (!downloader->Succeeded())
        co_return; // the error notification has opened the retry dialog
    auto clear = Package()->ClearUnusedCacheFilesAsync();
    clear->AddCompleted([self](Engine::AsyncOperation&) { self->UpdaterDone(true); });
}

std::string VersionUpdateOperation::getSizeString(int64_t size)
{
    if (size <= 1048576)
        return fmt::format("{:.2f}K", static_cast<float>(size) / 1024);
    return fmt::format("{:.2f}M", static_cast<float>(size) / 1048576);
}

void VersionUpdateOperation::UpdateDownProgress(int64_t totalSize, int64_t currDownSize)
{
    const float t = Engine::Time::realtimeSinceStartup();
    if (currDownSize == 0) {
        downloadTime = t;
        downSpeed = 0;
        lastDownloadBytes = 0;
    } else if (t - downloadTime > 1.0f) {
        downloadTime = Engine::Time::realtimeSinceStartup();
        downSpeed = currDownSize - lastDownloadBytes;
        lastDownloadBytes = currDownSize;
    }
    std::string text = Engine::Text::Format(VerCheckLang::Version_Update(), getSizeString(currDownSize),
        getSizeString(totalSize), getSizeString(downSpeed));
    const float share = totalSize > 0 ? static_cast<float>(currDownSize) / static_cast<float>(totalSize) : 0.0f;
    if (auto mgr = _mgr.get())
        mgr->SetInfo(text, share);
}

void VersionUpdateOperation::UpdaterDone(bool haveUpdate)
{
    if (haveUpdate)
        if (auto mgr = _mgr.get())
            mgr->SetInfo(VerCheckLang::Version_Update_Complate(), 1);
    SetStatus(EOperationStatus::Succeed);
    Zarn::AppSetupEvent::Step(ESetupStep::ResUpdateDone);
}

std::shared_ptr<VersionUpdateOperation> VersionUpdateOperation::Self()
{
    return std::static_pointer_cast<VersionUpdateOperation>(shared_from_this());
}

std::shared_ptr<AssetPackage> VersionUpdateOperation::Package() const { return PackageManager::GetPackage(_packageName); }

InitializeParameters VersionUpdateOperation::Parameters() const
{
    switch (_playMode) {
    case EPlayMode::EditorSimulateMode: {
        // A simulation build that fails ends the update step as any error inside it does.
        auto manifest = PackageManager::SimulateBuild(_buildPipeline, _packageName);
        if (!manifest)
            throw std::runtime_error(manifest.error());
        return InitializeParameters::EditorSimulate(std::move(manifest).value());
    }
    case EPlayMode::OfflinePlayMode:
        return InitializeParameters::Offline(std::make_shared<AssetOffsetDecryptServices>());
    case EPlayMode::HostPlayMode:
        return InitializeParameters::Host(std::make_shared<AssetOffsetDecryptServices>(),
            std::make_shared<BuiltinFileQuery>(), std::make_shared<AssetRemoteServices>(_remoteResURL, _packageName));
    case EPlayMode::WebPlayMode:
        return InitializeParameters::Web(std::make_shared<BuiltinFileQuery>(),
            std::make_shared<AssetRemoteServices>(_remoteResURL, _packageName));
    }
    throw std::invalid_argument("VersionUpdateOperation: unknown play mode");
}

void VersionUpdateOperation::RunStep(CTask<> step)
{
    if (!Zarn::CTaskMgr::I)
        throw std::logic_error("VersionUpdateOperation: the task manager does not exist");
    std::weak_ptr<VersionUpdateOperation> weak = Self();
    Zarn::CTaskMgr::I->Manager().Run(step, [weak](std::exception_ptr error) {
        if (auto op = weak.lock(); op && error)
            op->OnStepRaised(error);
    });
}

void VersionUpdateOperation::Running(std::function<void()> retry, std::string failureText)
{
    stepRetry = std::move(retry);
    stepFailureText = std::move(failureText);
}

void VersionUpdateOperation::OnStepRaised(const std::exception_ptr& error)
{
    // A step that raises shows its own retry dialog, as if it had failed; the chain has ended.
    std::string message = "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    CLog::Error("资源更新出错: " + message);
    try {
        Confirm(stepRetry, nullptr, stepFailureText.empty() ? message : stepFailureText, {}, true);
    } catch (const std::exception& e) {
        CLog::Error("资源更新出错, 无法显示对话框: " + std::string(e.what()));
    }
}

void VersionUpdateOperation::Confirm(std::function<void()> confirm, std::function<void()> cancel, std::string content,
    std::string title, bool isAlert)
{
    auto mgr = _mgr.get();
    if (!mgr || !mgr->checkUI) {
        CLog::Error("资源更新: 启动界面已关闭, 无法显示: " + content);
        return;
    }
    mgr->checkUI->Confirm(std::move(confirm), std::move(cancel), std::move(content), std::move(title), isAlert);
}

// The retries hold the operation weakly: a step's retry is kept by the operation itself.
std::function<void()> VersionUpdateOperation::RetryInitialize()
{
    return [weak = std::weak_ptr(Self())] {
        if (auto self = weak.lock())
            self->RunStep(self->InitializePackage());
    };
}

std::function<void()> VersionUpdateOperation::RetryVersion()
{
    return [weak = std::weak_ptr(Self())] {
        if (auto self = weak.lock())
            self->RunStep(self->UpdatePackageVersion());
    };
}

std::function<void()> VersionUpdateOperation::RetryManifest(const std::string& packageVersion)
{
    return [weak = std::weak_ptr(Self()), packageVersion] {
        if (auto self = weak.lock())
            self->RunStep(self->UpdatePackageManifest(packageVersion));
    };
}

std::function<void()> VersionUpdateOperation::RetryDownloader(const std::string& packageVersion,
    std::weak_ptr<PackageDownloader> failed)
{
    return [weak = std::weak_ptr(Self()), packageVersion, failed] {
        auto self = weak.lock();
        if (!self)
            return;
        // The new downloader never runs beside the failed one.
        if (auto old = failed.lock())
            old->CancelDownload();
        self->RunStep(self->CreatePackageDownloader(packageVersion));
    };
}
