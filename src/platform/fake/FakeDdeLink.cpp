/*
 * Simulates the DDE session bus in memory for tests. A Bus, shared by the link and by every
 * Service and Conversation it hands out, records the served topics under an "application|topic"
 * key with their items and handlers. It also records the open conversations by the address of
 * their event handlers. A poke stores the text and, only when the text changed, calls changed on
 * each conversation linked to that key and item, then calls the service's poke handler. Destroying
 * a Service removes its topic and calls closed on its conversations. Destroying a Conversation
 * unlinks it.
 */
#include "platform/fake/FakeDdeLink.h"

#include <algorithm>

namespace kolt {

namespace {

std::string keyOf(const std::string& application, const std::string& topic) {
    // For example, ("app", "topic") gives "app|topic".
    return application + "|" + topic;
}

}  // namespace

struct FakeDdeLink::Bus {
    struct Served {
        std::map<std::string, std::string> items;
        DdeService::Handlers handlers;
    };
    struct Linked {
        std::string key;
        std::string item;
        // Points at the Conversation's own events_ member, and the Conversation's destructor
        // removes the entry.
        DdeConversation::Events* events;
    };
    std::map<std::string, Served> served;
    std::vector<Linked> linked;

    void changed(const std::string& key, const std::string& item, const std::string& text) {
        // A handler may open or drop conversations: walk a copy.
        const std::vector<Linked> now = linked;
        for (const Linked& l : now) {
            const bool still = std::any_of(linked.begin(), linked.end(), [&](const Linked& x) {
                return x.events == l.events;
            });
            if (still && l.key == key && l.item == item && l.events->changed)
                l.events->changed(text);
        }
    }

    std::optional<std::string> poke(const std::string& key, const std::string& item,
                                     const std::string& text, const std::string& sender) {
        auto s = served.find(key);
        if (s == served.end()) return "nobody serves the topic";
        auto i = s->second.items.find(item);
        if (i == s->second.items.end()) return "no item " + item;
        // The checks run in order: topic, item, length. A failed check leaves the item unchanged.
        if (text.size() > kDdeMaxText) return "text too long";
        const bool differs = i->second != text;
        i->second = text;
        if (differs) changed(key, item, text);
        // The handler is copied so the call does not depend on the map entry staying in place, and
        // it runs even when the text was unchanged.
        const auto handler = s->second.handlers.poke;
        if (handler) handler(item, text, sender);
        return std::nullopt;
    }
};

namespace {

class Service : public DdeService {
  public:
    Service(std::shared_ptr<FakeDdeLink::Bus> bus, std::string key)
        : bus_(std::move(bus)), key_(std::move(key)) {}
    ~Service() override {
        // The topic is removed before closed runs, so a closed handler that asks again finds
        // nothing served.
        bus_->served.erase(key_);
        // A copy is walked because a closed handler may destroy its conversation.
        const auto linked = bus_->linked;
        for (const auto& l : linked) {
            if (l.key == key_ && l.events->closed) l.events->closed();
        }
    }
    void setItem(const std::string& item, const std::string& text) override {
        auto& items = bus_->served[key_].items;
        auto i = items.find(item);
        // An item that was not declared in serve is ignored, and so is unchanged text, so no
        // change event fires.
        if (i == items.end() || i->second == text) return;
        i->second = text;
        bus_->changed(key_, item, text);
    }
    std::string item(const std::string& item) const override {
        const auto& items = bus_->served[key_].items;
        auto i = items.find(item);
        // An unknown item reads as an empty string.
        return i == items.end() ? std::string() : i->second;
    }

  private:
    std::shared_ptr<FakeDdeLink::Bus> bus_;
    std::string key_;
};

class Conversation : public DdeConversation {
  public:
    Conversation(std::shared_ptr<FakeDdeLink::Bus> bus, std::string key, std::string item,
                 Events events)
        : bus_(std::move(bus)), key_(std::move(key)), item_(std::move(item)),
          events_(std::move(events)) {
        bus_->linked.push_back({key_, item_, &events_});
    }
    ~Conversation() override {
        auto& l = bus_->linked;
        l.erase(std::remove_if(l.begin(), l.end(),
                               [this](const FakeDdeLink::Bus::Linked& x) {
                                   return x.events == &events_;
                               }),
                l.end());
    }
    std::optional<std::string> poke(const std::string& text) override {
        // Every poke through a conversation carries this one fixed sender.
        return bus_->poke(key_, item_, text, ":1.7");
    }
    std::optional<std::string> request(std::string* why) override {
        auto s = bus_->served.find(key_);
        if (s == bus_->served.end()) {
            // The reason is written only when the caller passed a pointer for it.
            if (why) *why = "nobody serves the topic";
            return std::nullopt;
        }
        auto i = s->second.items.find(item_);
        if (i == s->second.items.end()) {
            if (why) *why = "no item " + item_;
            return std::nullopt;
        }
        return i->second;
    }

  private:
    std::shared_ptr<FakeDdeLink::Bus> bus_;
    std::string key_;
    std::string item_;
    Events events_;
};

}  // namespace

FakeDdeLink::FakeDdeLink() : bus_(std::make_shared<Bus>()) {}
FakeDdeLink::~FakeDdeLink() = default;

std::unique_ptr<DdeService> FakeDdeLink::serve(const std::string& application,
                                               const std::string& topic,
                                               const std::vector<std::string>& items,
                                               DdeService::Handlers handlers, std::string& why) {
    // Only the items listed here exist, and each starts with empty text.
    if (!available) {
        why = "no session bus";
        return nullptr;
    }
    const std::string key = keyOf(application, topic);
    // A second serve of the same application and topic fails while the first Service lives.
    if (bus_->served.count(key)) {
        why = "the name " + ddeBusName(application) + " is another program's";
        return nullptr;
    }
    Bus::Served s;
    for (const std::string& item : items) s.items[item] = "";
    s.handlers = std::move(handlers);
    bus_->served[key] = std::move(s);
    return std::make_unique<Service>(bus_, key);
}

std::unique_ptr<DdeConversation> FakeDdeLink::connect(const std::string& application,
                                                      const std::string& topic,
                                                      const std::string& item,
                                                      DdeConversation::Events events,
                                                      std::string& why) {
    // Counted before any check, so refused attempts are included.
    ++connectAttempts;
    if (!available) {
        why = "no session bus";
        return nullptr;
    }
    const std::string key = keyOf(application, topic);
    if (!bus_->served.count(key)) {
        why = "nobody serves " + ddeBusName(application);
        return nullptr;
    }
    // The item is not checked here. A conversation on an undeclared item connects, but it never
    // gets a change event.
    return std::make_unique<Conversation>(bus_, key, item, std::move(events));
}

std::optional<std::string> FakeDdeLink::poke(const std::string& application,
                                             const std::string& topic, const std::string& item,
                                             const std::string& text, const std::string& sender) {
    return bus_->poke(keyOf(application, topic), item, text, sender);
}

std::optional<std::string> FakeDdeLink::execute(const std::string& application,
                                                const std::string& topic,
                                                const std::string& command,
                                                const std::string& sender) {
    auto s = bus_->served.find(keyOf(application, topic));
    if (s == bus_->served.end()) return "nobody serves the topic";
    const auto handler = s->second.handlers.execute;
    // Without an execute handler, every command counts as done. A handler refuses a command by
    // returning non-empty text.
    if (!handler) return std::nullopt;
    const std::string refused = handler(command, sender);
    if (!refused.empty()) return refused;
    return std::nullopt;
}

std::pair<bool, std::string> FakeDdeLink::request(const std::string& application,
                                                  const std::string& topic,
                                                  const std::string& item) {
    auto s = bus_->served.find(keyOf(application, topic));
    if (s == bus_->served.end()) return {false, "nobody serves the topic"};
    auto i = s->second.items.find(item);
    if (i == s->second.items.end()) return {false, "no item " + item};
    // The refusal handler is asked only after the item is known to exist.
    if (s->second.handlers.refusal) {
        const std::string refused = s->second.handlers.refusal(item);
        if (!refused.empty()) return {false, refused};
    }
    return {true, i->second};
}

bool FakeDdeLink::served(const std::string& application, const std::string& topic) const {
    return bus_->served.count(keyOf(application, topic)) != 0;
}

}  // namespace kolt
