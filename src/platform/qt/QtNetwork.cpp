/*
 * Provides the Network factory on Qt: TCP clients wrap QTcpSocket, UDP sockets wrap QUdpSocket,
 * and the TCP server is an EpollTcpServer. Each wrapper connects Qt's signals to its Events
 * callbacks through fireEvent and maps Qt's states and errors onto SocketState and SocketError.
 * Addresses given to callers are dotted IPv4 whenever they are IPv4 or IPv4-mapped. Binding UDP to
 * one address is done by binding to every IPv4 address and filtering received datagrams by
 * destination or sender. Names are resolved by a blocking QHostInfo lookup that prefers IPv4.
 */
#include "platform/qt/QtNetwork.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QUdpSocket>

#include "platform/Processes.h"
#include "platform/qt/EpollTcpServer.h"
#include "platform/qt/QtSupport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace kolt {
namespace {

// The first IPv4 address among a name's addresses; null when there is none.
QHostAddress firstIpv4(const QList<QHostAddress>& addresses) {
    // The list's order is kept, so the first IPv4 entry wins even when IPv6 entries come before
    // it.
    for (const QHostAddress& a : addresses) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a;
    }
    // A default QHostAddress is null, which callers test with isNull.
    return {};
}

// Dotted IPv4 where the address is one, also when it came as IPv4-mapped IPv6.
std::string plainAddress(const QHostAddress& address) {
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return (ok ? QHostAddress(v4) : address).toString().toStdString();
}

// Who else holds a UDP port, for the operator to know what to close; empty
// when that cannot be seen (another user's program).
std::string heldBy(std::uint16_t port) {
    // This process is removed from the holders so a second bind in it does not name itself; only
    // the first remaining holder is named, as in " (by logger, pid 812)".
    std::vector<RunningProgram> holders = udpPortHolders("/proc", port);
    std::erase_if(holders, [](const RunningProgram& p) { return p.pid == ::getpid(); });
    if (holders.empty()) return {};
    const RunningProgram& first = holders.front();
    return " (by " + first.baseName + ", pid " + std::to_string(first.pid) + ")";
}

SocketError errorOf(const QAbstractSocket& s) {
    // The code is the int value of Qt's SocketError.
    return {static_cast<int>(s.error()), s.errorString().toStdString()};
}

bool fromThisMachine(const QHostAddress& sender) {
    bool ok = false;
    // A mapped sender is compared in plain IPv4 form so the loopback test and the interface list
    // match it.
    const QHostAddress plain(sender.toIPv4Address(&ok));
    const QHostAddress& a = ok ? plain : sender;
    if (a.isLoopback()) return true;
    // The interface list is read on every call, that is once for each datagram on a loopback-bound
    // socket.
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::find(own.begin(), own.end(), a) != own.end();
}

// Connected sockets from the server or from connectToHost.
class QtTcpSocket : public TcpSocket {
  public:
    explicit QtTcpSocket(QTcpSocket* socket) : socket_(socket) {
        QTcpSocket* s = socket_.get();
        QObject::connect(s, &QTcpSocket::connected, [this] {
            // A successful connect clears any earlier failure so state stops reporting Error.
            failed_ = false;
            fireEvent(events_.connected);
        });
        QObject::connect(s, &QTcpSocket::readyRead, [this] {
            // Only the count is reported; the bytes stay in the socket until receiveAll reads
            // them, and a zero count raises no event.
            const auto n = static_cast<std::size_t>(socket_->bytesAvailable());
            if (n > 0) fireEvent(events_.dataArrival, n);
        });
        QObject::connect(s, &QTcpSocket::disconnected, [this] { fireEvent(events_.closed); });
        QObject::connect(s, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) {
            // The peer's close arrives as "disconnected"; it is no error.
            if (e == QAbstractSocket::RemoteHostClosedError) return;
            // failed_ makes state report Error instead of Closed once the socket is unconnected.
            failed_ = true;
            fireEvent(events_.error, errorOf(*socket_));
        });
    }
    ~QtTcpSocket() override {
        // Signals are cut before abort so its disconnected signal never reaches this
        // half-destroyed wrapper.
        QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
        socket_->abort();
    }

    void setEvents(Events events) override { events_ = std::move(events); }

    SocketState state() const override {
        switch (socket_->state()) {
            case QAbstractSocket::HostLookupState:
                return SocketState::ResolvingHost;
            case QAbstractSocket::ConnectingState:
                return SocketState::Connecting;
            case QAbstractSocket::ConnectedState:
                return SocketState::Connected;
            case QAbstractSocket::BoundState:
                return SocketState::Open;
            case QAbstractSocket::ListeningState:
                return SocketState::Listening;
            case QAbstractSocket::ClosingState:
                return SocketState::Closing;
            case QAbstractSocket::UnconnectedState:
                break;
        }
        // Unconnected means Error after an error since the last connectToHost or close, otherwise
        // Closed.
        return failed_ ? SocketState::Error : SocketState::Closed;
    }

    void connectToHost(const std::string& host, std::uint16_t port) override {
        // A new attempt starts clean: an old failure must not show as Error while it resolves or
        // connects.
        failed_ = false;
        socket_->connectToHost(QString::fromStdString(host), port);
    }
    void close() override {
        failed_ = false;
        socket_->abort();
    }
    std::optional<SocketError> send(std::string_view bytes) override {
        // When not connected nothing is written and a fixed error is returned.
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            return SocketError{static_cast<int>(QAbstractSocket::UnknownSocketError),
                               "Socket is not connected"};
        }
        if (socket_->write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) {
            return errorOf(*socket_);
        }
        // The bytes go out now rather than when the loop next runs.
        socket_->flush();
        return std::nullopt;
    }
    std::string receiveAll() override {
        const QByteArray data = socket_->readAll();
        return std::string(data.constData(), static_cast<std::size_t>(data.size()));
    }
    std::size_t pendingSendBytes() const override {
        return static_cast<std::size_t>(socket_->bytesToWrite());
    }
    std::string remoteHost() const override { return plainAddress(socket_->peerAddress()); }
    std::uint16_t remotePort() const override { return socket_->peerPort(); }

  private:
    QtOwned<QTcpSocket> socket_;
    Events events_;
    bool failed_ = false;
};

class QtUdpSocket : public UdpSocket {
  public:
    QtUdpSocket() {
        // Every datagram queued at a wake-up is read there; any Qt error goes to the error event
        // with Qt's code and text.
        QObject::connect(socket_.get(), &QUdpSocket::readyRead, [this] { readDatagrams(); });
        QObject::connect(
            socket_.get(), &QUdpSocket::errorOccurred,
            [this](QAbstractSocket::SocketError) { fireEvent(events_.error, errorOf(*socket_)); });
    }
    ~QtUdpSocket() override {
        // Signals are cut first so closing cannot call back into a wrapper being destroyed.
        QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
        socket_->close();
    }

    void setEvents(Events events) override { events_ = std::move(events); }
    SocketState state() const override {
        // Only BoundState counts as Open; every other Qt state reports Closed.
        return socket_->state() == QAbstractSocket::BoundState ? SocketState::Open
                                                               : SocketState::Closed;
    }
    using UdpSocket::bind;
    // A socket bound to one LAN address on Linux would not hear the
    // broadcasts of its network, which the loggers send, nor one bound to
    // loopback what a logger on this machine broadcasts to its LAN: it
    // listens on every address and keeps what was sent to that address or
    // its broadcasts, or for loopback what came from this machine.
    std::optional<SocketError> bind(std::uint16_t port, const std::string& address,
                                    PortSharing sharing) override {
        // Each bind starts with no filter, so an earlier bind's filter never carries over.
        accepted_.clear();
        ownMachineOnly_ = false;
        QHostAddress at(QString::fromStdString(address));
        // An empty address binds to any IPv4 address and keeps every datagram.
        if (address.empty()) at = QHostAddress::AnyIPv4;
        if (at.isNull()) return SocketError{-1, "Not an address: " + address};
        if (at.protocol() == QAbstractSocket::IPv4Protocol && at.isLoopback()) {
            ownMachineOnly_ = true;
            at = QHostAddress::AnyIPv4;
        } else if (at.protocol() == QAbstractSocket::IPv4Protocol && at != QHostAddress::AnyIPv4) {
            for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
                for (const QNetworkAddressEntry& e : i.addressEntries()) {
                    if (e.ip() != at) continue;
                    accepted_ = {at, QHostAddress(QHostAddress::Broadcast)};
                    if (!e.broadcast().isNull()) accepted_.push_back(e.broadcast());
                }
            }
            // An IPv4 address no interface carries is refused and nothing is bound.
            if (accepted_.empty())
                return SocketError{-1, "Not an address of this machine: " + address};
            at = QHostAddress::AnyIPv4;
        }
        // Shared lets several programs bind the same port; otherwise the bind is exclusive.
        const auto mode = sharing == PortSharing::Shared
                              ? QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint
                              : QUdpSocket::DontShareAddress;
        if (!socket_->bind(at, port, mode)) {
            // A failed bind resets the filter so no state from this attempt is left behind.
            accepted_.clear();
            ownMachineOnly_ = false;
            SocketError error = errorOf(*socket_);
            // Only address-in-use gets the holder appended, e.g. "... (by logger, pid 812)".
            if (socket_->error() == QAbstractSocket::AddressInUseError)
                error.description += heldBy(port);
            return error;
        }
        return std::nullopt;
    }
    void close() override { socket_->close(); }
    std::optional<SocketError> sendTo(const std::string& host, std::uint16_t port,
                                      std::string_view data) override {
        // The socket is bound to IPv4: a name must be sent to an IPv4 address of
        // it, whichever address the resolver lists first ("localhost" is ::1 too).
        QHostAddress address(QString::fromStdString(host));
        // Not a literal address: a blocking lookup whose first IPv4 result is used.
        if (address.isNull())
            address = firstIpv4(QHostInfo::fromName(QString::fromStdString(host)).addresses());
        if (address.isNull()) return SocketError{-1, "No IPv4 address for host: " + host};
        if (socket_->writeDatagram(data.data(), static_cast<qint64>(data.size()), address, port) <
            0) {
            return errorOf(*socket_);
        }
        return std::nullopt;
    }
    std::uint16_t localPort() const override { return socket_->localPort(); }

  private:
    void readDatagrams() {
        // A datagram handler may destroy this socket; the token is checked after each event so the
        // loop stops before touching members.
        const auto alive = token_.watch();
        while (socket_->hasPendingDatagrams()) {
            const QNetworkDatagram d = socket_->receiveDatagram();
            // An invalid datagram ends this round; anything still queued waits for the next
            // readyRead.
            if (!d.isValid()) break;
            if (ownMachineOnly_ && !fromThisMachine(d.senderAddress())) continue;
            // A datagram whose destination Qt could not report passes the filter.
            if (!accepted_.empty() && !d.destinationAddress().isNull() &&
                std::find(accepted_.begin(), accepted_.end(), d.destinationAddress()) ==
                    accepted_.end())
                continue;
            const QByteArray bytes = d.data();
            fireEvent(
                events_.datagram,
                Datagram{std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                         plainAddress(d.senderAddress()),
                         static_cast<std::uint16_t>(d.senderPort())});
            if (!*alive) return;
        }
    }

    QtOwned<QUdpSocket> socket_{new QUdpSocket};
    Events events_;
    AliveToken token_;
    // Bound to one address: the destinations it hears.
    std::vector<QHostAddress> accepted_;
    // Bound to loopback: it hears this machine alone.
    bool ownMachineOnly_ = false;
};

}  // namespace

std::unique_ptr<TcpServer> QtNetwork::createTcpServer() {
    // The TCP server is EpollTcpServer rather than a Qt server.
    return std::make_unique<EpollTcpServer>();
}

std::unique_ptr<TcpSocket> QtNetwork::createTcpSocket() {
    // The wrapper holds the new socket in its QtOwned member.
    return std::make_unique<QtTcpSocket>(new QTcpSocket());
}

std::unique_ptr<UdpSocket> QtNetwork::createUdpSocket() {
    return std::make_unique<QtUdpSocket>();
}

std::string QtNetwork::localHostName() const {
    return QHostInfo::localHostName().toStdString();
}

std::size_t QtNetwork::descriptorLimit() const {
    rlimit limit{};
    // A failed query or no limit gives 1 << 20, that is 1048576 descriptors.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
    return static_cast<std::size_t>(limit.rlim_cur);
}

std::vector<InterfaceAddress> QtNetwork::interfaceAddresses() const {
    std::vector<InterfaceAddress> out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        // Interfaces that are down are skipped; each address of an up interface, IPv4 or IPv6, is
        // listed with its prefix length.
        if (!(i.flags() & QNetworkInterface::IsUp)) continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            out.push_back({e.ip().toString().toStdString(), e.prefixLength()});
    }
    return out;
}

std::optional<std::string> QtNetwork::resolveHost(const std::string& name) {
    const QHostAddress literal(QString::fromStdString(name));
    // A literal address is returned as Qt writes it, with no lookup.
    if (!literal.isNull()) return literal.toString().toStdString();
    const QHostInfo info = QHostInfo::fromName(QString::fromStdString(name));
    // IPv4 is preferred; failing that, the first address of any family; with none, nullopt.
    if (const QHostAddress v4 = firstIpv4(info.addresses()); !v4.isNull())
        return v4.toString().toStdString();
    if (!info.addresses().isEmpty()) return info.addresses().front().toString().toStdString();
    return std::nullopt;
}

}  // namespace kolt
