// The control server under load, as a real process on loopback: 500 clients
// at once, each taking its report every second, then 10,000 clients one
// after the other that log in and quit. Bounded in count and in time; it
// prints the hub's CPU time and memory for the performance notes.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/ProfileFile.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "support/ManyClients.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using Clock = std::chrono::steady_clock;

using test::connectTo;
using test::cpuSeconds;
using test::residentKiB;

// Reads from one socket until the text has come; false after two seconds.
bool readUntil(int s, std::string& got, const std::string& text) {
    while (got.find(text) == std::string::npos) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return false;
        char buffer[512];
        const auto n = ::read(s, buffer, sizeof buffer);
        if (n <= 0) return false;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

void say(int s, const std::string& text) {
    [[maybe_unused]] const auto n = ::write(s, text.data(), text.size());
}

// One client's login; true when it is in.
bool logIn(int s) {
    std::string got;
    if (!readUntil(s, got, "Enter password:")) return false;
    say(s, "secret\r");
    return readUntil(s, got, "Enter your command: ");
}

class ServerLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        port = test::freeLoopbackPort();
        ProfileFile ini(home / "koltvcom.ini");
        ini.writeString("Prosistel", "Model", "1");
        ini.writeString("IP Server", "TCP", "1");
        ini.writeString("IP Server", "TCP Port", std::to_string(port));
        ini.writeString("IP Server", "Password_required", "1");
        ini.writeString("IP Server", "Password", "secret");
#if defined(__SANITIZE_ADDRESS__)
        // Freed memory held back to catch its reuse would look like growth.
        const char* asan = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":quarantine_size_mb=0").c_str(),
                 1);
#endif
        hub = std::make_unique<test::ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--home", home.path().string()});
        ASSERT_TRUE(hub->waitForOutput("Stop it with Ctrl+C.")) << hub->output();
    }

    test::TempDir home;
    std::uint16_t port = 0;
    std::unique_ptr<test::ChildProcess> hub;
};

TEST_F(ServerLoadTest, FiveHundredClientsAtOnceThenTenThousandOneAfterTheOther) {
    const pid_t pid = hub->pid();
    const long atStart = residentKiB(pid);

    // 500 at once: every one logs in and then gets its report each second.
    constexpr int kClients = 500;
    std::vector<int> clients;
    for (int i = 0; i < kClients; ++i) {
        const int s = connectTo(port);
        ASSERT_GE(s, 0) << "client " << i;
        ASSERT_TRUE(logIn(s)) << "client " << i;
        clients.push_back(s);
    }
    const double cpuBefore = cpuSeconds(pid);
    const auto windowStart = Clock::now();
    std::vector<int> reports(kClients, 0);
    std::vector<std::string> pending(kClients);
    const auto windowEnd = windowStart + std::chrono::seconds(5);
    while (Clock::now() < windowEnd) {
        test::readLines(clients, pending, 100, [&](std::size_t i, const std::string& line) {
            // This hub has no unit: its report says the port is closed.
            if (line.rfind("Rotor status: ", 0) == 0) ++reports[i];
        });
    }
    const double window = std::chrono::duration<double>(Clock::now() - windowStart).count();
    const double cpuShare = (cpuSeconds(pid) - cpuBefore) / window;
    const long withClients = residentKiB(pid);
    // Five seconds give four reports at the least, to every client.
    EXPECT_GE(*std::min_element(reports.begin(), reports.end()), 4);
    for (const int s : clients)
        ::close(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long afterClients = residentKiB(pid);

    // 10,000 one after the other: connect, log in, quit.
    constexpr int kCycles = 10000;
    const auto cyclesStart = Clock::now();
    const auto limit = cyclesStart + std::chrono::seconds(240);
    for (int i = 0; i < kCycles; ++i) {
        const int s = connectTo(port);
        ASSERT_GE(s, 0) << "cycle " << i;
        ASSERT_TRUE(logIn(s)) << "cycle " << i;
        say(s, "quit\r");
        std::string got;
        ASSERT_TRUE(readUntil(s, got, "Bye")) << "cycle " << i;
        ::close(s);
        ASSERT_LT(Clock::now(), limit) << "only " << i << " cycles in the time allowed";
    }
    const double cycleSeconds = std::chrono::duration<double>(Clock::now() - cyclesStart).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long afterCycles = residentKiB(pid);

    std::printf(
        "hub memory: %ld KiB at start, %ld KiB with %d clients, %ld KiB after they left, "
        "%ld KiB after %d cycles\n",
        atStart, withClients, kClients, afterClients, afterCycles, kCycles);
    std::printf("hub CPU with %d clients reported to each second: %.1f %% of one core\n", kClients,
                100 * cpuShare);
    std::printf("%d connect-login-quit cycles in %.1f s (%.0f a second)\n", kCycles, cycleSeconds,
                kCycles / cycleSeconds);
    // Every ended connection is freed: ten thousand of them leave nothing behind.
    EXPECT_LE(afterCycles, afterClients + 2048);
#if !defined(__SANITIZE_ADDRESS__)
    // And what a wave of clients took goes back to the system when it has gone.
    EXPECT_LE(afterClients, atStart + 2048);
#endif

    // The hub still serves.
    const int s = connectTo(port);
    ASSERT_GE(s, 0);
    EXPECT_TRUE(logIn(s));
    ::close(s);
}

// A burst: a thousand clients connect at once, and every one gets its banner
// soon, none is left waiting in a full queue.
TEST_F(ServerLoadTest, AThousandAtOnceEachGetTheirBanner) {
    constexpr int kClients = 1000;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_max < kClients + 100) GTEST_SKIP() << "too few descriptors here";
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    std::vector<int> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(connectTo(port, false));
    // Every client hears from the server: its banner, or that there are too many.
    std::vector<std::string> pending(kClients);
    std::vector<std::string> first(kClients);
    std::size_t heard = 0;
    const auto limit = Clock::now() + std::chrono::seconds(15);
    while (heard < clients.size() && Clock::now() < limit) {
        test::readLines(clients, pending, 100, [&](std::size_t i, const std::string& line) {
            if (!first[i].empty()) return;
            first[i] = line;
            ++heard;
        });
    }
    for (const int s : clients)
        ::close(s);
    // The default limit of 500 clients: the others are told so at once.
    std::size_t greeted = 0;
    for (const std::string& f : first)
        greeted += f.rfind("KOLTVCOM Version", 0) == 0 ? 1 : 0;
    EXPECT_EQ(heard, clients.size());
    EXPECT_EQ(greeted, 500u);
}

}  // namespace
}  // namespace kolt
