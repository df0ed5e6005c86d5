#pragma once

#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "platform/InputReader.h"

namespace kolt {

// Typed input for tests, delivered on the test's event loop: what a test
// sends arrives at the next processEvents() (or advance), one chunk as sent.
// Nothing arrives after the end.
class FakeInputReader : public InputReader {
  public:
    explicit FakeInputReader(EventLoop& loop) : loop_(loop) {}

    void setEvents(Events events) override { events_ = std::move(events); }

    void send(std::string bytes);
    void end();

  private:
    void deliver(std::function<void()> what);

    EventLoop& loop_;
    Events events_;
    bool ended_ = false;
    // Deliveries still waiting on the loop when the reader goes are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kolt
