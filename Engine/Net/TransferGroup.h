#pragma once
// Slots shared by the transfers of one download, kept by the HTTP client's worker.
#include <atomic>

namespace Engine::Net {

// Transfers that share slots: at most slots() of them run at once, the others wait in the
// order they were sent, and a transfer that ends makes room for the next at once. A busy reply
// (503 or 429) lowers the slots to the transfers of the group still running, since a server
// that caps the connections of one client would refuse every transfer past its cap. While a
// transfer of the group waits for its retry, the group starts no transfer that was not tried
// yet: when the server is away they would only fail too.
class TransferGroup {
public:
    explicit TransferGroup(int slots) : slots_(slots < 1 ? 1 : slots) {}
    int slots() const { return slots_.load(); }

private:
    friend class Scheduler;
    // The client's worker only.
    void Lower(int slots)
    {
        if (slots < 1)
            slots = 1;
        if (slots < slots_.load())
            slots_.store(slots);
    }

    std::atomic<int> slots_;
};

} // namespace Engine::Net
