#pragma once
// Images by address (an HTTP or file URL of a picture) as textures: kept in memory for the life
// of the process and on disk across runs (the persistent data folder's "pics", one PNG file per
// address named by the MD5 of the address), with concurrent requests for one address merged
// into one load.
//
// An address is unknown, in flight (waiters registered) or cached (its texture in memory). A
// load reads the disk file when there is one and otherwise downloads the image, saves it and
// keeps it; every waiter of the address is then called once, in the order they asked, with
// the texture or with none when it could not be loaded. A failed load leaves the address
// unknown, so the next request tries again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/Media/Texture.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Routine.h"

namespace Zarn {

class LoadImageMgr : public Engine::Component {
public:
    using TexturePtr = std::shared_ptr<Engine::Texture>;
    using LoadEnd = std::function<void(TexturePtr)>;
    using DownloadEnd = std::function<void(bool, TexturePtr)>;

    // The instance: on first use it is put on the shared "__Manager__" object (made, and kept
    // across scenes, when there is none).
    static LoadImageMgr& I();

    // Calls loadEnd exactly once with the address's texture, or with none when it could not be
    // loaded; for an address already loaded in this run, before LoadImage returns.
    void LoadImage(std::string url, LoadEnd loadEnd);
    // The most bytes an image may have, on the network or in the disk cache, unless a caller
    // asks for another limit.
    static constexpr uint64_t DefaultMaxImageBytes = uint64_t{16} * 1024 * 1024;

    // A routine for the caller to run: GETs the address (no time-out, no retry) and calls
    // downloadEnd with true and the texture, or with false and none, writing the reason to the
    // log as an ordinary line. A response whose body is not an image, or is longer than
    // maxBytes (stopped as it arrives, before it is held), is such a failure.
    static Engine::Routine DownloadImage(std::string url, DownloadEnd downloadEnd,
                                         uint64_t maxBytes = DefaultMaxImageBytes);

    // The limit of the loads of LoadImage (0: none): a larger image fails its load and is not
    // cached.
    uint64_t MaxImageBytes = DefaultMaxImageBytes;


private:
    Engine::Routine loadImage(std::string url, LoadEnd loadEnd);
    // The cache folder, made when it does not exist.
    std::string GetLocalPath();
    static std::string MD5Encrypt(std::string_view str);
    void Save2LocalPath(const std::string& url, const Engine::Texture& texture);
    void loadEndAction(const std::string& url, const TexturePtr& texture);

    std::unordered_map<std::string, TexturePtr> imageDic;
    std::unordered_map<std::string, std::vector<LoadEnd>> loading;
    static inline Engine::Ref<LoadImageMgr> mI;
};

} // namespace Zarn
