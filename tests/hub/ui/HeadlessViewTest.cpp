/*
 * Checks the headless view, which reads the operator's input from an input reader on the event
 * loop and cuts it into lines. It passes each line to a console callback, prints the answer, and
 * prints the antenna position and a remote site's title when they change. The first fixture
 * answers every line with got and the line, and records it, so a test sees what was framed; the
 * second wires in the hub's own HeadlessConsole. Everything runs on the virtual loop, so
 * processEvents and advance decide when the view looks and prints.
 */
#include "hub/ui/HeadlessView.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "hub/ui/HeadlessConsole.h"
#include "platform/fake/FakeInputReader.h"
#include "platform/fake/VirtualEventLoop.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

// The view on the virtual clock with a console that notes each line it gets
// and answers it, so a test sees both what arrived and what was printed.
class HeadlessViewTest : public ::testing::Test {
  protected:
    HeadlessViewTest() {
        // The view owns the reader, so a raw pointer is kept first for the tests to feed input
        // through; it stays valid while the view lives.
        auto reader = std::make_unique<FakeInputReader>(loop);
        input = reader.get();
        view = std::make_unique<HeadlessView>(
            loop, std::move(reader), state, antenna,
            [this](std::string_view line) {
                lines.emplace_back(line);
                return "got " + std::string(line) + "\n";
            },
            out);
    }

    // What was printed since the last call.
    std::string printed() {
        std::string text = out.str();
        // Emptied so the next call returns only new output.
        out.str({});
        return text;
    }

    // Members are built in this order and destroyed in reverse, so the view goes before the loop,
    // state and stream it uses.
    VirtualEventLoop loop;
    RotatorState state;
    AntennaWindow antenna;
    std::ostringstream out;
    std::vector<std::string> lines;
    FakeInputReader* input = nullptr;
    std::unique_ptr<HeadlessView> view;
};

TEST_F(HeadlessViewTest, PrintsThePositionOnceWhenItChanges) {
    const struct {
        const char* change;
        std::function<void(RotatorState&)> apply;
        const char* printed;
    } steps[] = {
        {"first wait", [](RotatorState&) {}, "Antenna: azimuth 0\n"},
        {"nothing new", [](RotatorState&) {}, ""},
        {"azimuth", [](RotatorState& s) { s.shownAzimuth = 120; }, "Antenna: azimuth 120\n"},
        {"turning", [](RotatorState& s) { s.azBusy = true; }, "Antenna: azimuth 120 (moving)\n"},
        {"elevation shown",
         [](RotatorState& s) {
             // Elevation is printed only while it is shown, and (moving) follows whichever axis is
             // busy.
             s.azBusy = false;
             s.elBusy = true;
             s.elevationShown = true;
             s.shownElevation = 30;
         },
         "Antenna: azimuth 120, elevation 30 (moving)\n"},
        {"stopped", [](RotatorState& s) { s.elBusy = false; },
         "Antenna: azimuth 120, elevation 30\n"},
        {"elevation hidden", [](RotatorState& s) { s.elevationShown = false; },
         "Antenna: azimuth 120\n"},
        {"hidden elevation moves", [](RotatorState& s) { s.shownElevation = 50; }, ""},
        {"there and back before a wait",
         [](RotatorState& s) {
             // Only the state seen at a wait is compared with the last print, so a change undone
             // before it prints nothing.
             s.shownAzimuth = 121;
             s.shownAzimuth = 120;
         },
         ""},
    };
    // The steps share one state and run in order, each followed by one pass of the loop; the first
    // pass prints even though nothing changed.
    for (const auto& step : steps) {
        step.apply(state);
        loop.processEvents();
        EXPECT_EQ(printed(), step.printed) << step.change;
    }
}

// The position is looked at when the loop would wait, not on a timer of its
// own: an idle hub prints nothing and keeps no timer running.
TEST_F(HeadlessViewTest, AChangeMadeByATimerIsPrintedAtTheNextWait) {
    loop.processEvents();
    printed();
    // After the first print no timer is left running, and a minute later nothing more is printed.
    EXPECT_EQ(loop.activeTimers(), 0u);
    loop.advance(60000);
    EXPECT_EQ(printed(), "");
    auto turning = loop.createTimer();
    turning->setInterval(100);
    turning->setHandler(
        [this] { state.shownAzimuth = static_cast<std::int16_t>(state.shownAzimuth + 10); });
    turning->start();
    // Three firings 100 ms apart, each followed by a wait, give three lines: 10, 20 and 30.
    loop.advance(300);
    EXPECT_EQ(printed(), "Antenna: azimuth 10\nAntenna: azimuth 20\nAntenna: azimuth 30\n");
}

TEST_F(HeadlessViewTest, ARemoteSiteShowsItsTitleWhenItChanges) {
    loop.processEvents();
    printed();
    const struct {
        RotatorModel model;
        const char* caption;
        const char* printed;
    } steps[] = {
        {RotatorModel::RemoteTcp, "TCP/IP: SiteA", "Title: TCP/IP: SiteA\n"},
        {RotatorModel::RemoteTcp, "TCP/IP: SiteA", ""},
        {RotatorModel::RemoteTcp, "Disconnected", "Title: Disconnected\n"},
        {RotatorModel::AzimuthElevation, "Antenna", ""},  // only a remote site's title
    };
    // The title is printed only for a remote model, and only when the caption differs from the
    // last one printed.
    for (const auto& step : steps) {
        state.model = step.model;
        antenna.form.caption = step.caption;
        loop.processEvents();
        EXPECT_EQ(printed(), step.printed) << step.caption;
    }
}

// A session as a terminal under Windows might type it, with an empty line.
TEST_F(HeadlessViewTest, FramesTypedLinesHoweverTheyAreChunked) {
    const std::string typed = "120\r\nel 30\n\nstop el\n";
    const std::vector<std::string> expected = {"120", "el 30", "", "stop el"};
    // Every cut from 0 to the whole length splits the text into two sends; CR LF, a bare LF and
    // the empty line between two LFs must frame the same four lines each time.
    for (std::size_t cut = 0; cut <= typed.size(); ++cut) {
        lines.clear();
        input->send(typed.substr(0, cut));
        input->send(typed.substr(cut));
        loop.processEvents();
        EXPECT_EQ(lines, expected) << "cut at " << cut;
    }
    lines.clear();
    for (const char c : typed)
        input->send(std::string(1, c));
    loop.processEvents();
    EXPECT_EQ(lines, expected) << "a byte at a time";
    printed();
    // The callback's answer is what gets printed.
    input->send("help\r\n");
    loop.processEvents();
    EXPECT_EQ(printed(), "got help\n");
}

TEST_F(HeadlessViewTest, ALineOverTheLimitIsRefusedWholeAndTheNextOneIsTaken) {
    loop.processEvents();
    printed();
    const std::size_t limit = HeadlessView::kMaxLine;
    const std::string refused = "line too long (over 4096 bytes): ignored\n";
    // Exactly kMaxLine bytes are taken, and a CR before the LF does not count toward them.
    const std::string longest(limit, '1');
    const struct {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        std::string printed;
    } cases[] = {
        {"at the limit", {longest + "\n"}, {longest}, "got " + longest + "\n"},
        {"at the limit with CR LF", {longest + "\r\n"}, {longest}, "got " + longest + "\n"},
        {"one over", {longest + "1\nstop\n"}, {"stop"}, refused + "got stop\n"},
        // The tail of a flood is not a command of its own.
        {"a flood in chunks",
         {std::string(limit, 'x'), std::string(limit, 'x'), "xx 90\nstop\n"},
         {"stop"},
         refused + "got stop\n"},
    };
    // One byte over is refused whole with a single message, and the line after it is still taken;
    // in the flood nothing is passed on until the next newline, so xx 90 is dropped with the rest.
    for (const auto& c : cases) {
        lines.clear();
        for (const std::string& chunk : c.chunks)
            input->send(chunk);
        loop.processEvents();
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(printed(), c.printed) << c.what;
    }
}

// Started with no terminal, or after the operator's last line, the hub runs on.
TEST_F(HeadlessViewTest, TheEndOfTheInputTakesItsLastLineAndLeavesTheHubRunning) {
    loop.processEvents();
    printed();
    // The end of input takes 90 as a last line, though it has no newline.
    input->send("stop\n90");
    input->end();
    loop.processEvents();
    EXPECT_EQ(lines, (std::vector<std::string>{"stop", "90"}));
    EXPECT_EQ(printed(), "got stop\ngot 90\n");
    input->send("120\n");  // nothing comes after the end
    state.shownAzimuth = 90;
    // Ten seconds on, the loop still runs and the position change is still printed.
    loop.advance(10000);
    EXPECT_FALSE(loop.exited());
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(printed(), "Antenna: azimuth 90\n");
}

// The view with the hub's own console: typed lines act on the hub, their
// answers and the moves they start are printed, and "exit" ends it.
class HeadlessViewOnTheHubTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // The console is a member, built before this body runs, and the view is destroyed before it.
    HeadlessViewOnTheHubTest() {
        auto reader = std::make_unique<FakeInputReader>(loop);
        input = reader.get();
        view = std::make_unique<HeadlessView>(
            loop, std::move(reader), state(), antenna(),
            [this](std::string_view line) { return console.handleLine(line); }, out);
    }

    HeadlessConsole console{main(),
                            antenna(),
                            hub->pointing(),
                            state(),
                            hub->settingsFile(),
                            [this](int index) { hub->emulator().selectEmulation(index); }};
    std::ostringstream out;
    FakeInputReader* input = nullptr;
    std::unique_ptr<HeadlessView> view;
};

TEST_F(HeadlessViewOnTheHubTest, TypedLinesActOnTheHubAndExitEndsIt) {
    useModel(RotatorModel::KoltUsb);
    openAzimuth(5);
    // The number arrives split over two sends and is still read as 120; the unknown word is
    // answered with the help after it.
    input->send("12");
    input->send("0\r\nturn\n");
    loop.processEvents();
    EXPECT_EQ(taken(5), "M120\r\n");
    EXPECT_EQ(
        out.str().rfind("azimuth → 120\nunknown command: turn\n" + HeadlessConsole::help(), 0), 0u)
        << out.str();
    input->send("exit\n");
    loop.processEvents();
    EXPECT_TRUE(loop.exited());
}

}  // namespace
}  // namespace kolt
