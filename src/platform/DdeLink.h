#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolt {

// Conversations between programs on one desktop, by application, topic and
// item, as the Windows programs of a station hold them. On Linux they run on
// the session bus, in a mapping other programs rely on: application A and
// topic T are the bus name "net.koltvcom.dde.A" and the object path "/T",
// with the methods Request(item) -> text, Poke(item, text), Execute(command)
// and the signal Changed(item, text) of the interface below.
inline constexpr const char* kDdeInterface = "net.koltvcom.Dde1";
inline constexpr const char* kDdeBusPrefix = "net.koltvcom.dde.";
// A text longer than this is refused whole: nobody's item is that long.
inline constexpr std::size_t kDdeMaxText = 4096;

// Application and topic names the mapping can carry: letters, digits and
// "_", the first not a digit.
bool isDdeName(std::string_view name);
std::string ddeBusName(std::string_view application);
std::string ddeObjectPath(std::string_view topic);

// The server's side of one application and topic: the items clients read,
// link to and poke, and the execute requests.
class DdeService {
  public:
    struct Handlers {
        // A client poked text into an item; the item already holds it.
        std::function<void(const std::string& item, const std::string& text,
                            const std::string& sender)>
            poke;
        // A client's command: accepted when this returns, refused with the
        // reason it returns.
        std::function<std::string(const std::string& command, const std::string& sender)> execute;
        // Why an item cannot be read now (empty: it can).
        std::function<std::string(const std::string& item)> refusal;
    };

    virtual ~DdeService() = default;
    // Sets an item's text; linked clients hear of it when it changed.
    virtual void setItem(const std::string& item, const std::string& text) = 0;
    virtual std::string item(const std::string& item) const = 0;
};

// The client's side: one conversation with an item hot-linked.
class DdeConversation {
  public:
    struct Events {
        // The linked item's new text.
        std::function<void(const std::string& text)> changed;
        // The server went away.
        std::function<void()> closed;
    };

    virtual ~DdeConversation() = default;
    // Pokes text into the linked item; the reason when it failed.
    virtual std::optional<std::string> poke(const std::string& text) = 0;
    // The item's text now, or nothing when it could not be read (why).
    virtual std::optional<std::string> request(std::string* why) = 0;
};

class DdeLink {
  public:
    virtual ~DdeLink() = default;
    // Serves the topic of an application with its items; null, with the
    // reason, when the bus is not there or the name is another program's.
    virtual std::unique_ptr<DdeService> serve(const std::string& application,
                                              const std::string& topic,
                                              const std::vector<std::string>& items,
                                              DdeService::Handlers handlers, std::string& why) = 0;
    // Opens a conversation with an application's topic, hot-linked to one
    // item; null, with the reason, when nobody serves it.
    virtual std::unique_ptr<DdeConversation> connect(const std::string& application,
                                                     const std::string& topic,
                                                     const std::string& item,
                                                     DdeConversation::Events events,
                                                     std::string& why) = 0;
};

}  // namespace kolt
