#pragma once
// Where the package files are downloaded from: <content address>/<package>/<file>, the same
// address as main and as fallback.
#include <string>

#include "Engine/Packages/PackageServices.h"

class AssetRemoteServices : public Engine::Packages::IRemoteAddressService {
public:
    // The address joins the content address and the package name with exactly one "/": the
    // start-up check hands the address over ending in "/", and a doubled "/" names another
    // file on servers and CDNs that do not merge slashes.
    AssetRemoteServices(const std::string& resURL, const std::string& packageName);

    std::string GetRemoteMainURL(const std::string& fileName) override;
    std::string GetRemoteFallbackURL(const std::string& fileName) override;

private:
    const std::string _defaultHostServer;
};
