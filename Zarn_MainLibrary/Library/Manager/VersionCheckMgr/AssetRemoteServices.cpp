/*
 * Joins content address, package and file name with "/" into download addresses; the first two are
 * joined once, in the constructor, and no part is checked.
 */
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/AssetRemoteServices.h"

AssetRemoteServices::AssetRemoteServices(const std::string& resURL, const std::string& packageName)
    : _defaultHostServer(resURL + "/" + packageName)
{
}

std::string AssetRemoteServices::GetRemoteMainURL(const std::string& fileName) { return _defaultHostServer + "/" + fileName; }

std::string AssetRemoteServices::GetRemoteFallbackURL(const std::string& fileName)
{
    return _defaultHostServer + "/" + fileName;
}
