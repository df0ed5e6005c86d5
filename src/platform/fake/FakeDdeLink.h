#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/DdeLink.h"

namespace kolt {

// The bus in memory: services and conversations of one test meet here, a
// poke and a change arrive at once. Without `available` nothing is served
// or reached, as on a machine with no session bus.
class FakeDdeLink : public DdeLink {
  public:
    FakeDdeLink();
    ~FakeDdeLink() override;
    FakeDdeLink(const FakeDdeLink&) = delete;
    FakeDdeLink& operator=(const FakeDdeLink&) = delete;

    std::unique_ptr<DdeService> serve(const std::string& application, const std::string& topic,
                                      const std::vector<std::string>& items,
                                      DdeService::Handlers handlers, std::string& why) override;
    std::unique_ptr<DdeConversation> connect(const std::string& application,
                                             const std::string& topic, const std::string& item,
                                             DdeConversation::Events events,
                                             std::string& why) override;

    // What a client without a conversation asks of a served topic: the
    // error's text, or nothing when it was done.
    std::optional<std::string> poke(const std::string& application, const std::string& topic,
                                    const std::string& item, const std::string& text,
                                    const std::string& sender = ":1.99");
    std::optional<std::string> execute(const std::string& application, const std::string& topic,
                                       const std::string& command,
                                       const std::string& sender = ":1.99");
    // The item's text, or the error's.
    std::pair<bool, std::string> request(const std::string& application, const std::string& topic,
                                         const std::string& item);
    bool served(const std::string& application, const std::string& topic) const;

    bool available = true;
    // How many conversations were opened, refused ones included.
    int connectAttempts = 0;

    struct Bus;

  private:
    std::shared_ptr<Bus> bus_;
};

}  // namespace kolt
