#include "Zarn_MainLibrary/Library/Manager/LoadImageMgr.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "Engine/Core/Log.h"
#include "Engine/IO/AtomicFile.h"
#include "Engine/Media/ImageCodec.h"
#include "Engine/Media/TextureRequest.h"
#include "Engine/Platform/Application.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Zarn_MainLibrary/Library/Manager/BaseMgr.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"

namespace Zarn {

LoadImageMgr& LoadImageMgr::I()
{
    if (!mI) {
        const char* name = BaseMgr<LoadImageMgr>::ManagerObjectName;
        Engine::SceneObject* holder = Engine::SceneObject::Find(name).get();
        if (!holder) {
            holder = &Engine::SceneObject::Create(name);
            Engine::SceneObject::DontDestroyOnLoad(*holder);
        }
        mI = &holder->GetOrAddComponent<LoadImageMgr>();
    }
    return *mI;
}

void LoadImageMgr::LoadImage(std::string url, LoadEnd loadEnd)
{
    Engine::RoutineRunner::Start(*this, loadImage(std::move(url), std::move(loadEnd)));
}

Engine::Routine LoadImageMgr::DownloadImage(std::string url, DownloadEnd downloadEnd, uint64_t maxBytes)
{
    auto request = Engine::TextureRequest::Get(url, maxBytes);
    // A routine stopped before the end stops its transfer too.
    struct AbortUnlessDone {
        std::shared_ptr<Engine::TextureRequest> request;
        ~AbortUnlessDone()
        {
            if (!request->isDone())
                request->Abort();
        }
    } release{request};
    while (!request->isDone())
        co_await Engine::WaitForNextFrame{};
    if (request->error().empty()) {
        if (downloadEnd)
            downloadEnd(true, request->texture());
    } else {
        if (downloadEnd)
            downloadEnd(false, nullptr);
        Engine::Log::Info(request->error());
    }
}

Engine::Routine LoadImageMgr::loadImage(std::string url, LoadEnd loadEnd)
{
    if (auto cached = imageDic.find(url); cached != imageDic.end()) {
        if (loadEnd)
            loadEnd(cached->second);
        co_return;
    }
    if (auto inFlight = loading.find(url); inFlight != loading.end()) {
        inFlight->second.push_back(std::move(loadEnd));
        co_return;
    }
    loading[url].push_back(std::move(loadEnd));

    const std::string folder = GetLocalPath();
    const std::string name = MD5Encrypt(url);
    const std::string file = fmt::format("{0}/{1}.png", folder, name);
    bool ok = false;
    TexturePtr texture;
    auto keep = [&ok, &texture](bool success, TexturePtr loaded) {
        ok = success;
        texture = std::move(loaded);
    };
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        co_await DownloadImage(fmt::format("file://{0}/{1}.png", folder, name), keep, MaxImageBytes);
        if (ok) {
            imageDic.try_emplace(url, texture);
            loadEndAction(url, texture);
            co_return;
        }
    }
    co_await DownloadImage(url, keep, MaxImageBytes);
    if (ok) {
        imageDic.try_emplace(url, texture);
        Save2LocalPath(url, *texture);
    }
    loadEndAction(url, ok ? texture : nullptr);
}

std::string LoadImageMgr::GetLocalPath()
{
    std::string folder = Engine::Application::persistentDataPath() + "/pics";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            Engine::Log::Error("cannot create the image cache folder '" + folder + "': " + ec.message());
    }
    return folder;
}

std::string LoadImageMgr::MD5Encrypt(std::string_view str) { return MD5Utils::MD5(str); }

void LoadImageMgr::Save2LocalPath(const std::string& url, const Engine::Texture& texture)
{
    auto png = Engine::ImageCodec::EncodePNG(texture);
    if (!png) {
        Engine::Log::Error(png.error());
        return;
    }
    // Written beside the target and renamed over it: a crash never leaves half an image that a
    // later run would take for the cached one.
    const std::string file = fmt::format("{0}/{1}.png", GetLocalPath(), MD5Encrypt(url));
    if (auto written = Engine::IO::WriteFileAtomic(file, png.value(), Engine::IO::MissingFolders::Fail); !written)
        Engine::Log::Error(written.error());
}

void LoadImageMgr::loadEndAction(const std::string& url, const TexturePtr& texture)
{
    auto entry = loading.find(url);
    if (entry == loading.end())
        return;
    // The list leaves the table before anyone is called: a waiter that asks for the address
    // again starts afresh (or hits the memory cache), and one that throws loses nobody else.
    std::vector<LoadEnd> waiters = std::move(entry->second);
    loading.erase(entry);
    for (const LoadEnd& waiter : waiters)
        if (waiter)
            Engine::Runtime::Guard([&] { waiter(texture); });
}

} // namespace Zarn
