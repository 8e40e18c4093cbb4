#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/AssetRemoteServices.h"

namespace {

std::string WithoutTrailingSlashes(std::string text)
{
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

AssetRemoteServices::AssetRemoteServices(const std::string& resURL, const std::string& packageName)
    : _defaultHostServer(WithoutTrailingSlashes(resURL) + "/" + packageName)
{
}

std::string AssetRemoteServices::GetRemoteMainURL(const std::string& fileName) { return _defaultHostServer + "/" + fileName; }

std::string AssetRemoteServices::GetRemoteFallbackURL(const std::string& fileName)
{
    return _defaultHostServer + "/" + fileName;
}
