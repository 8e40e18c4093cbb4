#pragma once
// An object that holds something to give back: Dispose gives it back.
namespace Engine {

class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

} // namespace Engine
