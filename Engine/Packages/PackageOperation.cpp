/*
 * Brings an operation to its end: the first Finish stores status and error before Complete runs,
 * so listeners read final values, and later calls change nothing.
 */
#include "Engine/Packages/PackageOperation.h"

namespace Engine::Packages {

void PackageOperation::Finish(EOperationStatus status, std::string error)
{
    if (isDone())
        return;
    status_ = status;
    error_ = std::move(error);
    Complete();
}

void CustomPackageOperation::SetStatus(EOperationStatus status, std::string error)
{
    if (status == EOperationStatus::Succeed || status == EOperationStatus::Failed)
        Finish(status, std::move(error));
    else
        status_ = status;
}

} // namespace Engine::Packages
