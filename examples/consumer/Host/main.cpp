// consumer-host: the application of a game built on Zarn. It does what every host does: it
// describes the device, makes the first scene (the UI canvas and the entry object with
// ZarnApp::Main, which starts the framework: start-up screen, version request, content update,
// tables, then the game's hot-fix code) and steps frames until the game quits.
//
//   consumer-host --data FOLDER [--seconds S]
//
// The version server is the one the build profile among the built-in resources names. The run
// stops after S seconds (default 60) if the game has not quit by then.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "App/Main.h"
#include "Engine/Core/Log.h"
#include "Engine/Device.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"

namespace {

// The built-in resources ship beside the executable (the build copies them there).
std::filesystem::path ExecutableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

void MakeFirstScene()
{
    auto canvas = Engine::Resources::TryLoad<Engine::ObjectTemplate>("Scene/UICanvas");
    if (!canvas || !*canvas)
        throw Engine::ResourceError("the built-in resource Scene/UICanvas is missing");
    Engine::Instantiate(**canvas);
    Engine::SceneObject::Create("Main").AddComponent<ZarnApp::Main>();
}

} // namespace

int main(int argc, char** argv)
{
    std::string data;
    double seconds = 60;
    bool understood = argc % 2 == 1;
    for (int i = 1; understood && i + 1 < argc; i += 2) {
        std::string_view option = argv[i];
        if (option == "--data")
            data = argv[i + 1];
        else if (option == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else
            understood = false;
    }
    if (!understood || data.empty() || !(seconds > 0)) {
        std::fputs("usage: consumer-host --data FOLDER [--seconds S]\n", stderr);
        return 2;
    }

    auto profile = Engine::DeviceProfile::ForDataFolder(data);
    profile.resourcesFolder = (ExecutableFolder() / "Resources").string();
    Engine::Device::SetProfile(profile);

    auto& runtime = Engine::Runtime::I();
    try {
        MakeFirstScene();
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!runtime.quitting() && std::chrono::steady_clock::now() < end) {
            runtime.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    } catch (const std::exception& e) {
        Engine::Log::Exception(e);
        return 1;
    }
    bool quit = runtime.quitting();
    runtime.Shutdown();
    return quit ? 0 : 3;
}
