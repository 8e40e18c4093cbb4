#pragma once
// Where the package files are downloaded from: <content address>/<package>/<file>, the same
// address as main and as fallback.
#include <string>

#include "Engine/Packages/PackageServices.h"

class AssetRemoteServices : public Engine::Packages::IRemoteAddressService {
public:
    // The content address is taken as it stands: the start-up check hands it over ending in
    // "/", so the files of "a/b/" are "a/b//<package>/<file>". Content servers merge repeated
    // slashes before they map a path to a file.
    AssetRemoteServices(const std::string& resURL, const std::string& packageName);

    std::string GetRemoteMainURL(const std::string& fileName) override;
    std::string GetRemoteFallbackURL(const std::string& fileName) override;

private:
    const std::string _defaultHostServer;
};
