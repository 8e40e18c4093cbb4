/*
 * Keeps the packages by name and steps all package work from the frame. StartOperation queues an
 * operation for the next Update, RunOperation starts it on the spot, and both leave unfinished
 * ones in the running list, which Update steps until they are done. Reads of local files wait in a
 * list of their own that RunReads drains from two places in the frame. Callbacks may call back
 * into the manager at any point, so the loops work on moved-out lists, copied pointers and
 * rechecked bounds.
 */
#include "Engine/Packages/PackageManager.h"

#include "Engine/Platform/Application.h"

#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "Engine/Packages/Internal/PackageCore.h"
#include "Engine/Packages/PackageBuilder.h"
#include "Engine/Core/FrameHooks.h"

namespace Engine::Packages {

namespace {

std::shared_ptr<AssetPackage> RequireDefault()
{
    auto p = PackageManager::DefaultPackage();
    if (!p)
        throw std::runtime_error("the package manager has no default package");
    return p;
}

} // namespace

PackageManager::State::State(FrameHooks& frame)
    : update(frame.Add(FramePhase::Async, [] { PackageManager::Update(); })),
      reads(frame.Add(FramePhase::Routines, [] { RunReads(); }))
{
}

PackageManager::State::~State()
{
    for (auto& op : running)
        Engine::Log::Guard([&] { op->InternalAbort(); });
}

void PackageManager::Configure(Settings settings)
{
    S().settings = std::move(settings);
}

const PackageManager::Settings& PackageManager::settings()
{
    return S().settings;
}

std::filesystem::path PackageManager::PersistentRoot()
{
    // Resolved on each call, so a later Configure applies from the next call on, while paths
    // already handed out keep the old root.
    const auto& s = S().settings;
    return s.persistentRoot.empty() ? std::filesystem::path(Application::persistentDataPath()) : s.persistentRoot;
}

std::filesystem::path PackageManager::StreamingRoot()
{
    const auto& s = S().settings;
    return s.streamingRoot.empty() ? std::filesystem::path(Application::streamingAssetsPath()) : s.streamingRoot;
}

void PackageManager::Initialize(Logger logger)
{
    auto& s = S();
    // Replaced even when the manager is initialized already, so a second call can change or remove
    // the logger.
    s.logger = std::move(logger);
    if (s.initialized)
        return;
    s.initialized = true;
}

bool PackageManager::Initialized()
{
    return S().initialized;
}

void PackageManager::Destroy()
{
    // Running operations are aborted before the lists and packages are released, so they can still
    // end in an orderly way. The settings survive; ResetForTests is what puts those back to their
    // defaults.
    auto& s = S();
    for (auto& op : s.running)
        Engine::Log::Guard([&] { op->InternalAbort(); });
    s.running.clear();
    s.starting.clear();
    s.pendingReads.clear();
    s.packages.clear();
    s.order.clear();
    s.defaultPackage.reset();
    s.initialized = false;
    s.logger = nullptr;
}

std::shared_ptr<AssetPackage> PackageManager::CreatePackage(const std::string& name)
{
    auto& s = S();
    // The name becomes part of folder and file names, so it must be a plain file name.
    if (!IsSafeFileName(name))
        throw std::invalid_argument(fmt::format("\"{}\" cannot be a package name", name));
    if (s.packages.count(name))
        throw std::runtime_error(fmt::format("package {} exists already", name));
    auto package = std::make_shared<AssetPackage>(name);
    s.packages.emplace(name, package);
    s.order.push_back(package);
    return package;
}

std::shared_ptr<AssetPackage> PackageManager::TryGetPackage(const std::string& name)
{
    auto& s = S();
    auto it = s.packages.find(name);
    return it == s.packages.end() ? nullptr : it->second;
}

std::shared_ptr<AssetPackage> PackageManager::GetPackage(const std::string& name)
{
    auto p = TryGetPackage(name);
    if (!p)
        throw std::runtime_error(fmt::format("there is no package {}", name));
    return p;
}

void PackageManager::SetDefaultPackage(std::shared_ptr<AssetPackage> package)
{
    // Null is accepted and clears the default, after which the loads that name no package throw.
    // The package is not looked up among the created ones.
    S().defaultPackage = std::move(package);
}

std::shared_ptr<AssetPackage> PackageManager::DefaultPackage()
{
    return S().defaultPackage;
}

std::shared_ptr<AssetHandle> PackageManager::LoadAssetAsync(const std::string& location, int priority)
{
    return RequireDefault()->LoadAssetAsync(location, priority);
}

std::shared_ptr<SceneHandle> PackageManager::LoadSceneAsync(const std::string& location, LoadSceneMode mode,
    bool suspendLoad, int priority)
{
    return RequireDefault()->LoadSceneAsync(location, mode, suspendLoad, priority);
}

void PackageManager::StartOperation(std::shared_ptr<PackageOperation> operation)
{
    // Only an operation that has never been scheduled passes. The status changes when it is
    // queued, not when it starts, so a second call before the next update does nothing.
    if (!operation || operation->status_ != EOperationStatus::None)
        return;
    operation->status_ = EOperationStatus::Processing;
    S().starting.push_back(std::move(operation));
}

void PackageManager::RunOperation(std::shared_ptr<PackageOperation> operation)
{
    if (!operation || operation->status_ != EOperationStatus::None)
        return;
    operation->status_ = EOperationStatus::Processing;
    Engine::Log::Guard([&] { operation->InternalStart(); });
    // An operation that finished inside InternalStart never enters the running list. One added
    // while Update is stepping that list lands behind the bound Update has taken, so its first
    // step comes a frame later.
    if (!operation->isDone())
        S().running.push_back(std::move(operation));
}

void PackageManager::ReadInFrame(std::function<void()> read)
{
    S().pendingReads.push_back(std::move(read));
}

void PackageManager::RunReads()
{
    // A read's completion may start another load: it runs in the same pass.
    auto& reads = S().pendingReads;
    while (!reads.empty()) {
        // Moved out because a completion may append to the list while it is being walked. If read
        // A queues read B, the first round runs A and the second runs B; the loop ends once a
        // round queues nothing.
        auto batch = std::move(reads);
        reads.clear();
        for (auto& read : batch)
            Engine::Log::Guard(read);
    }
}

Result<std::filesystem::path> PackageManager::SimulateBuild(const std::string& buildPipeline, const std::string& packageName)
{
    const auto& s = settings();
    PackageBuildOptions options;
    options.source = s.editorSourceRoot / packageName;
    options.output = PersistentRoot() / "EditorSimulate" / buildPipeline;
    options.packageName = packageName;
    options.manifestPrefix = s.manifestPrefix;
    auto result = PackageBuilder::Build(options);
    if (!result)
        return Fail(result.error());
    // The path is put together from the same prefix and package name that went into the options,
    // and the version the build settled on, so it must change together with them.
    return result->packageFolder
        / PackageFiles::ManifestFile(s.manifestPrefix, packageName, result->manifest.packageVersion);
}

void PackageManager::Update()
{
    auto& s = S();
    // Reads come first, so operations and packages stepped below already see the loads these
    // complete.
    RunReads();
    if (!s.starting.empty()) {
        // Operations started during this update begin in the next one.
        auto starting = std::move(s.starting);
        s.starting.clear();
        for (auto& op : starting) {
            Engine::Log::Guard([&] { op->InternalStart(); });
            if (!op->isDone())
                s.running.push_back(op);
        }
    }
    if (!s.running.empty()) {
        // An update may start operations (they are stepped from the next update) or end them.
        const size_t n = s.running.size();
        bool ended = false;
        for (size_t i = 0; i < n && i < s.running.size(); ++i) {
            // A copy, not a reference: the update may grow or clear the vector, which would
            // otherwise move or free the operation in use.
            auto op = s.running[i];
            if (!op->isDone())
                Engine::Log::Guard([&] { op->InternalUpdate(); });
            // Also catches operations that ended outside their own update, such as a download
            // finished by its last transfer.
            ended = ended || op->isDone();
        }
        // Removed only after the loop, so the positions it walks do not shift.
        if (ended)
            std::erase_if(s.running, [](const auto& op) { return op->isDone(); });
    }
    // Walked by index with the size read anew each time, since an update may create packages,
    // which then get their first update in this same frame, or destroy them all.
    for (size_t i = 0; i < s.order.size(); ++i) {
        // Held while it updates: an update may destroy the package manager's state.
        auto core = s.order[i]->core();
        Engine::Log::Guard([&] { core->Update(); });
    }
}

void PackageManager::Log(LogType type, const std::string& text)
{
    // Called through a copy, so a logger that calls Initialize or Destroy does not destroy the
    // function being executed.
    auto logger = S().logger;
    if (logger)
        logger(type, text);
    else
        Engine::Log::Write(type, text);
}

void PackageManager::ResetForTests()
{
    Destroy();
    S().settings = Settings{};
}

} // namespace Engine::Packages
