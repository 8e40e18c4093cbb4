// The content update against a real server on the loopback: whole downloads, nothing to do on
// the next launch, faults retried then failed cleanly, and a process killed mid-download.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

#include <fmt/format.h>

#include "ContentFixture.h"
#include "Engine/Packages/PackageFiles.h"

using namespace ContentTest;
using Zarn::Tools::ServeFault;

TEST_F(PackageTest, DownloadsThePackageWholeAndNothingOnTheNextLaunch)
{
    auto manifest = Build("1.0.0");
    Serve();
    auto package = UpdateHost();
    EXPECT_EQ(package->GetPackageVersion(), "1.0.0");
    EXPECT_TRUE(package->IsNeedDownloadFromRemote("Data/blob0"));

    auto downloader = package->CreateResourceDownloader("Main", 3, 3, 10);
    ASSERT_EQ(downloader->TotalDownloadCount(), static_cast<int>(manifest.bundles.size()));
    int64_t lastBytes = -1, lastTotal = 0;
    int calls = 0;
    downloader->OnDownloadProgressCallback = [&](int, int, int64_t total, int64_t bytes) {
        EXPECT_GE(bytes, lastBytes);
        lastBytes = bytes;
        lastTotal = total;
        ++calls;
    };
    int errors = 0;
    downloader->OnDownloadErrorCallback = [&](const std::string&, const std::string&) { ++errors; };
    downloader->BeginDownload();
    ASSERT_TRUE(Await(downloader)) << downloader->Error();
    EXPECT_EQ(errors, 0);
    EXPECT_LE(server->maxActive(), 3);
    EXPECT_EQ(lastBytes, downloader->TotalDownloadBytes());
    EXPECT_EQ(lastTotal, downloader->TotalDownloadBytes());
    EXPECT_GE(calls, 2);
    size_t files = 0;
    EXPECT_TRUE(CacheIsVerified(package, manifest, files));
    EXPECT_EQ(files, manifest.bundles.size());
    EXPECT_FALSE(package->IsNeedDownloadFromRemote("Data/blob0"));

    // The next launch finds everything in the cache, without asking the server for the manifest.
    Relaunch();
    package = InitHost();
    EXPECT_EQ(package->GetPackageVersion(), "1.0.0");
    auto update = package->UpdatePackageManifestAsync("1.0.0", true, 10);
    ASSERT_TRUE(Await(update));
    EXPECT_EQ(package->CreateResourceDownloader("Main", 10, 3, 10)->TotalDownloadCount(), 0);

    // A new version downloads only what changed; the clean-up then removes what it replaced.
    // The stored manifests of the old one may be deleted first: the new ones are stored afresh.
    auto next = Build("1.1.0");
    package->ClearManifestSandbox();
    update = package->UpdatePackageManifestAsync("1.1.0", true, 10);
    ASSERT_TRUE(Await(update)) << update->Error();
    EXPECT_EQ(CountFiles(dir / "persistent/Packages/DefaultPackage/Manifests"), 3u);   // version, manifest, hash
    downloader = package->CreateResourceDownloader("Main", 10, 3, 10);
    EXPECT_EQ(downloader->TotalDownloadCount(), 1);   // only the config bundle changed
    downloader->BeginDownload();
    ASSERT_TRUE(Await(downloader));
    auto clear = package->ClearUnusedCacheFilesAsync();
    ASSERT_TRUE(Await(clear));
    EXPECT_EQ(clear->RemovedCount(), 1);
    EXPECT_TRUE(CacheIsVerified(package, next, files));
    EXPECT_EQ(files, next.bundles.size());
    EXPECT_EQ(CountFiles(package->CacheFolder()), next.bundles.size());
}

// The manifest and its hash are asked for at once: the manifest is on its way while the hash
// stalls (its connection closes, and the fallback address brings it), and the update completes
// once both are in.
TEST_F(PackageTest, TheManifestIsAskedForWithoutWaitingForItsHash)
{
    Build("1.0.0");
    Serve(0.3);
    auto package = InitHost();
    const auto& prefix = PackageManager::settings().manifestPrefix;
    const std::string hash = "DefaultPackage/" + PackageFiles::HashFile(prefix, "DefaultPackage", "1.0.0");
    const std::string manifest = "DefaultPackage/" + PackageFiles::ManifestFile(prefix, "DefaultPackage", "1.0.0");
    server->SetFault(hash, ServeFault::Stall, 1);
    auto update = package->UpdatePackageManifestAsync("1.0.0", true, 10);
    ASSERT_TRUE(RunFramesUntil(5000, [&] { return server->requests(manifest) > 0 || update->isDone(); }));
    EXPECT_LE(server->requests(hash), 1);   // the stalled one (the two may reach the server in either order)
    ASSERT_TRUE(Await(update)) << update->Error();
    EXPECT_EQ(package->GetPackageVersion(), "1.0.0");
    EXPECT_EQ(server->requests(hash), 2);
    EXPECT_EQ(server->requests(manifest), 1);
}

namespace {

struct FaultCase {
    ServeFault fault;
    const char* name;
    int times;   // a passing fault (2) is retried away; a lasting one (-1) fails the file
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name << (c.times < 0 ? " for good" : " twice");
}

std::string FaultName(const ::testing::TestParamInfo<FaultCase>& info)
{
    return std::string(info.param.name) + (info.param.times < 0 ? "ForGood" : "Twice");
}

class PackageFaultTest : public PackageTest, public ::testing::WithParamInterface<FaultCase> {};

} // namespace

TEST_P(PackageFaultTest, IsRetriedThenFailsCleanly)
{
    const FaultCase c = GetParam();
    auto manifest = Build("1.0.0", 3, 256 * 1024);
    Serve(5);
    auto package = UpdateHost();
    const auto& target = manifest.bundles[manifest.FindAsset("Data/blob1")->bundle];
    std::string path = "DefaultPackage/" + target.fileName;
    server->SetFault(path, c.fault, c.times);

    auto downloader = package->CreateResourceDownloader("Main", 10, 2, 1);
    std::vector<std::string> errors;
    downloader->OnDownloadErrorCallback = [&](const std::string& file, const std::string& error) {
        errors.push_back(file + ": " + error);
    };
    downloader->BeginDownload();
    ASSERT_TRUE(RunFramesUntil(30000, [&] { return downloader->isDone(); }));
    EXPECT_EQ(server->requests(path), 3);   // the first try and two retries
    size_t files = 0;
    EXPECT_TRUE(CacheIsVerified(package, manifest, files));
    if (c.times > 0) {
        EXPECT_TRUE(downloader->Succeeded()) << downloader->Error();
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(files, manifest.bundles.size());
        return;
    }
    EXPECT_EQ(downloader->Status(), EOperationStatus::Failed);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(target.fileName), std::string::npos) << errors[0];
    EXPECT_FALSE(fs::exists(fs::path(package->CacheFolder()) / target.fileName));
    // The failed downloader writes nothing more; what it leaves in Temp is the start of bundles.
    size_t before = files;
    RunFrames(300);
    CacheIsVerified(package, manifest, files);
    EXPECT_EQ(files, before);
    CheckPartials(manifest);
    EXPECT_EQ(errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, PackageFaultTest,
    ::testing::ValuesIn(std::vector<FaultCase>{
        {ServeFault::NotFound, "NotFound", 2}, {ServeFault::NotFound, "NotFound", -1},
        {ServeFault::Unavailable, "Unavailable", 2}, {ServeFault::Unavailable, "Unavailable", -1},
        {ServeFault::Truncate, "Truncated", 2}, {ServeFault::Truncate, "Truncated", -1},
        {ServeFault::Corrupt, "Corrupted", 2}, {ServeFault::Corrupt, "Corrupted", -1},
        {ServeFault::Stall, "Stalled", 2}, {ServeFault::Stall, "Stalled", -1},
    }),
    FaultName);

TEST_F(PackageTest, AFailedFileEndsTheDownloadAndTheOthersGoOnNextTime)
{
    auto manifest = Build("1.0.0", 6, 64 * 1024);
    Serve(5);
    auto package = UpdateHost();
    std::string failing;
    for (const auto& b : manifest.bundles) {
        if (failing.empty() && b.name.starts_with("data")) {
            failing = b.fileName;
            server->SetFault(ServedPath(b), ServeFault::NotFound);
        } else {
            server->SetFault(ServedPath(b), ServeFault::Slow);
        }
    }
    auto downloader = package->CreateResourceDownloader("Main", 10, 0, 10);
    int errors = 0;
    downloader->OnDownloadErrorCallback = [&](const std::string&, const std::string&) { ++errors; };
    downloader->BeginDownload();
    ASSERT_TRUE(RunFramesUntil(10000, [&] { return downloader->isDone(); }));
    EXPECT_EQ(downloader->Status(), EOperationStatus::Failed);
    EXPECT_EQ(errors, 1);
    RunFrames(500);
    EXPECT_EQ(CountFiles(package->CacheFolder()), 0u);
    CheckPartials(manifest);
    EXPECT_EQ(Engine::Net::HttpClient::I().inFlight(), 0u);

    // A cancelled downloader ends failed without its error callback and writes nothing into
    // the cache; what its transfers received stays, and the next downloader goes on from it.
    server->ClearFaults();
    for (const auto& b : manifest.bundles)
        server->SetFault(ServedPath(b), ServeFault::Slow);
    downloader = package->CreateResourceDownloader("Main", 10, 3, 10);
    errors = 0;
    downloader->OnDownloadErrorCallback = [&](const std::string&, const std::string&) { ++errors; };
    downloader->BeginDownload();
    ASSERT_TRUE(RunFramesUntil(10000, [&] { return downloader->CurrentDownloadBytes() > 0; }));
    downloader->CancelDownload();
    EXPECT_EQ(downloader->Status(), EOperationStatus::Failed);
    RunFrames(300);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(CountFiles(package->CacheFolder()), 0u);
    ASSERT_GE(CheckPartials(manifest), 1u);

    server->ClearFaults();
    downloader = package->CreateResourceDownloader("Main", 10, 3, 10);
    downloader->BeginDownload();
    ASSERT_TRUE(Await(downloader)) << downloader->Error();
    int resumed = 0;
    for (const auto& b : manifest.bundles)
        resumed += server->lastRange(ServedPath(b)).starts_with("bytes=");
    EXPECT_GE(resumed, 1);
    size_t files = 0;
    EXPECT_TRUE(CacheIsVerified(package, manifest, files));
    EXPECT_EQ(files, manifest.bundles.size());
    EXPECT_EQ(CheckPartials(manifest), 0u);
}

TEST_F(PackageTest, AKilledDownloadResumesWithARangeRequest)
{
    auto manifest = Build("1.0.0", 8, 512 * 1024);
    Serve(30);
    // One file stops at its middle in the first launch; the kill comes once everything else
    // has arrived, so it always lands there.
    const auto& cut = manifest.bundles[manifest.FindAsset("Data/blob3")->bundle];
    server->SetFault(ServedPath(cut), ServeFault::HalfThenStall, 1);
    int64_t total = 0;
    for (const auto& b : manifest.bundles)
        total += static_cast<int64_t>(b.size);
    const int64_t half = static_cast<int64_t>(cut.size / 2);
    const int64_t atTheCut = total - static_cast<int64_t>(cut.size) + half;

    std::string shell = "exec " + std::string(ZARN_DOWNLOAD_HELPER) + " " + (dir / "persistent").string() + " "
        + (dir / "streaming").string() + " " + server->url();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    FILE* out = ::fdopen(fds[0], "r");
    char line[256];
    long long bytes = 0;
    while (bytes < atTheCut && std::fgets(line, sizeof line, out))
        std::sscanf(line, "progress %lld", &bytes);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::fclose(out);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(bytes, atTheCut);

    // What the killed launch left: whole, verified files in the cache, files that had arrived
    // but were not checked yet, and the first half of the cut one, all of which the next
    // launch keeps and goes on from: nothing that arrived is asked for again.
    Relaunch();
    auto package = UpdateHost();
    size_t cachedBefore = 0;
    ASSERT_TRUE(CacheIsVerified(package, manifest, cachedBefore));
    EXPECT_EQ(CheckPartials(manifest), manifest.bundles.size() - cachedBefore);
    EXPECT_EQ(fs::file_size(TempFolder() / (cut.fileName + ".part")), static_cast<uintmax_t>(half));

    auto downloader = package->CreateResourceDownloader("Main", 10, 3, 10);
    EXPECT_EQ(downloader->TotalDownloadCount(), static_cast<int>(manifest.bundles.size() - cachedBefore));
    downloader->BeginDownload();
    ASSERT_TRUE(Await(downloader, 30000)) << downloader->Error();
    EXPECT_EQ(server->lastRange(ServedPath(cut)), fmt::format("bytes={}-", half));
    for (const auto& b : manifest.bundles)
        EXPECT_EQ(server->requests(ServedPath(b)), b.fileName == cut.fileName ? 2 : 1) << b.name;
    size_t files = 0;
    EXPECT_TRUE(CacheIsVerified(package, manifest, files));
    EXPECT_EQ(files, manifest.bundles.size());
    EXPECT_EQ(CheckPartials(manifest), 0u);
}

TEST_F(PackageTest, APartialFileIsGoneOnFromOrReplacedAndAlwaysChecked)
{
    auto manifest = Build("1.0.0", 3, 64 * 1024);
    Serve();
    auto package = UpdateHost();
    struct Case {
        const char* asset;
        std::string partial;     // what Temp holds before the download
        bool ignoreRange;        // the server answers a range with the whole body
        int requests;
        bool ranged;             // the last request asked for a range
    };
    auto start = [&](const char* asset, size_t n) {
        return TestSupport::ReadBytes(dir / "server" / ServedPath(manifest.bundles[manifest.FindAsset(asset)->bundle]))
            .substr(0, n);
    };
    const Case cases[] = {
        {"Data/blob0", start("Data/blob0", 1000), false, 1, true},
        {"Data/blob1", start("Data/blob1", 1000), true, 1, true},
        // Not the start of the bundle: the check fails, the file goes, the retry takes it whole.
        {"Data/blob2", std::string(1000, 'x'), false, 2, false},
    };
    for (const auto& c : cases) {
        const auto& b = manifest.bundles[manifest.FindAsset(c.asset)->bundle];
        WriteFile(TempFolder() / (b.fileName + ".part"), c.partial);
        if (c.ignoreRange)
            server->SetFault(ServedPath(b), ServeFault::IgnoreRange);
    }
    auto downloader = package->CreateResourceDownloader("Main", 10, 3, 10);
    downloader->BeginDownload();
    ASSERT_TRUE(Await(downloader)) << downloader->Error();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset);
        const auto& b = manifest.bundles[manifest.FindAsset(c.asset)->bundle];
        EXPECT_EQ(server->requests(ServedPath(b)), c.requests);
        EXPECT_EQ(server->lastRange(ServedPath(b)), c.ranged ? "bytes=1000-" : "");
    }
    size_t files = 0;
    EXPECT_TRUE(CacheIsVerified(package, manifest, files));
    EXPECT_EQ(files, manifest.bundles.size());
    EXPECT_EQ(CheckPartials(manifest), 0u);
}

TEST_F(PackageTest, AnUpdateCompletesAgainstAServerThatCapsEachClient)
{
    // Four requests at once per client, a second's Retry-After on the others, and the package's
    // ten transfers; every reply takes long enough that the first ten overlap.
    auto manifest = Build("1.0.0", 12, 8);
    Zarn::Tools::ContentServer::Options options;
    options.slowByteSeconds = 0.002;
    options.clientCap = 4;
    options.retryAfterSeconds = 1;
    Serve(options);
    auto package = UpdateHost();
    for (const auto& b : manifest.bundles)
        if (b.name.starts_with("data"))
            server->SetFault(ServedPath(b), ServeFault::Slow);
    auto downloader = package->CreateResourceDownloader("Main", 10, 3, 10);
    int errors = 0;
    downloader->OnDownloadErrorCallback = [&](const std::string&, const std::string&) { ++errors; };
    downloader->BeginDownload();
    ASSERT_TRUE(Await(downloader, 30000)) << downloader->Error();
    EXPECT_EQ(errors, 0);
    // The server said no to some of the first ten, and then the client asked for no more.
    EXPECT_GE(server->busyReplies(), 1);
    EXPECT_LE(server->busyReplies(), 6);
    size_t files = 0;
    EXPECT_TRUE(CacheIsVerified(package, manifest, files));
    EXPECT_EQ(files, manifest.bundles.size());
}

TEST_F(PackageTest, AnUpdateSurvivesAServerRestart)
{
    auto manifest = Build("1.0.0", 6, 256 * 1024);
    Serve(30);
    auto package = UpdateHost();
    const auto& cut = manifest.bundles[manifest.FindAsset("Data/blob2")->bundle];
    server->SetFault(ServedPath(cut), ServeFault::HalfThenStall, 1);
    auto downloader = package->CreateResourceDownloader("Main", 10, 3, 10);
    int errors = 0;
    downloader->OnDownloadErrorCallback = [&](const std::string&, const std::string&) { ++errors; };
    downloader->BeginDownload();
    const int64_t atTheCut = downloader->TotalDownloadBytes() - static_cast<int64_t>(cut.size - cut.size / 2);
    ASSERT_TRUE(RunFramesUntil(10000, [&] { return downloader->CurrentDownloadBytes() >= atTheCut; }));

    // The server goes away mid-transfer and comes back on the same port.
    int port = server->port();
    server->Stop();
    RunFrames(3);
    Zarn::Tools::ContentServer::Options options;
    Serve(options, port);
    ASSERT_TRUE(Await(downloader, 30000)) << downloader->Error();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(server->lastRange(ServedPath(cut)), fmt::format("bytes={}-", cut.size / 2));
    size_t files = 0;
    EXPECT_TRUE(CacheIsVerified(package, manifest, files));
    EXPECT_EQ(files, manifest.bundles.size());
}

TEST_F(PackageTest, CompressedTextFilesAreDecoded)
{
    // A server that compresses the version, hash and manifest files whether asked or not.
    auto manifest = Build("1.0.0");
    Serve();
    for (const char* file : {"PackageManifest_DefaultPackage.version", "PackageManifest_DefaultPackage_1.0.0.hash",
             "PackageManifest_DefaultPackage_1.0.0.json"})
        server->SetFault(std::string("DefaultPackage/") + file, ServeFault::Gzip);
    auto package = UpdateHost();
    EXPECT_EQ(package->GetPackageVersion(), "1.0.0");
    EXPECT_EQ(server->requests("DefaultPackage/PackageManifest_DefaultPackage_1.0.0.json"), 1);
}

TEST_F(PackageTest, VersionAndManifestFailuresAreReported)
{
    auto manifest = Build("1.0.0");
    Serve();
    auto package = InitHost();
    server->SetFault("DefaultPackage/PackageManifest_DefaultPackage.version", ServeFault::Unavailable, 2);
    auto version = package->RequestPackageVersionAsync(false, 10);
    EXPECT_FALSE(Await(version));
    EXPECT_NE(version->Error().find("503"), std::string::npos) << version->Error();
    version = package->RequestPackageVersionAsync(true, 10);   // a query string is fine for a static server
    ASSERT_TRUE(Await(version)) << version->Error();

    // A manifest that does not match its hash is refused and nothing of it is stored.
    WriteFile(dir / "server/DefaultPackage/PackageManifest_DefaultPackage_1.0.0.hash", std::string(64, '0'));
    auto update = package->UpdatePackageManifestAsync("1.0.0", true, 10);
    EXPECT_FALSE(Await(update));
    EXPECT_EQ(package->GetPackageVersion(), "");
    EXPECT_FALSE(fs::exists(dir / "persistent/Packages/DefaultPackage/Manifests/PackageManifest_DefaultPackage.version"));
    // A version text that would leave the folder never reaches a path.
    update = package->UpdatePackageManifestAsync("../1.0.0", true, 10);
    EXPECT_FALSE(Await(update));
}
