/*
 * Exercises QtNetwork on loopback: TCP listening, accepting, sending and closing, UDP datagrams,
 * failed listens, binds and connects, handlers that destroy their own sockets, running out of
 * descriptors, the interface list and name lookup. Results arrive through callbacks set with
 * setEvents, given in order. A server takes a pending connection's id and then an error; a TCP
 * socket takes connected, bytes ready, closed and error; a UDP socket takes a datagram and an
 * error. Calls that can fail return an error that is empty on success, hence ASSERT_FALSE, and
 * waitFor lets the loop run until the callbacks are heard.
 */
#include "platform/qt/QtNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/QtWait.h"

namespace kolt {
namespace {

using test::waitFor;

TEST(QtNetworkTest, AcceptsAConnectionAndCarriesDataOnLoopback) {
    QtNetwork net;
    auto server = net.createTcpServer();
    std::unique_ptr<TcpSocket> accepted;
    // Each request hands over an id that accept turns into a socket, kept here for the test.
    server->setEvents({[&](int id) { accepted = server->accept(id); }, {}});
    // Port 0 lets the system pick a free port, read back with localPort.
    ASSERT_FALSE(server->listen(0));
    EXPECT_EQ(server->state(), SocketState::Listening);
    const std::uint16_t port = server->localPort();
    ASSERT_NE(port, 0);

    auto client = net.createTcpSocket();
    bool connected = false;
    std::string clientGot;
    // The data callback gets a byte count; receiveAll drains what has arrived, which may come in
    // pieces, hence the appending.
    client->setEvents({[&] { connected = true; },
                       [&](std::size_t) { clientGot += client->receiveAll(); },
                       {},
                       {}});
    client->connectToHost("127.0.0.1", port);
    ASSERT_TRUE(waitFor([&] { return connected && accepted; }));
    EXPECT_EQ(client->state(), SocketState::Connected);
    EXPECT_EQ(accepted->state(), SocketState::Connected);
    EXPECT_EQ(accepted->remoteHost(), "127.0.0.1");

    std::string serverGot;
    bool closed = false;
    accepted->setEvents({{},
                         [&](std::size_t n) {
                             EXPECT_GT(n, 0u);
                             serverGot += accepted->receiveAll();
                         },
                         [&] { closed = true; },
                         {}});
    ASSERT_FALSE(accepted->send("KOLTVCOM Version 1.0.0\r\n"));
    ASSERT_FALSE(client->send("M090\r"));
    // The greeting is 24 bytes: 8 for KOLTVCOM, a space, 7 for Version, a space, 5 for 1.0.0 and 2
    // for the line end.
    ASSERT_TRUE(waitFor([&] { return serverGot == "M090\r" && clientGot.size() == 24; }));
    EXPECT_EQ(clientGot, "KOLTVCOM Version 1.0.0\r\n");

    // The accepted side hears the client's close, and the client then reports Closed.
    client->close();
    ASSERT_TRUE(waitFor([&] { return closed; }));
    EXPECT_EQ(client->state(), SocketState::Closed);
    // A send after close returns an error.
    EXPECT_TRUE(client->send("after close"));
}

TEST(QtNetworkTest, ListensOnOneAddressOrRefusesAnyThatIsNone) {
    QtNetwork net;
    auto server = net.createTcpServer();
    int requests = 0;
    server->setEvents({[&](int id) { requests += server->accept(id) != nullptr; }, {}});
    // Listens on one named address; a connection to it yields exactly one accepted request.
    ASSERT_FALSE(server->listen(0, "127.0.0.1"));
    auto client = net.createTcpSocket();
    client->connectToHost("127.0.0.1", server->localPort());
    ASSERT_TRUE(waitFor([&] { return requests == 1; }));
    auto other = net.createTcpServer();
    // Text that is no address is refused with a description that repeats it.
    const auto error = other->listen(0, "not an address");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, "Not an address of this machine: not an address");
}

// With no descriptor left for a waiting client, the listener neither spins
// on it nor gives up: it tries again a second later.
TEST(QtNetworkTest, OutOfDescriptorsTheListenerWaitsInsteadOfSpinning) {
#ifdef KOLT_SANITIZED
    // The dynamic type check reads each new vtable through a pipe of its
    // own, so with no descriptor left it reports sound objects as invalid.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    QtNetwork net;
    auto server = net.createTcpServer();
    int errors = 0;
    std::vector<std::unique_ptr<TcpSocket>> accepted;
    // Accepted sockets are kept so none is closed, and every listener error is counted.
    server->setEvents({[&](int id) { accepted.push_back(server->accept(id)); },
                       [&](const SocketError&) { ++errors; }});
    ASSERT_FALSE(server->listen(0, "127.0.0.1"));
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest unused descriptor, so once it is closed again every lower number is
    // known to be in use.
    const int lowestFree = ::dup(client);
    ::close(lowestFree);
    rlimit tight = saved;
    // A soft limit equal to that number forbids any new descriptor: if 7 is the first free one,
    // only 0 to 6 are allowed and all are taken.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server->localPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The raw connect completes in the kernel's backlog without the server accepting, leaving a
    // client waiting that the listener cannot take.
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // Half a second of loop time: a listener that spun would report many errors, while one that
    // retries after a second reports one, or two at most.
    waitFor([] { return false; }, 500);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_GE(errors, 1);
    EXPECT_LE(errors, 2);
    EXPECT_TRUE(accepted.empty());
    // Descriptors again: the waiting client is taken at the next try.
    EXPECT_TRUE(waitFor([&] { return accepted.size() == 1; }, 3000));
    ::close(client);
}

TEST(QtNetworkTest, ARequestNobodyAcceptsIsRefused) {
    QtNetwork net;
    auto server = net.createTcpServer();
    int requests = 0;
    // The request handler never accepts, so the pending connection is refused and the client hears
    // either closed or an error.
    server->setEvents({[&](int) { ++requests; }, {}});
    ASSERT_FALSE(server->listen(0));
    auto client = net.createTcpSocket();
    bool closed = false;
    client->setEvents({{}, {}, [&] { closed = true; }, [&](const SocketError&) { closed = true; }});
    client->connectToHost("127.0.0.1", server->localPort());
    ASSERT_TRUE(waitFor([&] { return requests == 1 && closed; }));
}

TEST(QtNetworkTest, ATakenPortFailsTheListen) {
    QtNetwork net;
    auto first = net.createTcpServer();
    ASSERT_FALSE(first->listen(0));
    auto second = net.createTcpServer();
    // Listening on a port another server holds fails and leaves the server in Error until close
    // puts it back to Closed.
    const auto error = second->listen(first->localPort());
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->description.empty());
    EXPECT_EQ(second->state(), SocketState::Error);
    second->close();
    EXPECT_EQ(second->state(), SocketState::Closed);
}

TEST(QtNetworkTest, AConnectionToAClosedPortReportsAnError) {
    QtNetwork net;
    auto probe = net.createTcpServer();
    // Listening and then closing gives a port that nothing listens on when the client connects.
    ASSERT_FALSE(probe->listen(0));
    const std::uint16_t port = probe->localPort();
    probe->close();
    auto client = net.createTcpSocket();
    std::optional<SocketError> error;
    client->setEvents({{}, {}, {}, [&](const SocketError& e) { error = e; }});
    client->connectToHost("127.0.0.1", port);
    ASSERT_TRUE(waitFor([&] { return error.has_value(); }));
    EXPECT_EQ(client->state(), SocketState::Error);
}

TEST(QtNetworkTest, CarriesDatagrams) {
    QtNetwork net;
    auto listener = net.createUdpSocket();
    std::vector<UdpSocket::Datagram> got;
    listener->setEvents({[&](const UdpSocket::Datagram& d) { got.push_back(d); }, {}});
    // The sender binds too, so its port is known and can be matched against the datagram's source.
    ASSERT_FALSE(listener->bind(0));
    EXPECT_EQ(listener->state(), SocketState::Open);
    auto sender = net.createUdpSocket();
    ASSERT_FALSE(sender->bind(0));
    ASSERT_FALSE(sender->sendTo("127.0.0.1", listener->localPort(), "<RotorInfo/>"));
    // A host name is accepted as the target and resolved.
    ASSERT_FALSE(sender->sendTo("localhost", listener->localPort(), "second"));
    ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].data, "<RotorInfo/>");
    EXPECT_EQ(got[0].host, "127.0.0.1");
    // The datagram reports the sending socket's address and bound port.
    EXPECT_EQ(got[0].port, sender->localPort());
    EXPECT_EQ(got[1].data, "second");
}

// A listener bound to one address: loopback hears this machine (its
// loopback range too); an address the machine does not have is refused;
// the machine's own interfaces are listed with their networks.
TEST(QtNetworkTest, ADatagramListenerBindsOneAddressOrRefusesAnyThatIsNone) {
    QtNetwork net;
    auto listener = net.createUdpSocket();
    std::vector<UdpSocket::Datagram> got;
    listener->setEvents({[&](const UdpSocket::Datagram& d) { got.push_back(d); }, {}});
    ASSERT_FALSE(listener->bind(0, "127.0.0.1"));
    const std::uint16_t port = listener->localPort();
    for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &a.sin_addr);
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        ASSERT_EQ(::sendto(s, "x", 1, 0, reinterpret_cast<sockaddr*>(&a), sizeof a), 1);
        ::close(s);
    }
    ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].host, "127.0.0.1");
    EXPECT_EQ(got[1].host, "127.0.0.2");

    auto elsewhere = net.createUdpSocket();
    // A refused bind leaves the socket Closed, unlike a failed TCP listen, which leaves it in
    // Error.
    const auto error = elsewhere->bind(0, "192.0.2.7");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, "Not an address of this machine: 192.0.2.7");
    EXPECT_EQ(elsewhere->state(), SocketState::Closed);

    const auto interfaces = net.interfaceAddresses();
    const auto loopback = std::find_if(interfaces.begin(), interfaces.end(),
                                       [](const auto& i) { return i.address == "127.0.0.1"; });
    ASSERT_NE(loopback, interfaces.end());
    // The loopback interface's network is listed as a /8.
    EXPECT_EQ(loopback->prefixLength, 8);
}

TEST(QtNetworkTest, HandlersMayEndTheirOwnSockets) {
    QtNetwork net;
    auto server = net.createTcpServer();
    std::unique_ptr<TcpSocket> accepted;
    int acceptedCount = 0;
    server->setEvents({[&](int id) {
                           accepted = server->accept(id);
                           ++acceptedCount;
                           // The accepted socket destroys itself from its closed callback.
                           accepted->setEvents({{}, {}, [&] { accepted.reset(); }, {}});
                       },
                       {}});
    ASSERT_FALSE(server->listen(0));
    auto client = net.createTcpSocket();
    client->setEvents({[&] { client.reset(); }, {}, {}, {}});  // ends itself when connected
    client->connectToHost("127.0.0.1", server->localPort());
    ASSERT_TRUE(waitFor([&] { return !client && acceptedCount == 1; }));
    ASSERT_TRUE(waitFor([&] { return !accepted; }));  // the peer's end ends the server side

    auto listener = net.createUdpSocket();
    int datagrams = 0;
    listener->setEvents({[&](const UdpSocket::Datagram&) {
                             ++datagrams;
                             // The listener destroys itself on the first datagram, so the second
                             // one sent is not counted.
                             listener.reset();
                         },
                         {}});
    ASSERT_FALSE(listener->bind(0));
    const std::uint16_t port = listener->localPort();
    auto sender = net.createUdpSocket();
    ASSERT_FALSE(sender->bind(0));
    ASSERT_FALSE(sender->sendTo("127.0.0.1", port, "one"));
    ASSERT_FALSE(sender->sendTo("127.0.0.1", port, "two"));
    ASSERT_TRUE(waitFor([&] { return !listener; }));
    EXPECT_EQ(datagrams, 1);
}

TEST(QtNetworkTest, ResolvesNames) {
    QtNetwork net;
    // A numeric address resolves to itself, and localhost resolves to the IPv4 loopback.
    EXPECT_EQ(net.resolveHost("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(net.resolveHost("localhost"), "127.0.0.1");
    EXPECT_FALSE(net.localHostName().empty());
}

}  // namespace
}  // namespace kolt
