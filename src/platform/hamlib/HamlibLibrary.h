#pragma once

#include "platform/EventLoop.h"
#include "platform/RotatorLibrary.h"

namespace kolt {

// The rotator library on Hamlib: each rotator is opened and driven on a
// thread of its own, and its answers are posted to the loop.
class HamlibLibrary : public RotatorLibrary {
  public:
    explicit HamlibLibrary(EventLoop& loop);
    std::string version() const override;
    std::vector<LibraryModel> models() const override;
    std::unique_ptr<LibraryRotator> createRotator() override;

  private:
    EventLoop& loop_;
};

}  // namespace kolt
