/*
 * Derives the editor check from the device profile's platform, and passes requests on: opening an
 * address goes to Device, quitting to Device and then the Runtime.
 */
#include "Engine/Platform/Application.h"

#include "Engine/Scene/Runtime.h"

namespace Engine {

bool Application::isEditor()
{
    switch (platform()) {
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::LinuxEditor:
        return true;
    default:
        return false;
    }
}

void Application::Quit()
{
    Device::RecordQuit();
    Runtime::I().Quit();
}

void Application::OpenURL(std::string url) { Device::RecordOpenURL(std::move(url)); }

} // namespace Engine
