/*
 * Carries conversations in the mapping of DdeLink.h over a D-Bus bus. A ServiceObject exports one
 * topic's fixed set of items at an object path under a bus name, answers Request, Poke and Execute
 * calls by hand and emits Changed when an item's text changes. A QtDdeConversation calls those
 * methods for one item and turns Changed signals and the server's disappearance into its events.
 * QtDdeLink opens the bus on first use through its Bus state, then serve registers the object
 * before claiming the name, and connect checks that the name is served before subscribing to
 * Changed.
 */
#include "platform/qt/QtDdeLink.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace kolt {

namespace {

// A conversation waits no longer than this for a program that hangs.
constexpr int kCallTimeoutMs = 1000;

// Error names for failed calls: UnknownItem for an item outside the topic's set, Refused for a
// refusal handler's reason or text over kDdeMaxText.
const char* const kErrorUnknownItem = "net.koltvcom.Dde1.Error.UnknownItem";
const char* const kErrorRefused = "net.koltvcom.Dde1.Error.Refused";

// Converts through UTF-8, as QString::fromStdString and toStdString do.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string s(const QString& text) {
    return text.toStdString();
}

// Who called, for the operator: the bus's name of the connection and, when
// the bus knows it, the program and its process.
std::string describeSender(const QDBusMessage& message, const QDBusConnection& bus) {
    std::string who = s(message.service());
    QDBusConnectionInterface* names = bus.interface();
    if (!names) return who;
    // Asks the bus daemon for the sender's process; if it cannot tell, the caller is named only by
    // its connection name.
    const QDBusReply<uint> pid = names->servicePid(message.service());
    if (!pid.isValid()) return who;
    // An unreadable comm file leaves program empty, so the result reads like ":1.42 (pid 1234)"
    // instead of ":1.42 (editor, pid 1234)".
    std::ifstream comm("/proc/" + std::to_string(pid.value()) + "/comm");
    std::string program;
    std::getline(comm, program);
    who += " (";
    if (!program.empty()) who += program + ", ";
    who += "pid " + std::to_string(pid.value()) + ")";
    return who;
}

// One served topic: QDBusVirtualObject lets it answer every message at its path itself, and it is
// the DdeService that serve hands out.
class ServiceObject : public QDBusVirtualObject, public DdeService {
  public:
    ServiceObject(QDBusConnection bus, QString name, QString path,
                  const std::vector<std::string>& items, Handlers handlers)
        : bus_(std::move(bus)), name_(std::move(name)), path_(std::move(path)),
          handlers_(std::move(handlers)) {
        // Every item starts empty, and these names are the only ones: other names fail in Request
        // and Poke and are ignored by setItem.
        for (const std::string& item : items) items_[item] = "";
    }
    // Releases the bus name and the object path, so that a later serve of the same application and
    // topic can take them again.
    ~ServiceObject() override {
        if (QDBusConnectionInterface* names = bus_.interface()) names->unregisterService(name_);
        bus_.unregisterObject(path_);
    }
    ServiceObject(const ServiceObject&) = delete;
    ServiceObject& operator=(const ServiceObject&) = delete;

    // Changed goes out only on a real change: setting "5" twice signals once, and an unknown item
    // never signals.
    void setItem(const std::string& item, const std::string& text) override {
        auto i = items_.find(item);
        if (i == items_.end() || i->second == text) return;
        i->second = text;
        announce(item, text);
    }
    std::string item(const std::string& item) const override {
        auto i = items_.find(item);
        return i == items_.end() ? std::string() : i->second;
    }

    // The same description for any path under the object, listing the three methods and the
    // Changed signal.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"net.koltvcom.Dde1\">"
            "<method name=\"Request\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"text\" type=\"s\" direction=\"out\"/></method>"
            "<method name=\"Poke\"><arg name=\"item\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"text\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"Execute\"><arg name=\"command\" type=\"s\" direction=\"in\"/></method>"
            "<signal name=\"Changed\"><arg name=\"item\" type=\"s\"/>"
            "<arg name=\"text\" type=\"s\"/></signal>"
            "</interface>");
    }

    // A message naming no interface is taken as ours; one naming another interface returns false
    // and so counts as not handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (!message.interface().isEmpty() && message.interface() != QLatin1String(kDdeInterface))
            return false;
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        // The n-th argument as text only when it is a string: a Request whose argument is an
        // integer gets nullopt and falls through to the final return false.
        auto text = [&args](int n) {
            return n < args.size() && args[n].metaType().id() == QMetaType::QString
                       ? std::optional(s(args[n].toString()))
                       : std::nullopt;
        };
        // An error reply is still an answer, so the message counts as handled.
        auto fail = [&](const char* name, const std::string& why) {
            bus.send(message.createErrorReply(QLatin1String(name), q(why)));
            return true;
        };
        if (member == QLatin1String("Request") && args.size() == 1 && text(0)) {
            const auto i = items_.find(*text(0));
            if (i == items_.end()) return fail(kErrorUnknownItem, "no item " + *text(0));
            // The refusal handler sees each Request; a non-empty reason is sent back as a Refused
            // error instead of the text.
            if (handlers_.refusal) {
                const std::string why = handlers_.refusal(i->first);
                if (!why.empty()) return fail(kErrorRefused, why);
            }
            bus.send(message.createReply(q(i->second)));
            return true;
        }
        if (member == QLatin1String("Poke") && args.size() == 2 && text(0) && text(1)) {
            const std::string item = *text(0);
            const std::string value = *text(1);
            auto i = items_.find(item);
            if (i == items_.end()) return fail(kErrorUnknownItem, "no item " + item);
            // Checked before anything changes, so a refused text leaves the item and its Changed
            // signal untouched.
            if (value.size() > kDdeMaxText) return fail(kErrorRefused, "the text is too long");
            // The sender is described first, then the caller gets its reply before the Changed
            // signal goes out and before the poke handler runs.
            const std::string sender = describeSender(message, bus);
            bus.send(message.createReply());
            setItem(item, value);
            if (handlers_.poke) handlers_.poke(item, value, sender);
            return true;
        }
        // Without an execute handler every command is accepted; with one, a non-empty returned
        // reason refuses it.
        if (member == QLatin1String("Execute") && args.size() == 1 && text(0)) {
            const std::string command = *text(0);
            if (command.size() > kDdeMaxText) return fail(kErrorRefused, "the text is too long");
            const std::string why =
                handlers_.execute ? handlers_.execute(command, describeSender(message, bus)) : "";
            if (!why.empty()) return fail(kErrorRefused, why);
            bus.send(message.createReply());
            return true;
        }
        // Any other member, or a known one with the wrong number or kind of arguments, stays
        // unhandled.
        return false;
    }

  private:
    // Sends the signal on the service's own connection, from its object path, to whoever
    // subscribed to Changed there.
    void announce(const std::string& item, const std::string& text) {
        QDBusMessage changed =
            QDBusMessage::createSignal(path_, QLatin1String(kDdeInterface), QStringLiteral("Changed"));
        changed << q(item) << q(text);
        bus_.send(changed);
    }

    QDBusConnection bus_;
    QString name_;
    QString path_;
    Handlers handlers_;
    std::map<std::string, std::string> items_;
};

}  // namespace

// The client's side: a QObject, so that the bus can deliver the linked
// item's signal to a slot.
class QtDdeConversation : public QObject, public DdeConversation {
    Q_OBJECT

  public:
    // The watcher reports only when the server's name leaves the bus; the closed event is queued
    // to the loop, so its handler may delete this conversation safely.
    QtDdeConversation(QDBusConnection bus, QString name, QString path, QString item,
                      Events events)
        : bus_(std::move(bus)), name_(std::move(name)), path_(std::move(path)),
          item_(std::move(item)), events_(std::move(events)),
          watcher_(name_, bus_, QDBusServiceWatcher::WatchForUnregistration) {
        // Told on the loop, so that the handler may drop this conversation.
        QObject::connect(
            &watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] {
                if (events_.closed) events_.closed();
            },
            Qt::QueuedConnection);
    }
    // Undoes the subscription made by link, so no Changed signal reaches a deleted object.
    ~QtDdeConversation() override {
        bus_.disconnect(name_, path_, QLatin1String(kDdeInterface), QStringLiteral("Changed"), this,
                        SLOT(changed(QString, QString)));
    }
    QtDdeConversation(const QtDdeConversation&) = delete;
    QtDdeConversation& operator=(const QtDdeConversation&) = delete;

    // Subscribes to Changed from that name and path; false means the bus refused the match.
    // connect calls it once, right after construction.
    bool link() {
        return bus_.connect(name_, path_, QLatin1String(kDdeInterface), QStringLiteral("Changed"),
                            this, SLOT(changed(QString, QString)));
    }

    // Returns the error text on failure and nothing on success; a server that does not answer
    // within kCallTimeoutMs also yields an error text.
    std::optional<std::string> poke(const std::string& text) override {
        QDBusMessage call = QDBusMessage::createMethodCall(name_, path_, QLatin1String(kDdeInterface),
                                                           QStringLiteral("Poke"));
        call << item_ << q(text);
        const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage) return s(reply.errorMessage());
        return std::nullopt;
    }

    // Anything but a reply with exactly one argument counts as failure, and its error text goes to
    // why when why is given.
    std::optional<std::string> request(std::string* why) override {
        QDBusMessage call = QDBusMessage::createMethodCall(name_, path_, QLatin1String(kDdeInterface),
                                                           QStringLiteral("Request"));
        call << item_;
        const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
            if (why) *why = s(reply.errorMessage());
            return std::nullopt;
        }
        return s(reply.arguments().front().toString());
    }

  private slots:
    // Signals for the topic's other items, and texts longer than kDdeMaxText, are dropped.
    void changed(const QString& item, const QString& text) {
        if (item != item_ || static_cast<std::size_t>(text.size()) > kDdeMaxText) return;
        if (events_.changed) events_.changed(s(text));
    }

  private:
    QDBusConnection bus_;
    QString name_;
    QString path_;
    QString item_;
    Events events_;
    QDBusServiceWatcher watcher_;
};

namespace {

// A bus is named by a non-empty DBUS_SESSION_BUS_ADDRESS or by a "bus" entry in the runtime
// directory; an error while checking that entry counts as absent.
bool sessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

}  // namespace

// The connection state shared by serve, connect and settle; opened holds the last connection that
// worked, which settle uses.
struct QtDdeLink::Bus {
    std::string address;
    QString connectionName;
    bool connected = false;
    // A session bus that could not be had is not looked for again: the
    // search may start a program each time, and the address does not change.
    std::optional<std::string> failed;
    std::optional<QDBusConnection> opened;

    // The bus, or why there is none.
    std::optional<QDBusConnection> open(std::string& why) {
        // Only a session bus failure is remembered; a failed connection to a given address is
        // looked up again on each call.
        if (failed) {
            why = *failed;
            return std::nullopt;
        }
        if (address.empty()) {
            // Where neither names a bus the library would start one for the
            // X display, which outlives the hub: a hub without a session has none.
            if (!sessionBusNamed()) {
                why = "the session bus is unavailable: DBUS_SESSION_BUS_ADDRESS is not set and "
                      "there is no $XDG_RUNTIME_DIR/bus";
                failed = why;
                return std::nullopt;
            }
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (bus.isConnected()) {
                opened = bus;
                return bus;
            }
            const QString error = bus.lastError().message();
            why = "the session bus is unavailable" +
                  (error.isEmpty() ? std::string() : ": " + s(error));
            failed = why;
            return std::nullopt;
        }
        // connectToBus runs once for this connection name; later calls look the connection up by
        // name, so one that failed stays failed and reports its error again.
        if (!connected) {
            QDBusConnection::connectToBus(q(address), connectionName);
            connected = true;
        }
        QDBusConnection bus(connectionName);
        if (bus.isConnected()) {
            opened = bus;
            return bus;
        }
        why = "the bus " + address + " is unavailable: " + s(bus.lastError().message());
        return std::nullopt;
    }
};

QtDdeLink::QtDdeLink() : bus_(std::make_unique<Bus>()) {}

// Each link with an address gets its own connection name (kolt-dde-1, kolt-dde-2, ...), so two
// such links never share one connection.
QtDdeLink::QtDdeLink(std::string busAddress) : bus_(std::make_unique<Bus>()) {
    static std::atomic<int> count{0};
    bus_->address = std::move(busAddress);
    bus_->connectionName = QStringLiteral("kolt-dde-%1").arg(++count);
}

// Does nothing before a bus was opened; otherwise one blocking round trip to the bus daemon.
void QtDdeLink::settle() {
    if (!bus_->opened) return;
    // Messages leave in order: once the bus answers this, it has the ones before.
    if (QDBusConnectionInterface* names = bus_->opened->interface())
        names->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}

// Only the named connection this link made is closed; the shared session bus is left open.
QtDdeLink::~QtDdeLink() {
    if (bus_->connected) QDBusConnection::disconnectFromBus(bus_->connectionName);
}

// Registers the object before claiming the name, so once the name is visible the path already
// answers. On any failure the service is destroyed and its destructor releases the path.
std::unique_ptr<DdeService> QtDdeLink::serve(const std::string& application,
                                             const std::string& topic,
                                             const std::vector<std::string>& items,
                                             DdeService::Handlers handlers, std::string& why) {
    if (!isDdeName(application) || !isDdeName(topic)) {
        why = "no name on the bus can carry " + application + " " + topic;
        return nullptr;
    }
    const std::optional<QDBusConnection> bus = bus_->open(why);
    if (!bus) return nullptr;
    // Bus name and object path come from the DdeLink.h mapping of application and topic.
    const QString name = q(ddeBusName(application));
    const QString path = q(ddeObjectPath(topic));
    auto service =
        std::make_unique<ServiceObject>(*bus, name, path, items, std::move(handlers));
    QDBusConnection owner = *bus;
    if (!owner.registerVirtualObject(path, service.get())) {
        why = "the path " + ddeObjectPath(topic) + " is taken on this connection";
        return nullptr;
    }
    QDBusConnectionInterface* names = owner.interface();
    // DontQueueService with DontAllowReplacement makes a name already owned fail at once, instead
    // of waiting for it or taking it over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        names ? names->registerService(name, QDBusConnectionInterface::DontQueueService,
                                       QDBusConnectionInterface::DontAllowReplacement)
              : QDBusReply<QDBusConnectionInterface::RegisterServiceReply>();
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        why = "the name " + s(name) + " is another program's";
        if (!reply.isValid() && reply.error().isValid()) why += ": " + s(reply.error().message());
        return nullptr;
    }
    return service;
}

// Only the server's name is checked here; whether it serves this topic shows first when a call to
// its path is answered.
std::unique_ptr<DdeConversation> QtDdeLink::connect(const std::string& application,
                                                    const std::string& topic,
                                                    const std::string& item,
                                                    DdeConversation::Events events,
                                                    std::string& why) {
    if (!isDdeName(application) || !isDdeName(topic)) {
        why = "no name on the bus can carry " + application + " " + topic;
        return nullptr;
    }
    const std::optional<QDBusConnection> bus = bus_->open(why);
    if (!bus) return nullptr;
    const QString name = q(ddeBusName(application));
    QDBusConnectionInterface* names = bus->interface();
    const QDBusReply<bool> there = names ? names->isServiceRegistered(name) : QDBusReply<bool>();
    if (!there.isValid() || !there.value()) {
        why = "nobody serves " + s(name);
        return nullptr;
    }
    auto conversation = std::make_unique<QtDdeConversation>(*bus, name, q(ddeObjectPath(topic)),
                                                            q(item), std::move(events));
    if (!conversation->link()) {
        why = "no link on " + s(name) + ": " + s(bus->lastError().message());
        return nullptr;
    }
    return conversation;
}

}  // namespace kolt

#include "QtDdeLink.moc"
