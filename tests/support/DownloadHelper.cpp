// A launch of the content update that a test can kill at any moment:
//   content_download_helper PERSISTENT STREAMING BASE_URL
// Initialises "DefaultPackage" in host mode, brings its manifest to the server's version and
// downloads the "Main" files, printing "progress <bytes>" as they arrive; exits 0 when done.
#include <chrono>
#include <cstdio>
#include <thread>

#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Scene/Runtime.h"
#include "tests/support/TestContent.h"

using namespace Engine::Packages;

namespace {

template <class Op>
bool Await(const Op& op)
{
    for (int i = 0; i < 600000 && !op->isDone(); ++i) {
        Engine::Runtime::I().Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return op->Succeeded();
}

int Fail(const char* step, const std::string& error)
{
    std::printf("failed %s: %s\n", step, error.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: content_download_helper PERSISTENT STREAMING BASE_URL\n");
        return 2;
    }
    PackageManager::Settings settings;
    settings.persistentRoot = argv[1];
    settings.streamingRoot = argv[2];
    PackageManager::Configure(settings);
    PackageManager::Initialize();
    auto package = PackageManager::CreatePackage("DefaultPackage");
    auto init = package->InitializeAsync(InitializeParameters::Host(nullptr, std::make_shared<BuiltinFileQuery>(),
        std::make_shared<TestSupport::TestRemote>(std::string(argv[3]) + "/DefaultPackage")));
    if (!Await(init))
        return Fail("init", init->Error());
    auto version = package->RequestPackageVersionAsync(false, 60);
    if (!Await(version))
        return Fail("version", version->Error());
    auto manifest = package->UpdatePackageManifestAsync(version->PackageVersion(), true, 60);
    if (!Await(manifest))
        return Fail("manifest", manifest->Error());
    auto downloader = package->CreateResourceDownloader("Main", 10, 3, 60);
    downloader->OnDownloadProgressCallback = [](int, int, int64_t, int64_t bytes) {
        std::printf("progress %lld\n", static_cast<long long>(bytes));
        std::fflush(stdout);
    };
    downloader->BeginDownload();
    if (!Await(downloader))
        return Fail("download", downloader->Error());
    std::printf("done\n");
    return 0;
}
