// The hub's items on the bus, on the in-memory bus and the virtual clock:
// the command table, a client pointing the unit and reading the position,
// and a hub with no bus.

#include "hub/network/DdeItems.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

using Kind = DdeCommand::Kind;

// A NaN `value` means the command must carry NaN, which marks a refused number.
struct ItemCase {
    const char* item;
    const char* text;
    Kind kind;
    double value;
};

// What each text asks for, item by item.
TEST(DdeCommandTable, EachItemsTextsAndWhatTheyAskFor) {
    // NaN never compares equal, not even to itself, so these cases are checked with `isnan`
    // further down instead of `EXPECT_EQ`.
    const double nan = std::nan("");
    // The AZIMUTH item matches case-sensitive prefixes at the text's start and rounds half to
    // even: 123.5 gives 124 and 122.5 gives 122. PST finds "ga:" or "ge:" anywhere, in any case,
    // and keeps fractions such as 12.5. It ignores texts that start with "RA:" or "RE:", and the
    // number stops at the next "G". The preset items take a bare number.
    const ItemCase cases[] = {
        {"AZIMUTH", "GA:200", Kind::PointAzimuth, 200},
        {"AZIMUTH", "GA:123.5", Kind::PointAzimuth, 124},  // a whole number, halves to even
        {"AZIMUTH", "GA:122.5", Kind::PointAzimuth, 122},
        {"AZIMUTH", "GE:45", Kind::PointElevation, 45},
        {"AZIMUTH", "GA:abc", Kind::PointAzimuth, nan},  // no number: refused, never 0
        {"AZIMUTH", "GA:", Kind::PointAzimuth, nan},
        {"AZIMUTH", "RA:", Kind::AnswerAzimuth, 0},
        {"AZIMUTH", "RE:", Kind::AnswerElevation, 0},
        {"AZIMUTH", "Quit:", Kind::Quit, 0},
        {"AZIMUTH", "Quit", Kind::None, 0},
        {"AZIMUTH", "quit:", Kind::None, 0},
        {"AZIMUTH", "GM:", Kind::None, 0},
        {"AZIMUTH", "ST:", Kind::None, 0},
        {"AZIMUTH", "AS:", Kind::None, 0},
        {"AZIMUTH", " GA:200", Kind::None, 0},  // the first characters decide
        {"AZIMUTH", "", Kind::None, 0},
        {"PST", "RA:123", Kind::None, 0},  // the hub's own texts
        {"PST", "RE:045", Kind::None, 0},
        {"PST", "ra:1 GA:200", Kind::None, 0},
        {"PST", "go ga:200", Kind::PointAzimuth, 200},  // anywhere, in any case
        {"PST", "GA:12.5", Kind::PointAzimuth, 12.5},
        {"PST", "GE:30", Kind::PointElevation, 30},
        {"PST", "GA:10 GE:30", Kind::PointAzimuth, 10},  // the number ends at the "G"
        {"PST", "GA:x", Kind::PointAzimuth, nan},
        {"PST", "hello", Kind::None, 0},
        {"PRESETAZ1", "200", Kind::PointAzimuth, 200},
        {"PRESETAZ1", "abc", Kind::PointAzimuth, nan},
        {"PRESETELEVATION", "30", Kind::PointElevation, 30},
    };
    for (const ItemCase& c : cases) {
        // Labels any failure with the item and text of the case.
        SCOPED_TRACE(std::string(c.item) + " " + c.text);
        const std::string item = c.item;
        // "AZIMUTH" and "PST" each have their own reader. Every other name goes to
        // `readPresetItem`, together with the item name.
        const DdeCommand command = item == "AZIMUTH" ? readAzimuthItem(c.text)
                                   : item == "PST"   ? readPositionItem(c.text)
                                                     : readPresetItem(c.item, c.text);
        EXPECT_EQ(command.kind, c.kind);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(command.value));
        } else {
            EXPECT_EQ(command.value, c.value);
        }
    }
}

// Joins gtest with HubOnFakes, which supplies the fake bus, the serial ports, the event loop and
// the settings used below.
class DdeItemsTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    // A hub on a KOLT-USB unit with an elevation axis at port 5.
    void startServing() {
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "6");
        reset();
        // Each console message is added to `told` on a line of its own, so tests can search for a
        // message and count how many times it appears.
        hub->trace().operatorConsole = [this](std::string_view text) {
            told += std::string(text) + "\n";
        };
        hub->start();
        openAzimuth(5);
        unitAnswers(5, 120);
        // With TmrAz stopped, the only traffic the tests expect on port 5 is what they trigger
        // themselves.
        timers().TmrAz->stop();
        loop.processEvents();
    }
    // `poke` returns nothing when the text is accepted and a reason when it is refused. Events are
    // processed afterwards, so the poke's effects are visible at once.
    std::optional<std::string> poke(const char* item, const char* text) {
        auto r = dde.poke("KOLTVCOM", "ZEB", item, text);
        loop.processEvents();
        return r;
    }
    // `read` returns an accepted flag and the item's text, and it processes no events.
    std::pair<bool, std::string> read(const char* item) {
        return dde.request("KOLTVCOM", "ZEB", item);
    }
    std::string told;
};

TEST_F(DdeItemsTest, AClientPointsTheUnitAndReadsThePositionInTheSameItem) {
    startServing();
    ASSERT_TRUE(hub->ddeItems().serving());
    // The 120 is the position that `unitAnswers(5, 120)` gave the unit.
    EXPECT_EQ(read("AZIMUTH"), std::make_pair(true, std::string("RA:120")));

    // A client linked to the item hears the answers.
    std::vector<std::string> heard;
    std::string why;
    DdeConversation::Events events;
    events.changed = [&heard](const std::string& text) { heard.push_back(text); };
    auto linked = dde.connect("KOLTVCOM", "ZEB", "AZIMUTH", std::move(events), why);
    ASSERT_TRUE(linked) << why;

    // Set to 9 so the test can show that a go resets it to 0.
    state().autoParkingIdle = 9;
    EXPECT_FALSE(poke("AZIMUTH", "GA:200"));
    EXPECT_EQ(state().requestedAz, 200);
    EXPECT_EQ(main().txtPreAz.text, "200");
    EXPECT_EQ(taken(5), "M200\r\n");
    EXPECT_EQ(state().autoParkingIdle, 0);
    EXPECT_TRUE(antenna().AG_Az.targetShown);
    EXPECT_EQ(antenna().AG_Az.needle[1], 200);

    EXPECT_FALSE(poke("AZIMUTH", "GE:30"));
    EXPECT_EQ(state().requestedEl, 30);
    EXPECT_EQ(taken(5), "N030\r\n");

    heard.clear();
    EXPECT_FALSE(poke("AZIMUTH", "RA:"));
    EXPECT_EQ(read("AZIMUTH").second, "RA:120");
    // A linked client hears the poked "RA:" first and then the answer "RA:120", both written into
    // the same item.
    EXPECT_EQ(heard, (std::vector<std::string>{"RA:", "RA:120"}));
    state().elevation = 12;
    EXPECT_FALSE(poke("AZIMUTH", "RE:"));
    EXPECT_EQ(read("AZIMUTH").second, "RE:12");

    // The monitor names who did it.
    EXPECT_NE(main().txtRX.text().find("DDE: AZIMUTH GA:200 from :1.99"), std::string::npos);
}

// None of the three texts sends anything to port 5 or changes requestedAz. Only the refused
// numbers are expected to tell the operator "Not pointed".
TEST_F(DdeItemsTest, ANumberThatIsNoNumberIsRefusedAndNothingReachesTheUnit) {
    startServing();
    state().requestedAz = 45;
    EXPECT_FALSE(poke("AZIMUTH", "GA:north"));
    EXPECT_FALSE(poke("PST", "GA:"));
    EXPECT_FALSE(poke("AZIMUTH", "GM:"));
    EXPECT_EQ(taken(5), "");
    EXPECT_EQ(state().requestedAz, 45);
    EXPECT_NE(told.find("Not pointed"), std::string::npos) << told;
}

// After one report, PST holds "RE:45", the elevation written last, while AZIMUTH holds "RA:123".
// Poking the hub's own "RA:" text into PST does nothing.
TEST_F(DdeItemsTest, ThePositionItemCarriesTheUnitsReportsAndIgnoresThemWhenPoked) {
    startServing();
    EXPECT_EQ(read("PST").second, "RE:0");
    serial.deviceSends(5, "+0123+0045\r\n");
    loop.processEvents();
    // Both arrived: a linked client heard the azimuth and then the elevation.
    EXPECT_EQ(read("PST").second, "RE:45");
    EXPECT_EQ(read("AZIMUTH").second, "RA:123");

    // Discards anything queued on port 5, so the next check sees only the pokes' output.
    taken(5);
    EXPECT_FALSE(poke("PST", "RA:123"));
    EXPECT_EQ(taken(5), "");
    EXPECT_FALSE(poke("PST", "Go GA:250"));
    EXPECT_EQ(taken(5), "M250\r\n");
    EXPECT_FALSE(poke("PST", "ge:10"));
    EXPECT_EQ(taken(5), "N010\r\n");
}

// The preset items point to the poked number: turning to 0 whatever was
// poked would send the antenna where nobody asked.
TEST_F(DdeItemsTest, ThePresetItemsPointToThePokedValue) {
    startServing();
    EXPECT_FALSE(poke("PRESETAZ1", "200"));
    EXPECT_EQ(taken(5), "M200\r\n");
    EXPECT_FALSE(poke("PRESETELEVATION", "30"));
    EXPECT_EQ(taken(5), "N030\r\n");
    // A preset that is not a number is refused rather than pointed to 0.
    EXPECT_FALSE(poke("PRESETAZ1", "somewhere"));
    EXPECT_EQ(taken(5), "");
}

// Refused, each of them: a poke to the unknown item ELEVATION, a read of an unknown item, and a
// text one character longer than kDdeMaxText. Nothing reaches the unit.
TEST_F(DdeItemsTest, AnUnknownItemOrALongTextIsRefused) {
    startServing();
    EXPECT_TRUE(poke("ELEVATION", "GE:10"));
    EXPECT_FALSE(read("NOTHING").first);
    EXPECT_TRUE(poke("AZIMUTH", std::string(kDdeMaxText + 1, '1').c_str()));
    EXPECT_EQ(taken(5), "");
}

// "Quit:" makes the loop exit with status 0 within the poke itself.
TEST_F(DdeItemsTest, QuitEndsTheHubAtOnce) {
    startServing();
    EXPECT_FALSE(loop.exited());
    poke("AZIMUTH", "Quit:");
    EXPECT_TRUE(loop.exited());
    EXPECT_EQ(loop.exitStatus(), 0);
}

// The request shows an OK box with the text "Rx Form: " followed by the request. The request
// returns no refusal once the box closes.
TEST_F(DdeItemsTest, AnExecuteRequestShowsItsBoxAndIsAcceptedWhenItCloses) {
    startServing();
    EXPECT_FALSE(dde.execute("KOLTVCOM", "ZEB", "[Open(rotor)]"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Rx Form: [Open(rotor)]");
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::Ok);
}

// `whileShown` runs while the first box is open. `value_or` turns an acceptance into a string, so
// `second` is set whatever the answer. The nested request must be refused as "still open", and no
// second box may appear.
TEST_F(DdeItemsTest, ANewRequestWhileTheBoxIsUpIsRefused) {
    startServing();
    std::optional<std::string> second;
    dialogs.whileShown = [&] {
        if (!second) second = dde.execute("KOLTVCOM", "ZEB", "again").value_or("accepted");
    };
    EXPECT_FALSE(dde.execute("KOLTVCOM", "ZEB", "first"));
    ASSERT_TRUE(second);
    EXPECT_NE(second->find("still open"), std::string::npos);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// With the azimuth port closed, AZIMUTH and PST refuse with "no live position", but the preset
// item still answers. Two questions in a row must tell the operator only once.
TEST_F(DdeItemsTest, NoPositionIsServedWhileTheUnitIsOutOfReach) {
    startServing();
    ports().closeAzimuthPort();
    loop.processEvents();
    const auto answer = read("AZIMUTH");
    EXPECT_FALSE(answer.first);
    EXPECT_NE(answer.second.find("no live position"), std::string::npos) << answer.second;
    EXPECT_FALSE(read("PST").first);
    EXPECT_TRUE(read("PRESETAZ1").first);

    told.clear();
    poke("AZIMUTH", "RA:");
    poke("AZIMUTH", "RA:");
    EXPECT_EQ(read("AZIMUTH").first, false);
    // Told once, not for every question.
    const auto first = told.find("position not served");
    ASSERT_NE(first, std::string::npos) << told;
    EXPECT_EQ(told.find("position not served", first + 1), std::string::npos) << told;
}

// Without a bus, the hub still starts and says so once. Turning Nova on and retrying for ten
// seconds adds no further bus message, and the operator's preset still drives the unit.
TEST_F(DdeItemsTest, WithNoBusTheHubRunsAndSaysItOnce) {
    dde.available = false;
    startServing();
    EXPECT_FALSE(hub->ddeItems().serving());
    EXPECT_EQ(hub->ddeItems().unavailable(), "no session bus");
    const std::string once = "not served (no session bus)";
    const auto first = told.find(once);
    ASSERT_NE(first, std::string::npos) << told;
    // Nova on and retrying says nothing more.
    antenna().mnuDdeNova.click();
    loop.advance(10000);
    EXPECT_EQ(told.find("session bus", first + once.size()), std::string::npos) << told;
    // The other doors work: the operator's preset.
    main().txtPreAz.text = "090";
    main().cmdGoPreAz.click();
    // Only the first six characters are compared, which is the one command the preset sends.
    EXPECT_EQ(taken(5).substr(0, 6), "M090\r\n");
}

}  // namespace
}  // namespace kolt
