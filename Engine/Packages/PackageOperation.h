#pragma once
// Operations of the package manager: an engine asynchronous operation (so the task runtime
// can await it) with a status and an error text. A package's own operations start inside the
// call that makes them (and may finish there); an operation handed to StartOperation starts in
// the package manager's next frame update. Either is stepped every frame until it has finished.
#include <string>

#include "Engine/Core/AsyncOperation.h"

namespace Engine::Packages {

enum class EOperationStatus { None, Processing, Succeed, Failed };

class PackageOperation : public AsyncOperation {
public:
    EOperationStatus Status() const { return status_; }
    const std::string& Error() const { return error_; }
    bool Succeeded() const { return status_ == EOperationStatus::Succeed; }

protected:
    friend class PackageManager;
    virtual void InternalStart() {}
    virtual void InternalUpdate() {}
    virtual void InternalAbort() {}
    // Sets the final status and raises the completed event (once; later calls do nothing).
    void Finish(EOperationStatus status, std::string error = {});

    EOperationStatus status_ = EOperationStatus::None;
    std::string error_;
};

// Base of operations written outside the package manager: it calls OnStart once, then
// OnUpdate every frame until the status is set to succeeded or failed; OnAbort when aborted.
class CustomPackageOperation : public PackageOperation {
protected:
    virtual void OnStart() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnAbort() = 0;
    // Succeed or Failed finishes the operation.
    void SetStatus(EOperationStatus status, std::string error = {});

private:
    void InternalStart() final { OnStart(); }
    void InternalUpdate() final { OnUpdate(); }
    void InternalAbort() final { OnAbort(); }
};

} // namespace Engine::Packages
