// The curl examples of docs/WEB.md, run as they are written against a
// headless hub on the simulated KOLT-USB unit.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/ProfileFile.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "support/ManyClients.h"
#include "support/ReadFrom.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::ChildProcess;

// The shell blocks of the document, in order.
std::vector<std::string> shellBlocks() {
    std::ifstream in(std::string(KOLT_DOCS) + "/WEB.md");
    std::vector<std::string> blocks;
    std::string line;
    std::string block;
    bool inside = false;
    while (std::getline(in, line)) {
        // Only a fence written exactly as "```sh" opens a block, so fences of other languages, or
        // ones with trailing spaces, are passed over together with their contents.
        if (!inside && line == "```sh") {
            inside = true;
            block.clear();
        } else if (inside && line == "```") {
            inside = false;
            blocks.push_back(block);
        } else if (inside) {
            // Each line keeps its newline, so bash runs the block line by line as it is written.
            block += line + "\n";
        }
    }
    // A block still open at the end of the file is dropped, because it is pushed only at its
    // closing fence.
    return blocks;
}

class WebDoorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test skips rather than fails when curl is missing at that path, since the document's
        // examples are curl commands.
        if (::access("/usr/bin/curl", X_OK) != 0) GTEST_SKIP() << "curl is not installed";
        sim = std::make_unique<ChildProcess>(
            KOLTSIM_PATH,
            std::vector<std::string>{"--unit", "kolt-usb", "--com", "1", "--port-dir",
                                     (home / "ports").string(), "--speed", "60"});
        // No hub starts until the simulator reports that it is linked.
        ASSERT_TRUE(sim->waitForOutput("linked as")) << sim->output();
        // The port is picked once, so a hub restarted by startHub serves on the same port that run
        // gives to the blocks.
        port = test::freeLoopbackPort();
    }

    void startHub(const std::string& password) {
        // The previous hub is reset before the settings are rewritten, so the test holds only one
        // hub at a time.
        hub.reset();
        ProfileFile ini(home / "koltvcom.ini");
        ini.writeString("Prosistel", "Model", "6");
        ini.writeString("KOLTWIN", "Auto Run", "1");
        ini.writeString("AZIMUTH", "COM", "1");
        ini.writeString("AZIMUTH", "REFRESH", "1");
        // Memory 1, named EU at 45 degrees, is what the state later lists and where the stop, park
        // and memory block leaves the target.
        ini.writeString("Memory", "Name-1", "EU");
        ini.writeString("Memory", "Angle-1", "45");
        ini.writeString("Web", "Enabled", "1");
        ini.writeString("Web", "Port", std::to_string(port));
        // An empty password leaves the web door open. With a non-empty one, a request without it
        // gives a non-zero status, which the end of the first test checks.
        ini.writeString("Web", "Password", password);
        hub = std::make_unique<ChildProcess>(
            KOLTVCOM_PATH, std::vector<std::string>{"--headless", "--home", home.path().string()});
        ASSERT_TRUE(hub->waitForOutput("Stop it with Ctrl+C.")) << hub->output();
    }

    // A block of the document as written, with the hub's address and
    // password given as the reader would: its status and what it printed.
    std::pair<int, std::string> run(const std::string& block, const std::string& password = {}) {
        ChildProcess shell("/bin/bash", {"-c", "export HUB=http://127.0.0.1:" +
                                                   std::to_string(port) + "\nexport PASSWORD='" +
                                                   password + "'\n" + block});
        // When waitForExit gives no status within 20 seconds, the result is -1.
        const auto status = shell.waitForExit(20000);
        return {status.value_or(-1), shell.output()};
    }

    // Reads the state until it holds the text.
    bool stateShows(const std::string& text, const std::string& block) {
        // This polls for up to 20 seconds, rerunning the block every 200 ms, because the link and
        // the antenna's moves show in the state only some time later.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            // Each try runs the block without a password, so stateShows serves only while the hub
            // has none.
            if (run(block).second.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    test::TempDir home;
    std::unique_ptr<ChildProcess> sim;
    std::unique_ptr<ChildProcess> hub;
    std::uint16_t port = 0;
};

TEST_F(WebDoorTest, TheDocumentsExamplesWorkAsWritten) {
    const auto blocks = shellBlocks();
    // Six blocks are expected. Block 0 runs on its own first, and the rest are read state, point,
    // refused, stop/park/memory, and with password.
    ASSERT_EQ(blocks.size(), 6u) << "the examples of docs/WEB.md changed: check this test";
    const std::string& state = blocks[1];
    const std::string& point = blocks[2];
    const std::string& refused = blocks[3];
    const std::string& stopParkMemory = blocks[4];
    const std::string& withPassword = blocks[5];

    startHub("");
    // Only the first block's exit status is checked, not its output.
    EXPECT_EQ(run(blocks[0]).first, 0);
    // The test waits for a live link first, so that the pointing requests reach the unit.
    ASSERT_TRUE(stateShows("\"link\": \"live\"", state)) << run(state).second << hub->output();
    EXPECT_NE(run(state).second.find("{\"number\": 1, \"name\": \"EU\", \"azimuth\": 45.0}"),
              std::string::npos);

    auto [status, output] = run(point);
    EXPECT_EQ(status, 0) << output;
    // Both requests answer ok, and curl prints the two bodies back to back with no separator.
    EXPECT_EQ(output, "{\"ok\": true}{\"ok\": true}");
    // The simulated unit turns to the second one.
    EXPECT_TRUE(stateShows("\"azimuth\": 90.0", state)) << run(state).second;

    std::tie(status, output) = run(refused);
    // The refused block still exits 0. Its refusal shows only in what it prints, the HTTP status
    // 400 and a newline.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "400\n");

    std::tie(status, output) = run(stopParkMemory);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "{\"ok\": true}{\"ok\": true}{\"ok\": true}");
    EXPECT_TRUE(stateShows("\"target\": {\"azimuth\": 45.0", state)) << run(state).second;

    startHub("s3cret");
    // Run without the password, the state block must now end with a non-zero status.
    EXPECT_NE(run(state).first, 0) << "no login, and still served";
    std::tie(status, output) = run(withPassword, "s3cret");
    EXPECT_EQ(status, 0) << output;
    // Only the presence of a link field is checked, not its value.
    EXPECT_NE(output.find("\"link\": "), std::string::npos) << output;
}

// The event stream through Qt's own upgrade: the state at once as a text
// frame, and another site's page closed with the reason.
TEST_F(WebDoorTest, TheEventStreamOpensForTheHubsOwnPageOnly) {
    startHub("");
    // The Host header carries this address, and the first origin is built from the same string so
    // that the two match.
    const std::string host = "127.0.0.1:" + std::to_string(port);
    auto open = [&](const std::string& origin) {
        const int fd = test::connectTo(port);
        EXPECT_GE(fd, 0);
        // A WebSocket version 13 upgrade with a fixed key. Only the Origin differs between the two
        // calls.
        const std::string request = "GET /api/events HTTP/1.1\r\nHost: " + host +
                                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                    "Sec-WebSocket-Version: 13\r\nOrigin: " +
                                    origin + "\r\n\r\n";
        EXPECT_EQ(::write(fd, request.data(), request.size()),
                  static_cast<ssize_t>(request.size()));
        return fd;
    };
    int fd = open("http://" + host);
    // Up to 4096 bytes are read for at most 3 seconds, enough for the handshake and the first
    // frame.
    std::string answer = test::readFrom(fd, 4096, 3000);
    ::close(fd);
    // rfind at position 0 checks that the answer starts with the 101 status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 101 ", 0), 0u) << answer;
    // The first frame starts right after the blank line that ends the headers, at body + 4.
    const std::size_t body = answer.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos) << answer;
    // A final text frame, then the state.
    ASSERT_GT(answer.size(), body + 6) << answer;
    // 0x81 is the FIN bit 0x80 plus opcode 1, a text frame.
    EXPECT_EQ(static_cast<unsigned char>(answer[body + 4]), 0x81u);
    EXPECT_NE(answer.find("{\"azimuth\": ", body), std::string::npos) << answer;

    fd = open("https://elsewhere.example");
    answer = test::readFrom(fd, 4096, 3000);
    ::close(fd);
    // The foreign origin gets no state at all, only the closing text with its reason.
    EXPECT_EQ(answer.find("{\"azimuth\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("Origin does not match Host"), std::string::npos) << answer;
}

}  // namespace
}  // namespace kolt
