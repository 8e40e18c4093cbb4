#pragma once
// The seam between the HTTP client's scheduler and the network. The scheduler decides when an
// attempt of a transfer goes out and when it must stop; a transport puts it on the network and
// tells, through the events, what comes back. Both sides run on the worker thread.
#include <cstdint>

#include "Engine/Core/Result.h"

namespace Engine::Net {

class Transfer;

// What an attempt in flight tells the scheduler.
class TransferEvents {
public:
    // A header or bytes of body came: the attempt is alive.
    virtual void Heard(Transfer& t) = 0;
    // `more` bytes of body are about to be kept; the reply announced a body of `announced`
    // bytes (-1 when it did not, or announced the length of encoded bytes). False: they would
    // take the body past the request's limit, and the attempt stops here.
    virtual bool Admit(Transfer& t, uint64_t more, int64_t announced) = 0;
    // Bytes were kept: received and expected (-1 when unknown), resumed bytes included.
    virtual void Received(Transfer& t, uint64_t received, int64_t expected) = 0;
    // The attempt ended by itself, with this outcome.
    virtual void Ended(Transfer& t, Status outcome) = 0;

protected:
    ~TransferEvents() = default;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Puts the transfer's next attempt on the network; a failure means it never went out.
    virtual Status Start(Transfer& t, TransferEvents& events) = 0;
    // Takes the attempt off the network; nothing more of it is told.
    virtual void Stop(Transfer& t) = 0;
    // Wakes the worker from its wait; any thread may call it.
    virtual void Wake() = 0;
};

} // namespace Engine::Net
