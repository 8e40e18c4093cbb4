#pragma once
// The package's own operations: initialisation, the newest-version request, the manifest
// update and the clean-up of unused cache files.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageOperation.h"
#include "Engine/Packages/PackageServices.h"

namespace Engine::Packages {

class PackageCore;

class InitializationOperation : public PackageOperation {
public:
    InitializationOperation(std::shared_ptr<PackageCore> core, InitializeParameters parameters);
    // The version of the active manifest after a successful initialisation ("" when none).
    std::string PackageVersion() const;

protected:
    void InternalStart() override;

private:
    std::shared_ptr<PackageCore> core_;
    InitializeParameters parameters_;
};

class RequestPackageVersionOperation : public PackageOperation {
public:
    RequestPackageVersionOperation(std::shared_ptr<PackageCore> core, bool appendTimeTicks, double timeoutSeconds);
    const std::string& PackageVersion() const { return version_; }

protected:
    void InternalStart() override;
    void InternalAbort() override;

private:
    std::shared_ptr<PackageCore> core_;
    bool appendTimeTicks_;
    double timeout_;
    std::string version_;
    std::shared_ptr<Net::HttpOperation> http_;
};

class UpdatePackageManifestOperation : public PackageOperation {
public:
    UpdatePackageManifestOperation(std::shared_ptr<PackageCore> core, std::string version, bool autoSaveVersion,
        double timeoutSeconds);

protected:
    void InternalStart() override;
    void InternalAbort() override;

private:
    // Once both the hash and the manifest have arrived: the hash's failure first, then the
    // manifest's, else Accept.
    void Settle();
    // Checks the fetched manifest against its hash and makes it the active one.
    void Accept();

    std::shared_ptr<PackageCore> core_;
    std::string version_;
    bool autoSave_;
    double timeout_;
    std::optional<Result<std::string>> hash_;
    std::optional<Result<std::string>> manifest_;
    std::string hashText_;
    std::string manifestText_;
    std::shared_ptr<Net::HttpOperation> http_;
    std::shared_ptr<Net::HttpOperation> manifestHttp_;
};

class ClearUnusedCacheFilesOperation : public PackageOperation {
public:
    explicit ClearUnusedCacheFilesOperation(std::shared_ptr<PackageCore> core) : core_(std::move(core)) {}
    int RemovedCount() const { return removed_; }

protected:
    void InternalStart() override;

private:
    std::shared_ptr<PackageCore> core_;
    int removed_ = 0;
};

} // namespace Engine::Packages
