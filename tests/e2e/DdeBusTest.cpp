// The hub's links with other programs on a session bus of the test's own:
// the example tracker drives it through the Nova client, gdbus pokes and
// reads its items, "Quit:" ends it, the README's commands work as written,
// and with no bus at all it runs with every other door.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/ProfileFile.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "support/ManyClients.h"
#include "support/ReadFrom.h"
#include "support/SessionBus.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;

// Fixed interpreter and client paths; the tests that use them check or depend on them at these
// places.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kGdbus = "/usr/bin/gdbus";

// An environment variable set for the children started meanwhile.
class EnvironmentVariable {
  public:
    // Remembers the previous value, if any, before changing it; a null value removes the variable
    // instead.
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Puts back the remembered value, or removes the variable if there was none before.
    ~EnvironmentVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Copies are deleted so the restore runs exactly once.
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  private:
    // Points at the caller's text, which must outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

std::filesystem::path examples() {
    return KOLT_EXAMPLES;
}

// What a shell command printed, and its exit status.
std::pair<int, std::string> run(const std::string& command) {
    ChildProcess shell("/bin/sh", {"-c", command});
    const auto status = shell.waitForExit(15000);
    return {status.value_or(-1), shell.output()};
}

class DdeBusTest : public ::testing::Test {
  protected:
    // Skips when there is no dbus-run-session. The test's bus address is exported before the
    // simulator and hub start, so every child started afterwards uses this bus, and the destructor
    // restores the old value.
    void SetUp() override {
        if (!test::SessionBus::available())
            GTEST_SKIP() << "dbus-run-session is missing: scripts/setup installs it (dbus)";
        bus = std::make_unique<test::SessionBus>();
        ASSERT_TRUE(bus->running()) << bus->output();
        address = std::make_unique<EnvironmentVariable>("DBUS_SESSION_BUS_ADDRESS",
                                                        bus->address().c_str());
        startSimulator();
    }

    // The simulated KOLT-USB unit on COM 1 in the home's port folder, turning at speed 90.
    void startSimulator() {
        sim = std::make_unique<ChildProcess>(
            KOLTSIM_PATH,
            std::vector<std::string>{"--unit", "kolt-usb", "--com", "1", "--port-dir",
                                     (home / "ports").string(), "--speed", "90"});
        ASSERT_TRUE(sim->waitForOutput("linked as")) << sim->output();
    }

    // The headless hub on the simulated unit.
    void startHub(bool nova, std::uint16_t rotctlPort = 0) {
        ProfileFile ini(home / "koltvcom.ini");
        ini.writeString("Prosistel", "Model", "6");
        ini.writeString("KOLTWIN", "Auto Run", "1");
        ini.writeString("AZIMUTH", "COM", "1");
        ini.writeString("AZIMUTH", "REFRESH", "1");
        ini.writeString("DDE Client", "NOVA", nova ? "1" : "0");
        ini.writeString("KOLTWIN", "TRACE", "1");
        if (rotctlPort != 0) {
            ini.writeString("Rotctld", "Enabled", "1");
            ini.writeString("Rotctld", "Port", std::to_string(rotctlPort));
        }
        hub = std::make_unique<ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--home", home.path().string()});
        ASSERT_TRUE(hub->waitForOutput("Stop it with Ctrl+C.")) << hub->output();
        ASSERT_TRUE(hubShows("0")) << hub->output();
    }

    bool hubShows(const std::string& azimuth) {
        return hub->waitForOutput("Antenna: azimuth " + azimuth, 15000);
    }

    // Calls a method on the hub's /ZEB object through gdbus. The argument text is appended
    // unquoted, so the shell splits "AZIMUTH GA:200" into two arguments: the item and the data.
    std::pair<int, std::string> gdbus(const std::string& method, const std::string& args) {
        return run(std::string(kGdbus) +
                   " call --session --dest net.koltvcom.dde.KOLTVCOM --object-path /ZEB"
                   " --method net.koltvcom.Dde1." +
                   method + " " + args);
    }

    test::TempDir home;
    std::unique_ptr<test::SessionBus> bus;
    std::unique_ptr<EnvironmentVariable> address;
    std::unique_ptr<ChildProcess> sim;
    std::unique_ptr<ChildProcess> hub;
};

TEST_F(DdeBusTest, TheHubFollowsTheExampleTracker) {
    ASSERT_EQ(::access(kPython, X_OK), 0) << "python3 is missing";
    // The example tracker must register its own bus name before the hub starts, so the hub's first
    // tick finds it.
    ChildProcess tracker(kPython, {(examples() / "dde-tracker.py").string()});
    ASSERT_TRUE(tracker.waitForOutput("ready: serving net.koltvcom.dde.NFW32"))
        << tracker.output() << "\n(Debian: python3-gi)";
    startHub(true);
    // The first tick, two seconds after the start, links and tunes the tracker.
    ASSERT_TRUE(tracker.waitForOutput("poked: TUNE ON", 10000)) << tracker.output();
    // Each line typed gives the tracker a satellite, azimuth and elevation; the hub must turn to
    // the azimuth.
    tracker.type("AO-7 120.4 10.0");
    EXPECT_TRUE(hubShows("120")) << hub->output();
    tracker.type("AO-7 200.0 10.0");
    EXPECT_TRUE(hubShows("200")) << hub->output();
}

TEST_F(DdeBusTest, AClientPokesTheHubReadsItsAnswerAndEndsIt) {
    startHub(false);
    auto [status, out] = gdbus("Poke", "AZIMUTH GA:200");
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(hubShows("200")) << hub->output();

    // "RA:" asks for the azimuth; the answer is then read from the AZIMUTH item as a one-string
    // tuple.
    std::tie(status, out) = gdbus("Poke", "AZIMUTH RA:");
    ASSERT_EQ(status, 0) << out;
    std::tie(status, out) = gdbus("Request", "AZIMUTH");
    EXPECT_EQ(out, "('RA:200',)\n");
    // The unit's last report was the azimuth it stopped at.
    std::tie(status, out) = gdbus("Request", "PST");
    EXPECT_EQ(out, "('RA:200',)\n");
    // Who did it, in the trace.
    std::string trace;
    // The trace may span several files, so all of them are joined before the search.
    for (const auto& file : std::filesystem::directory_iterator(home / "trace")) {
        std::ifstream in(file.path());
        trace += std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The poker is named by its bus unique name, which starts with ":1.", and then by program and
    // pid.
    const auto told = trace.find("DDE: AZIMUTH GA:200 from :1.");
    ASSERT_NE(told, std::string::npos) << trace;
    EXPECT_NE(trace.find("(gdbus, pid ", told), std::string::npos) << trace;

    // "Quit:" must end the hub with status 0 within 5 s.
    std::tie(status, out) = gdbus("Poke", "AZIMUTH Quit:");
    EXPECT_EQ(hub->waitForExit(5000), 0) << hub->output();
}

// The README's commands, each run as the README writes it.
TEST_F(DdeBusTest, TheReadmeCommandsWorkAsWritten) {
    startHub(false);
    std::ifstream readme(examples().parent_path() / "README.md");
    std::string line;
    bool inSection = false;
    bool inBlock = false;
    std::vector<std::string> commands;
    while (std::getline(readme, line)) {
        // rfind at 0 tests a prefix: a "## " heading opens the section if it mentions the session
        // bus and closes it otherwise, and each ``` line opens or closes a code block.
        if (line.rfind("## ", 0) == 0) inSection = line.find("session bus") != std::string::npos;
        if (!inSection) continue;
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock;
            continue;
        }
        // Only gdbus and busctl lines inside code blocks of that section are run, at least four of
        // them, in README order.
        if (inBlock && (line.rfind("gdbus ", 0) == 0 || line.rfind("busctl ", 0) == 0))
            commands.push_back(line);
    }
    ASSERT_GE(commands.size(), 4u);
    for (const std::string& command : commands) {
        const auto [status, out] = run(command);
        EXPECT_EQ(status, 0) << command << "\n" << out;
        // A command that sends GA: moves the antenna to 200 before the next command runs.
        if (command.find("GA:") != std::string::npos) {
            ASSERT_TRUE(hubShows("200")) << command << "\n" << hub->output();
        }
    }
    EXPECT_EQ(hub->waitForExit(5000), 0) << "the last command ends the hub\n" << hub->output();
}

TEST_F(DdeBusTest, WithNoSessionBusTheHubRunsAndSaysSoOnce) {
    // No bus anywhere: neither the variable nor the runtime folder's socket.
    test::TempDir runtime;
    // Address, display and a runtime folder with no socket in it leave the hub no bus to find; the
    // three destructors restore them at the end.
    EnvironmentVariable noAddress("DBUS_SESSION_BUS_ADDRESS", nullptr);
    EnvironmentVariable noRuntime("XDG_RUNTIME_DIR", runtime.path().c_str());
    EnvironmentVariable noDisplay("DISPLAY", nullptr);
    const std::uint16_t door = test::freeLoopbackPort();
    startHub(true, door);
    // The door takes commands once the unit's first position is in.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Retries every 100 ms for up to 10 s: "P 90 0\n" and the answer "RPRT 0\n" are both 7 bytes,
    // and the answer comes only once the unit's first position is in.
    for (std::string answer; answer != "RPRT 0\n";) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << answer << hub->output();
        const int client = test::connectTo(door);
        ASSERT_GE(client, 0);
        ASSERT_EQ(::write(client, "P 90 0\n", 7), 7);
        answer = test::readFrom(client, 7, 2000);
        ::close(client);
        if (answer != "RPRT 0\n") std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(hubShows("90")) << hub->output();
    // The tracker client, on, tries every 2 s meanwhile, silently.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const std::string& out = hub->outputSoFar();
    const std::string once = "DDE: the hub's items are not served (the session bus is unavailable";
    const auto first = out.find(once);
    ASSERT_NE(first, std::string::npos) << out;
    const auto after = out.find('\n', first);
    // After the line that says the items are not served, no further line may mention DDE or the
    // bus.
    EXPECT_EQ(out.find("DDE", after), std::string::npos) << out;
    EXPECT_EQ(out.find("bus", after), std::string::npos) << out;
    // And it ends as it always does.
    hub->type("exit");
    EXPECT_EQ(hub->waitForExit(5000), 0) << out;
}

}  // namespace
}  // namespace kolt
