#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/DdeLink.h"

namespace kolt {

// The links between programs on the D-Bus session bus, in the mapping of
// DdeLink.h. A link made with a bus address uses that bus instead (a test's
// own); either is connected when first needed, so a hub with no session bus
// runs and says why when a door asks.
class QtDdeLink : public DdeLink {
  public:
    QtDdeLink();
    explicit QtDdeLink(std::string busAddress);
    ~QtDdeLink() override;
    QtDdeLink(const QtDdeLink&) = delete;
    QtDdeLink& operator=(const QtDdeLink&) = delete;

    std::unique_ptr<DdeService> serve(const std::string& application, const std::string& topic,
                                      const std::vector<std::string>& items,
                                      DdeService::Handlers handlers, std::string& why) override;
    std::unique_ptr<DdeConversation> connect(const std::string& application,
                                             const std::string& topic, const std::string& item,
                                             DdeConversation::Events events,
                                             std::string& why) override;

    // Waits until what was sent has reached the bus: a reply sent just
    // before the program ends must not be lost with it.
    void settle();

  private:
    struct Bus;
    std::unique_ptr<Bus> bus_;
};

}  // namespace kolt
