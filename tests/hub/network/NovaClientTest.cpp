// The client of the satellite tracker, on the in-memory bus and the virtual
// clock: a fake tracker serves its item, and the rotator follows it.

#include "hub/network/NovaClient.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

struct TextCase {
    const char* text;
    const char* satellite;  // null: none
    double azimuth;
    double elevation;
};

TEST(NovaTextTest, TheSatelliteAndBothAnglesAsTheTrackerWritesThem) {
    const TextCase cases[] = {
        {"AO-7 AZ:123.4 EL:+12.6 DN:145.950 UP:432.100", "AO-7", 123, 13},
        {"ISS AZ:124.6 EL:+0.4 X", "ISS", 125, 0},
        {"ISS AZ:122.5 EL:+2.5 X", "ISS", 122, 2},  // halves to the even neighbour
        // A negative elevation is not read: "EL:-" is no "EL:+".
        {"NOAA 19 AZ:010 EL:-3.0 X", "NOAA 19", 10, 0},
        // The name is what stands before " AZ:", blanks and all.
        {"FUNCUBE-1 (AO-73) AZ:300 EL:+45 Z", "FUNCUBE-1 (AO-73)", 300, 45},
        // A value is read only up to a blank: at the end of the text it is none.
        {"AO-7 AZ:123 EL:+12", "AO-7", 123, 0},
        {"AO-7 AZ:123", "AO-7", 0, 0},
        {"AZ:200 EL:+10 X", nullptr, 200, 10},  // no blank before: no caption
        {"TUNE ON", nullptr, 0, 0},
        {"", nullptr, 0, 0},
        {"SAT AZ:abc EL:+x Y", "SAT", 0, 0},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        const NovaText t = readNovaText(c.text);
        if (c.satellite) {
            ASSERT_TRUE(t.satellite);
            EXPECT_EQ(*t.satellite, c.satellite);
        } else {
            EXPECT_FALSE(t.satellite);
        }
        EXPECT_EQ(t.azimuth, c.azimuth);
        EXPECT_EQ(t.elevation, c.elevation);
    }
}

class NovaClientTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    void startHub(const char* nova = "0") {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "6");
        setting("DDE Client", "NOVA", nova);
        reset();
        hub->start();
        hub->trace().traceWindowOn = true;
        openAzimuth(5);
        unitAnswers(5, 0);
        timers().TmrAz->stop();
    }
    // The tracker on the bus, its item holding what it last wrote.
    void trackerRuns() {
        std::string why;
        DdeService::Handlers handlers;
        handlers.poke = [this](const std::string&, const std::string& text, const std::string&) {
            pokedToTracker.push_back(text);
        };
        tracker = dde.serve("NFW32", "NFW_DATA", {"NFW_SERVER"}, std::move(handlers), why);
        ASSERT_TRUE(tracker) << why;
    }
    void trackerSays(const std::string& text) {
        tracker->setItem("NFW_SERVER", text);
        loop.processEvents();
    }
    NovaClient& nova() { return hub->nova(); }
    std::string traceWindow() { return hub->trace().window().txtRX.text(); }

    std::unique_ptr<DdeService> tracker;
    std::vector<std::string> pokedToTracker;
};

TEST_F(NovaClientTest, TheRotatorFollowsTheSatelliteByTheSetSteps) {
    startHub();
    trackerRuns();
    antenna().mnuDdeNova.click();
    ASSERT_TRUE(nova().linked());
    EXPECT_TRUE(antenna().mnuDdeNova.checked);
    EXPECT_EQ(setting("DDE Client", "NOVA"), "1");
    EXPECT_EQ(pokedToTracker, std::vector<std::string>{"TUNE ON"});
    EXPECT_EQ(antenna().mnuDdeNova.caption, "DDE Nova -> TUNE ON");
    EXPECT_EQ(taken(5), "");

    const std::int64_t paused = loop.pausedMs();
    trackerSays("AO-7 AZ:123.0 EL:+10.0 DN:145.950");
    EXPECT_EQ(taken(5), "M123\r\nN010\r\n");
    EXPECT_EQ(antenna().AG_EL.caption(), "AO-7");
    EXPECT_EQ(antenna().mnuDdeNova.caption, "DDE Nova -> AO-7 AZ:123.0 EL:+10.0 DN:145.950");
    EXPECT_NE(traceWindow().find("TX: GA:123"), std::string::npos) << traceWindow();
    EXPECT_NE(traceWindow().find("TX: GE:10"), std::string::npos);
    EXPECT_EQ(loop.pausedMs() - paused, 100);

    // 123.4 rounds to the same azimuth: no new go.
    trackerSays("AO-7 AZ:123.4 EL:+10.0 X");
    EXPECT_EQ(taken(5), "");
    // 124.6 is 125, a step of 2 against the default of 1.
    trackerSays("AO-7 AZ:124.6 EL:+10.0 X");
    EXPECT_EQ(taken(5), "M125\r\n");
    EXPECT_EQ(nova().lastAzimuth(), 125);

    // Below the horizon the elevation text is empty and counts as 0.
    trackerSays("AO-7 AZ:124.6 EL:-3.0 X");
    EXPECT_EQ(taken(5), "N000\r\n");
    EXPECT_EQ(nova().lastElevation(), 0);

    // A step of 5 set in the settings.
    state().deltaFilter = {5, 5};
    trackerSays("AO-7 AZ:128 EL:+4 X");
    EXPECT_EQ(taken(5), "");
    trackerSays("AO-7 AZ:130 EL:+5 X");
    EXPECT_EQ(taken(5), "M130\r\nN005\r\n");
    // Beyond the ranges nothing is pointed.
    trackerSays("AO-7 AZ:361 EL:+181 X");
    EXPECT_EQ(taken(5), "");
}

TEST_F(NovaClientTest, TheHubsOwnTuneOnNeverTurnsTheAntenna) {
    startHub();
    trackerRuns();
    antenna().mnuDdeNova.click();
    trackerSays("AO-7 AZ:200 EL:+30 X");
    taken(5);
    // The tracker echoes the hub's command into its item.
    trackerSays("TUNE ON");
    EXPECT_EQ(taken(5), "");
    EXPECT_EQ(antenna().mnuDdeNova.caption, "DDE Nova -> TUNE ON");
}

TEST_F(NovaClientTest, WhileTheTrackerIsAwayTheLinkIsTriedEveryTwoSeconds) {
    startHub();
    antenna().mnuDdeNova.click();
    EXPECT_EQ(setting("DDE Client", "NOVA"), "1");
    // The retries leave the settings file alone: a rewrite makes a new file.
    struct stat before {};
    ASSERT_EQ(::stat((home / "koltvcom.ini").c_str(), &before), 0);
    EXPECT_FALSE(nova().linked());
    EXPECT_TRUE(nova().enabled());
    EXPECT_EQ(dde.connectAttempts, 1);
    loop.advance(1999);
    EXPECT_EQ(dde.connectAttempts, 1);
    loop.advance(1);
    EXPECT_EQ(dde.connectAttempts, 2);
    loop.advance(4000);
    EXPECT_EQ(dde.connectAttempts, 4);
    struct stat after {};
    ASSERT_EQ(::stat((home / "koltvcom.ini").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    trackerRuns();
    loop.advance(2000);
    EXPECT_TRUE(nova().linked());
    // Linked, the retry sleeps.
    EXPECT_FALSE(timers().TmrDDENova->isActive());
    loop.advance(10000);
    EXPECT_EQ(dde.connectAttempts, 5);

    // The tracker ends: the menu's caption returns, the satellite leaves the dial.
    const std::string own = antenna().AG_EL.caption();
    trackerSays("AO-7 AZ:100 EL:+10 X");
    EXPECT_EQ(antenna().AG_EL.caption(), "AO-7");
    tracker.reset();
    EXPECT_FALSE(nova().linked());
    EXPECT_EQ(antenna().mnuDdeNova.caption, "DDE Nova");
    EXPECT_EQ(antenna().AG_EL.caption(), own);
    EXPECT_TRUE(timers().TmrDDENova->isActive());
    // And it is back at the next tick.
    trackerRuns();
    loop.advance(2000);
    EXPECT_TRUE(nova().linked());
}

TEST_F(NovaClientTest, SwitchedOffTheLinkIsDroppedAndNotTriedAgain) {
    startHub();
    trackerRuns();
    antenna().mnuDdeNova.click();
    const std::string own = antenna().AG_EL.caption();
    trackerSays("AO-7 AZ:100 EL:+10 X");
    antenna().mnuDdeNova.click();
    EXPECT_FALSE(nova().enabled());
    EXPECT_FALSE(nova().linked());
    EXPECT_FALSE(antenna().mnuDdeNova.checked);
    EXPECT_EQ(antenna().AG_EL.caption(), own);
    EXPECT_EQ(setting("DDE Client", "NOVA"), "0");
    taken(5);
    trackerSays("AO-7 AZ:150 EL:+10 X");
    EXPECT_EQ(taken(5), "");
    const int attempts = dde.connectAttempts;
    loop.advance(10000);
    EXPECT_EQ(dde.connectAttempts, attempts);
}

TEST_F(NovaClientTest, OnAtStartTheFirstTickLinksAndTheDebugEntryIsShown) {
    startHub("1");
    trackerRuns();
    EXPECT_TRUE(antenna().mnuDdeNova.checked);
    EXPECT_TRUE(antenna().mnuDebugDde.visible);
    EXPECT_FALSE(nova().linked());
    loop.advance(2000);
    EXPECT_TRUE(nova().linked());

    // The debug entry shows and hides the trace window.
    antenna().mnuDebugDde.click();
    EXPECT_TRUE(antenna().mnuDebugDde.checked);
    EXPECT_TRUE(hub->trace().window().form.visible);
    antenna().mnuDebugDde.click();
    EXPECT_FALSE(antenna().mnuDebugDde.checked);
    EXPECT_FALSE(hub->trace().window().form.visible);
}

TEST_F(NovaClientTest, OffAtStartTheDebugEntryIsHidden) {
    startHub("0");
    EXPECT_FALSE(antenna().mnuDdeNova.checked);
    EXPECT_FALSE(antenna().mnuDebugDde.visible);
    loop.advance(10000);
    EXPECT_EQ(dde.connectAttempts, 0);
}

}  // namespace
}  // namespace kolt
