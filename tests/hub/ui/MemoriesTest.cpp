/*
 * Tests of the memory table and parking features, driven through the hub's models on test doubles
 * rather than through widgets. Each test sets keys in koltvcom.ini or fields of the settings,
 * clicks model buttons and menu items, and checks the settings, the captions, the file and what
 * device 5 was sent. The fixture reads the file raw, so the exact stored line can be compared with
 * the blank after "=" included. It also filters device 5's traffic down to pointing commands.
 * Auto-parking tests move the virtual clock with loop.advance, so delays of minutes are checked to
 * the millisecond without waiting.
 */
#include "hub/ui/Memories.h"

#include <gtest/gtest.h>

#include <cctype>

#include "hub/ui/AntennaLayout.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

// The names used here without a declaration, such as hub, home, loop, serial, dialogs, state(),
// taken() and useModel(), come from test::HubOnFakes.
class MemoriesTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    MemoriesAndParking& memories() { return hub->memories(); }
    HubSettings& settings() { return hub->settings(); }
    // Reads through a fresh ProfileFile, so a test sees what reached the file rather than what the
    // settings object holds.
    std::string setting(const char* section, const char* key) {
        return ProfileFile(home / "koltvcom.ini").readString(section, key);
    }
    // The line of a key as the file holds it, blanks and all.
    std::string storedLine(const std::string& key) {
        const std::string text = test::readFile(home / "koltvcom.ini");
        // The leading "\n" anchors the match at a line start and the trailing "=" at the key's
        // end, so "Button" cannot match inside a longer key; a key on the file's very first line
        // is not found.
        const std::size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos) return {};
        // Stopping at either CR or LF keeps a Windows line end out of the result; on the last line
        // end is npos, and the huge count that follows makes substr take the rest of the text.
        const std::size_t end = text.find_first_of("\r\n", at + 1);
        // at + 1 skips the newline: for "...\nAngle-1= 70\r\n" this yields "Angle-1= 70".
        return text.substr(at + 1, end - at - 1);
    }
    // Writing straight to the file lets a test prepare keys before hub->start() reads them.
    void setting(const char* section, const char* key, const char* value) {
        ProfileFile(home / "koltvcom.ini").writeString(section, key, value);
    }
    // The pointing commands among what device 5 was sent; the polls left out.
    std::string pointed() {
        std::string out;
        // taken(5) hands over what the device received since the last call, which is why kolt()
        // calls it once to drop the port's opening traffic.
        const std::string all = taken(5);
        for (std::size_t start = 0; start < all.size();) {
            std::size_t end = all.find('\n', start);
            // end points past the '\n', so each kept line keeps its "\r\n"; an unterminated tail
            // runs to the end of the text.
            end = end == std::string::npos ? all.size() : end + 1;
            const std::string line = all.substr(start, end - start);
            // A line counts as pointing only when M or N is followed by a digit, as in "M100\r\n"
            // or "N030\r\n"; every other line is skipped.
            if (line.size() > 1 && (line[0] == 'M' || line[0] == 'N') &&
                std::isdigit(static_cast<unsigned char>(line[1]))) {
                out += line;
            }
            start = end;
        }
        return out;
    }
    // A KOLT-USB unit with both axes on device 5.
    void kolt(bool elevation = true) {
        // Set before the model is chosen and the port opened, so both see the case's value.
        state().firmwareFlags[1] = elevation ? 1 : 0;
        useModel(RotatorModel::KoltUsb);
        openAzimuth(5);
        // Discards what opening the port sent, so a test's own commands are the first thing
        // taken(5) returns.
        taken(5);
    }
};

TEST_F(MemoriesTest, WithoutAMemorySectionTheDefaultsAreUsedAndWritten) {
    hub->start();
    for (int n = 1; n <= 8; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        EXPECT_EQ(settings().memoryNames[i], "Memory-" + std::to_string(n));
        // Default angles follow 40 * n + 30: memory 1 gets 70 and memory 8 gets 350, as the menu
        // captions below repeat.
        EXPECT_EQ(settings().memoryAngles[i], 40 * n + 30);
        EXPECT_EQ(antenna().CmdMemo[i].caption, "Memory-" + std::to_string(n));
    }
    // A menu caption joins the name and the angle with " @ ".
    EXPECT_EQ(antenna().mnuMemo[0].caption, "Memory-1 @ 70");
    EXPECT_EQ(antenna().mnuMemo[7].caption, "Memory-8 @ 350");
    // Numbers are stored with a blank after "=", so they are checked raw through storedLine.
    EXPECT_EQ(storedLine("Angle-1"), "Angle-1= 70");
    EXPECT_EQ(setting("Memory", "Name-8"), "Memory-8");
    EXPECT_EQ(setting("General", "Button"), "1");
    EXPECT_EQ(storedLine("Azimuth Parking"), "Azimuth Parking= 0");
    EXPECT_EQ(antenna().mnuParkAz.caption, "Azimuth: 0");
    EXPECT_EQ(antenna().mnuParkEl.caption, "Elevation: 0");
}

TEST_F(MemoriesTest, TheDialogRoundsAnglesAndRefusesThoseOutOfRange) {
    hub->start();
    antenna().mnuEdit.click();
    MemoryDialog& d = memories().dialog();
    ASSERT_TRUE(d.form.visible);
    EXPECT_EQ(d.helpTopic, 2200);
    EXPECT_EQ(d.form.caption, "Memory Setup");
    // A bearing out of range is refused whole: the dialog stays, nothing is stored.
    for (const char* refused : {"400", "-1", "361"}) {
        // Only the first angle is wrong; the name typed beside it shows that a refusal stores no
        // field at all.
        d.txtAngle[0].text = refused;
        d.txtMemory[0].text = "Europe";
        dialogs.messages.clear();
        d.cmdOK.click();
        EXPECT_TRUE(d.form.visible) << refused;
        ASSERT_EQ(dialogs.messages.size(), 1u) << refused;
        // The message names the memory whose angle was refused.
        EXPECT_EQ(dialogs.messages[0].text, "Memory-1: the angle must be 0 to 360");
        EXPECT_EQ(settings().memoryNames[0], "Memory-1");
        EXPECT_EQ(setting("Memory", "Name-1"), "Memory-1");
    }
    const struct {
        const char* typed;
        int stored;
    } angles[] = {{"0", 0}, {"359.5", 360}, {" 45x", 45}, {"-0", 0},
                  {"", 0},  {"180.5", 180}, {"abc", 0},   {"360", 360}};
    // Each of the eight boxes gets one case. As the cases show, halves go to the even neighbour
    // (359.5 to 360, 180.5 to 180), a leading blank and trailing junk are dropped (" 45x" to 45),
    // "-0" passes though "-1" is refused, and text with no number, or none at all, stores 0.
    for (std::size_t i = 0; i < 8; ++i)
        d.txtAngle[i].text = angles[i].typed;
    dialogs.messages.clear();
    d.cmdOK.click();
    EXPECT_FALSE(d.form.visible);
    EXPECT_TRUE(dialogs.messages.empty());
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(settings().memoryAngles[i], angles[i].stored) << angles[i].typed;
    // "Europe", left in the first name box by the refused tries, is kept by this accepted OK.
    EXPECT_EQ(antenna().CmdMemo[0].caption, "Europe");
    EXPECT_EQ(antenna().mnuMemo[1].caption, "Memory-2 @ 360");
    EXPECT_EQ(setting("Memory", "Name-1"), "Europe");
    // Angle-2 holds 359.5 rounded to 360, the top of the range, written with the usual blank.
    EXPECT_EQ(storedLine("Angle-2"), "Angle-2= 360");
    EXPECT_EQ(storedLine("Angle-1"), "Angle-1= 0");
}

TEST_F(MemoriesTest, CancelLeavesTheTableAsItWas) {
    // Set directly before the dialog opens, so it fills its boxes from them.
    settings().memoryNames[2] = "Japan";
    settings().memoryAngles[2] = 35;
    antenna().mnuEdit.click();
    MemoryDialog& d = memories().dialog();
    EXPECT_EQ(d.txtMemory[2].text, "Japan");
    d.txtMemory[2].text = "Nowhere";
    d.txtAngle[2].text = "99";
    // The edits are only in the boxes; Cancel must discard them.
    d.cmdCancel.click();
    EXPECT_FALSE(d.form.visible);
    EXPECT_EQ(settings().memoryNames[2], "Japan");
    EXPECT_EQ(settings().memoryAngles[2], 35);
    // After Cancel the boxes show the table again, the angle as a plain "35" with no padding.
    EXPECT_EQ(d.txtMemory[2].text, "Japan");
    EXPECT_EQ(d.txtAngle[2].text, "35");
}

TEST_F(MemoriesTest, ARecallPointsTheAntennaFromButtonAndMenu) {
    kolt(false);
    settings().memoryAngles[3] = 190;
    // The button and the menu item at the same index recall the stored angle, and each sends one M
    // command with the bearing.
    antenna().CmdMemo[3].click();
    EXPECT_EQ(antenna().AG_Az.needle[1], 190);
    // The preset box shows the bearing unpadded, as "190".
    EXPECT_EQ(main().txtPreAz.text, "190");
    EXPECT_EQ(taken(5), "M190\r\n");
    settings().memoryAngles[4] = 230;
    antenna().mnuMemo[4].click();
    EXPECT_EQ(taken(5), "M230\r\n");
}

TEST_F(MemoriesTest, MemoryButtonsShowOnlyBesideTheAzimuthDialAlone) {
    const struct {
        RotatorModel model;
        bool elevationAxis;  // the unit's, the remote side's or the board's
        bool forceAzimuth;
        bool alone;
    } cases[] = {
        {RotatorModel::AzimuthElevation, false, false, false},
        {RotatorModel::Azimuth, false, false, true},
        {RotatorModel::Elevation, false, false, false},
        {RotatorModel::Combo, false, false, false},
        {RotatorModel::Combo, false, true, true},  // "Display only Azimuth"
        {RotatorModel::RemoteTcp, false, false, true},
        {RotatorModel::RemoteTcp, true, false, false},
        {RotatorModel::RemoteTcp, true, true, true},
        {RotatorModel::ZebSe, true, false, false},
        {RotatorModel::ZebSe, false, false, true},
        {RotatorModel::KoltUsb, false, false, true},
        {RotatorModel::KoltUsb, true, false, false},
        {RotatorModel::KoltUsb, true, true, true},
    };
    for (const auto& c : cases) {
        for (const bool checked : {true, false}) {
            // Each pass starts a fresh hub, so no case inherits the layout of the one before.
            reset();
            // One elevation flag is copied into every source a model may consult (unit flags,
            // remote side, board axes), so one table column covers all models.
            state().firmwareFlags[1] = c.elevationAxis ? 1 : 0;
            state().remoteHasElevation = c.elevationAxis;
            state().boardRunning = true;
            state().boardAxes = c.elevationAxis ? 2 : 1;
            state().forceAzimuthOnly = c.forceAzimuth;
            antenna().mnuButton.checked = checked;
            // The model is chosen last, once every input it may read is set.
            useModel(c.model);
            const int model = static_cast<int>(c.model);
            EXPECT_EQ(memories().azimuthDialAlone(), c.alone) << model;
            // Memory buttons need both a lone azimuth dial and the checked option: Combo with
            // forceAzimuth shows them only on the checked pass.
            EXPECT_EQ(antenna().CmdMemo[0].visible, c.alone && checked) << model;
            EXPECT_EQ(antenna().CmdMemo[7].visible, c.alone && checked) << model;
            // The preset box stays without the buttons: typing a bearing is
            // the keyboard's way to point.
            EXPECT_EQ(antenna().txtPreset.visible, c.model != RotatorModel::Elevation) << model;
            // Unlike the memory buttons, Stop, the option's menu entry and its separator follow
            // the lone dial whether or not the option is checked.
            EXPECT_EQ(antenna().CmdStop.visible, c.alone) << model;
            EXPECT_EQ(antenna().mnuButton.visible, c.alone) << model;
            EXPECT_EQ(antenna().mnuButtonSeparator.visible, c.alone) << model;
        }
    }
}

TEST_F(MemoriesTest, TheMemoryButtonsOptionIsStoredAndLaysTheWindowOut) {
    setting("General", "Button", "0");
    setting("Prosistel", "Model", "1");
    hub->start();
    EXPECT_FALSE(antenna().mnuButton.checked);
    EXPECT_FALSE(antenna().CmdMemo[0].visible);
    // One click toggles the option, writes "Button= 1" at once and lays the window out again.
    antenna().mnuButton.click();
    EXPECT_TRUE(antenna().mnuButton.checked);
    EXPECT_TRUE(antenna().CmdMemo[0].visible);
    EXPECT_EQ(storedLine("Button"), "Button= 1");
    // Room for the buttons beside a square dial.
    EXPECT_EQ(antenna().AG_Az.rect.width, antenna().AG_Az.rect.height);
    EXPECT_GE(antenna().CmdMemo[0].rect.left, antenna().AG_Az.rect.width);
    antenna().mnuButton.click();
    EXPECT_EQ(storedLine("Button"), "Button= 0");
    // Without buttons the dial spreads across the form less three layout margins.
    EXPECT_EQ(antenna().AG_Az.rect.width, antenna().form.width - 3 * kLayoutMargin);
}

TEST_F(MemoriesTest, ParkingInputBoxesInEnglishAndSpanish) {
    const struct {
        int language;
        MenuItem AntennaWindow::*item;
        const char* prompt;
        const char* title;
    } cases[] = {
        {0, &AntennaWindow::mnuSetParking, "Enter a new Azimuth Parking Value: ", "Parking Set"},
        {0, &AntennaWindow::mnuSetParkingEl,
         "Enter a new Elevation Parking Value: ", "Parking Set"},
        {2, &AntennaWindow::mnuSetParking,
         "Introduce un nuevo valor de Parking Acimut: ", "Puesta Parking"},
        {2, &AntennaWindow::mnuSetParkingEl,
         "Introduce un nuevo valor de Parking Elevacion: ", "Puesta Parking"},
        {0, &AntennaWindow::mnuAutoParking,
         "Enter the timer for auto-parking: ", "Parking Timer (0-999) in seconds"},
        {2, &AntennaWindow::mnuAutoParking,
         "Introduce el temporizador para realizar el auto-parking: ",
         "Temporizador para el auto parking automático (0-999 seg)"},
    };
    for (const auto& c : cases) {
        reset();
        dialogs.inputs.clear();
        // Set after reset(), so the fresh hub's memories object uses the case's language.
        memories().language = c.language;
        settings().azimuthParking = 15;
        settings().elevationParking = 15;
        settings().autoParkingDelay = 15;
        // A pointer to member picks which menu item of the antenna window the case clicks.
        MenuItem& item = antenna().*c.item;
        item.visible = true;
        item.click();
        ASSERT_EQ(dialogs.inputs.size(), 1u);
        EXPECT_EQ(dialogs.inputs[0].prompt, c.prompt);
        EXPECT_EQ(dialogs.inputs[0].title, c.title);
        // Each box offers the current value, 15 for all three settings here.
        EXPECT_EQ(dialogs.inputs[0].defaultText, "15");
    }
}

TEST_F(MemoriesTest, ParkingValuesAreCheckedStoredAndCaptioned) {
    const struct {
        MenuItem AntennaWindow::*item;
        std::optional<std::string> answer;
        int azimuth, elevation;  // stored afterwards, from 15 and 15
        const char* caption;
    } cases[] = {
        {&AntennaWindow::mnuSetParkingEl, "120", 15, 120, "Elevation: 120"},
        {&AntennaWindow::mnuSetParkingEl, "181", 15, 15, "Elevation: 15"},
        {&AntennaWindow::mnuSetParking, "360", 360, 15, "Azimuth: 360"},
        {&AntennaWindow::mnuSetParking, "361", 15, 15, "Azimuth: 15"},
        {&AntennaWindow::mnuSetParking, "-1", 15, 15, "Azimuth: 15"},
        {&AntennaWindow::mnuSetParking, std::nullopt, 15, 15, "Azimuth: 15"},      // Cancel
        {&AntennaWindow::mnuSetParkingEl, std::nullopt, 15, 15, "Elevation: 15"},  // Cancel
        {&AntennaWindow::mnuSetParking, "north", 0, 15, "Azimuth: 0"},
        {&AntennaWindow::mnuSetParking, "89.5", 90, 15, "Azimuth: 90"},
    };
    // As the cases show, azimuth is accepted up to 360, elevation is refused at 181, and -1 is
    // refused. A cancelled box (nullopt) changes nothing, text with no number stores 0, and 89.5
    // rounds to 90.
    for (const auto& c : cases) {
        reset();
        settings().azimuthParking = 15;
        settings().elevationParking = 15;
        // Captions are built from the 15s first, so a refused value leaves "Azimuth: 15" rather
        // than a default.
        memories().loadParkingCaptions();
        // The answer is queued before the click, since the input box takes its reply from this
        // queue.
        dialogs.inputAnswers.push_back(c.answer);
        (antenna().*c.item).click();
        EXPECT_EQ(settings().azimuthParking, c.azimuth) << c.answer.value_or("(cancel)");
        EXPECT_EQ(settings().elevationParking, c.elevation) << c.answer.value_or("(cancel)");
        // The caption checked belongs to the axis the case edited.
        const MenuItem& caption =
            c.item == &AntennaWindow::mnuSetParkingEl ? antenna().mnuParkEl : antenna().mnuParkAz;
        EXPECT_EQ(caption.caption, c.caption) << c.answer.value_or("(cancel)");
    }
    // A stored change writes all three parking keys with their blank.
    EXPECT_EQ(storedLine("Azimuth Parking"), "Azimuth Parking= 90");
    EXPECT_EQ(storedLine("Elevation Parking"), "Elevation Parking= 15");
    EXPECT_EQ(storedLine("Auto Parking Timer"), "Auto Parking Timer= 0");
}

TEST_F(MemoriesTest, ParkingPointsBothAxes) {
    kolt();
    // Both axes come from the stored parking values and reach device 5 as separate commands.
    settings().azimuthParking = 100;
    settings().elevationParking = 30;
    antenna().mnuParkAz.click();
    EXPECT_EQ(taken(5), "M100\r\n");
    EXPECT_EQ(main().txtPreAz.text, "100");
    antenna().mnuParkEl.click();
    // The elevation goes out zero-padded to three digits, "N030".
    EXPECT_EQ(taken(5), "N030\r\n");
    EXPECT_EQ(antenna().AG_EL.needle[1], 30);
}

TEST_F(MemoriesTest, AutoParkingOnceAfterTheDelayOfEachIdlePeriod) {
    // The keys are written before start so the hub reads them on its first load.
    setting("General", "Auto Parking", "1");
    setting("General", "Auto Parking Timer", "60");
    setting("General", "Azimuth Parking", "100");
    setting("General", "Elevation Parking", "30");
    hub->start();
    kolt();
    EXPECT_TRUE(antenna().mnuAutoParking.visible);
    // The caption carries the delay in seconds.
    EXPECT_EQ(antenna().mnuAutoParking.caption, "Auto Parking ON (60)");
    // Nothing parks before a tracking program has pointed the antenna.
    loop.advance(120'000);
    EXPECT_EQ(pointed(), "");

    std::vector<std::int64_t> sentAt;
    // Records the virtual time of each pointing write, to measure the gap between the two axes.
    serial.device(5)->onWrite = [&](const std::string& bytes) {
        if (bytes[0] == 'M' || bytes[0] == 'N') sentAt.push_back(loop.elapsedMs());
    };
    state().autoParkingIdle = 0;  // a tracking command
    // One second short of the 60 s delay nothing is sent; the next second brings both axes.
    loop.advance(59'000);
    EXPECT_EQ(pointed(), "");
    loop.advance(1'000);
    EXPECT_EQ(pointed(), "M100\r\nN030\r\n");
    ASSERT_EQ(sentAt.size(), 2u);
    EXPECT_EQ(sentAt[1] - sentAt[0], 200);  // the elevation follows 200 ms later
    // Five more idle minutes send nothing again.
    loop.advance(300'000);
    EXPECT_EQ(pointed(), "");  // once per idle period

    // A new tracking command opens a new idle period, which parks again once its delay has passed.
    state().autoParkingIdle = 0;
    loop.advance(61'000);
    EXPECT_EQ(pointed(), "M100\r\nN030\r\n");
}

TEST_F(MemoriesTest, AutoParkingWithADelayOfZeroNeverParks) {
    setting("General", "Auto Parking", "1");
    setting("General", "Auto Parking Timer", "0");
    hub->start();
    kolt();
    EXPECT_EQ(antenna().mnuAutoParking.caption, "Auto Parking ON (0)");
    state().autoParkingIdle = 0;
    loop.advance(10'000);
    // A zero delay parks nothing, even after ten seconds.
    EXPECT_EQ(pointed(), "");
    // A delay chosen in the menu is stored and restarts the count full.
    dialogs.inputAnswers.push_back("30");
    antenna().mnuAutoParking.click();
    EXPECT_EQ(antenna().mnuAutoParking.caption, "Auto Parking ON (30)");
    EXPECT_EQ(state().autoParkingIdle, 30);
    EXPECT_EQ(storedLine("Auto Parking Timer"), "Auto Parking Timer= 30");
    // 1000 lies outside the 0-999 range named in the box's title and is refused, so 30 stays.
    dialogs.inputAnswers.push_back("1000");
    antenna().mnuAutoParking.click();
    EXPECT_EQ(hub->settings().autoParkingDelay, 30);
    // Cancel (and every box of a headless hub) keeps the delay.
    antenna().mnuAutoParking.click();
    EXPECT_EQ(hub->settings().autoParkingDelay, 30);
    EXPECT_EQ(storedLine("Auto Parking Timer"), "Auto Parking Timer= 30");
}

TEST_F(MemoriesTest, AutoParkingOffHidesItsEntry) {
    hub->start();
    // Auto parking is off unless configured: its menu entry stays hidden and its timer is not
    // running.
    EXPECT_FALSE(antenna().mnuAutoParking.visible);
    EXPECT_FALSE(timers().TmrAutoParking->isActive());
}

}  // namespace
}  // namespace kolt
