// The command-line player host: builds the first scene and runs frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "Engine/Device.h"
#include "Engine/Core/Log.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Core/Time.h"

namespace {

struct Options {
    int frames = 300;
    double step = 1.0 / 30.0;
    std::string data; // the device's data folder
};

// The player ships its built-in resources and streaming data beside the executable.
std::filesystem::path ExecutableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

bool ParseInt(const char* text, int& out)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < 0 || v > 10'000'000)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseDouble(const char* text, double& out)
{
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (!text[0] || *end || !(v > 0) || v > 10)
        return false;
    out = v;
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: zarn-player [--frames N] [--step SECONDS] [--data FOLDER]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--frames") && hasValue) {
            if (!ParseInt(argv[++i], options.frames))
                return Usage();
        } else if (!std::strcmp(argv[i], "--data") && hasValue && argv[i + 1][0]) {
            options.data = argv[++i];
        } else if (!std::strcmp(argv[i], "--step") && hasValue) {
            if (!ParseDouble(argv[++i], options.step))
                return Usage();
        } else {
            return Usage();
        }
    }

    auto folder = ExecutableFolder();
    auto profile = Engine::DeviceProfile::ForDataFolder(options.data.empty() ? (folder / "device-data").string()
                                                                             : options.data);
    profile.resourcesFolder = (folder / "Resources").string();
    profile.streamingAssetsPath = (folder / "StreamingAssets").string();
    Engine::Device::SetProfile(profile);

    Engine::Time::SetClock(std::make_shared<Engine::FixedStepClock>(options.step));
    auto& runtime = Engine::Runtime::I();
    Engine::SceneObject::Create("UICanvas");
    Engine::SceneObject::Create("Main");

    runtime.RunFrames(options.frames);
    int frames = runtime.frame() + 1;
    runtime.Shutdown();
    Engine::Log::Info("player: ran " + std::to_string(frames) + " frames");
    return 0;
}
