#pragma once
// The asset-bundle package manager: packages by name, a default package for loads that name
// none, the device folders it keeps its files in, and the frame update that steps every
// package operation and load.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Connection.h"
#include "Engine/Core/Log.h"
#include "Engine/Packages/AssetPackage.h"
#include "Engine/Packages/PackageFiles.h"

namespace Engine {
class FrameHooks;
}

namespace Engine::Packages {

class PackageManager {
public:
    struct Settings {
        // Empty: the device's persistent and streaming folders.
        std::filesystem::path persistentRoot;   // sandbox: <persistent>/Packages/<package>/
        std::filesystem::path streamingRoot;    // built-in copy: <streaming>/BuiltinFiles/<package>/
        std::filesystem::path editorSourceRoot; // editor simulation: <source>/<package>/ is packed on demand
        std::string manifestPrefix = PackageFiles::DefaultPrefix;
        // Loads of bundles that are not local yet download them with these.
        int loadRetries = 3;
        double loadTimeoutSeconds = 60;
        // The delay before the first retry of a download, doubled for each later one (with
        // jitter), and the bound of every delay, a server's Retry-After included.
        double retryDelaySeconds = 1;
        double maxRetryDelaySeconds = 30;
    };

    static constexpr const char* BuildPipelineName = "ZarnPack";

    static void Configure(Settings settings);
    static const Settings& settings();
    // The folders in use: the configured ones, else the device's ("" when it has none).
    static std::filesystem::path PersistentRoot();
    static std::filesystem::path StreamingRoot();

    // Logger: none writes to the engine log.
    using Logger = std::function<void(LogType, const std::string&)>;
    static void Initialize(Logger logger = {});
    static bool Initialized();
    static void Destroy();

    static std::shared_ptr<AssetPackage> CreatePackage(const std::string& name);
    // None when there is no package of that name.
    static std::shared_ptr<AssetPackage> TryGetPackage(const std::string& name);
    // Throws std::runtime_error when there is no package of that name.
    static std::shared_ptr<AssetPackage> GetPackage(const std::string& name);
    static void SetDefaultPackage(std::shared_ptr<AssetPackage> package);
    static std::shared_ptr<AssetPackage> DefaultPackage();

    // Loads from the default package (throws std::runtime_error when none is set).
    static std::shared_ptr<AssetHandle> LoadAssetAsync(const std::string& location, int priority = 0);
    static std::shared_ptr<SceneHandle> LoadSceneAsync(const std::string& location,
        LoadSceneMode mode = LoadSceneMode::Single, bool suspendLoad = false, int priority = 100);

    // Runs an operation from the next frame update on.
    static void StartOperation(std::shared_ptr<PackageOperation> operation);
    // Runs an operation from this call on: it starts inside the call (and may finish there),
    // then is updated every frame until it has finished.
    static void RunOperation(std::shared_ptr<PackageOperation> operation);
    // Package internals: a read of a file on disk that completes a load. It runs in this frame,
    // after the components' updates and before the per-object routines (so a load that a body
    // starts there completes before the frame's late updates, and a load its completion starts
    // runs in the same pass), or in the next frame's update when queued after that.
    static void ReadInFrame(std::function<void()> read);

    // The editor simulation build: packs <editorSourceRoot>/<package> and gives its manifest.
    static Result<std::filesystem::path> SimulateBuild(const std::string& buildPipeline, const std::string& packageName);

    // One frame of the package manager; it runs in the frame's Async phase, after the work
    // queue's and the HTTP client's deliveries of the frame (their owner makes them first), so
    // that what those complete goes on in the same frame.
    static void Update();
    static void Log(LogType type, const std::string& text);

    static void ResetForTests();

    // What one engine's package manager holds; the owner of the engine's services keeps it,
    // and it hooks Update into the frame's Async phase and the reads of bundles on disk at the
    // head of its Routines phase (both do nothing while there is nothing to do).
    struct State {
        explicit State(FrameHooks& frame);
        // Aborts the operations still running.
        ~State();
        Settings settings;
        bool initialized = false;
        Logger logger;
        std::unordered_map<std::string, std::shared_ptr<AssetPackage>> packages;
        std::vector<std::shared_ptr<AssetPackage>> order;   // creation order, for the frame update
        std::shared_ptr<AssetPackage> defaultPackage;
        std::vector<std::shared_ptr<PackageOperation>> starting;
        std::vector<std::shared_ptr<PackageOperation>> running;
        std::vector<std::function<void()>> pendingReads;
        Connection update;
        Connection reads;
    };

private:
    static State& S();
    static void RunReads();
};

} // namespace Engine::Packages
