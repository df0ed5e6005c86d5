/*
 * Queues typed input chunks and the end of input on the event loop. Each posted call holds a weak
 * pointer to alive_ and is skipped once the reader is destroyed. After end(), nothing more is
 * queued.
 */
#include "platform/fake/FakeInputReader.h"

#include "common/Events.h"

namespace kolt {

void FakeInputReader::deliver(std::function<void()> what) {
    std::weak_ptr<bool> alive = alive_;
    loop_.post([alive, what = std::move(what)] {
        if (!alive.expired()) what();
    });
}

void FakeInputReader::send(std::string bytes) {
    if (ended_) return;
    deliver([this, bytes = std::move(bytes)] { fireEvent(events_.data, std::string_view(bytes)); });
}

void FakeInputReader::end() {
    if (ended_) return;
    ended_ = true;
    deliver([this] { fireEvent(events_.ended); });
}

}  // namespace kolt
