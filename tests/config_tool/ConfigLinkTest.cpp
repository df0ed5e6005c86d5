// The exchange with the unit: identify, read the memory, poll the sensor;
// against the simulated unit and against scripted replies.

#include "config_tool/ConfigLink.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/ToolOnFakes.h"
#include "support/UnitImages.h"

namespace kolt {
namespace {

using Commands = std::vector<std::string>;

// Fixture for the link tests. It runs on the same fakes, either against a simulated unit or
// against a bare device whose replies the test scripts.
class ConfigLinkTest : public ::testing::Test, public test::ToolOnFakes {
  protected:
    ConfigurationLink& link() { return tool->link(); }
    UnitParameters& unitParameters() { return tool->unit(); }

    // A port with nothing but scripted replies at the far end.
    FakeSerialDevice& scripted(int port = 5) {
        // This device has no simulated unit behind it. Only what the test passes to deviceSends
        // comes back, and opening the port starts the link in the Identify state.
        FakeSerialDevice& d = serial.addDevice(port);
        open(port);
        return d;
    }
    // The commands the device got, one per line.
    static Commands linesOf(std::string& written) {
        Commands out;
        std::size_t at = 0;
        for (std::size_t end; (end = written.find("\r\n", at)) != std::string::npos; at = end + 2)
            out.push_back(written.substr(at, end - at));
        written.clear();
        return out;
    }
    // Writes entries as "AA:BB " with a line break after each address ending in F, plus a final
    // CRLF. A lastAddress below 7F leaves off the tail, as the truncated-image test needs.
    static std::string imageText(const EepromImage& image, int lastAddress = 0x7F) {
        std::string text;
        for (int a = 0; a <= lastAddress; ++a) {
            text += hexPair(a) + ":" + hexPair(image[static_cast<std::size_t>(a)]) + " ";
            if (a % 16 == 15) text += "\r\n";
        }
        return text + "\r\n";
    }
    // Bytes 0x04 and 0x05 hold 0x68 and 1, which is 0x0168 = 360 read low byte first. This is the
    // total rotation the tests expect back.
    static EepromImage sealedImage() {
        EepromImage image{};
        image[0x00] = 20;
        image[0x02] = 0xE8;
        image[0x03] = 3;
        image[0x04] = 0x68;
        image[0x05] = 1;
        return test::sealed(image);
    }
};

TEST_F(ConfigLinkTest, IdentifiesReadsTheMemoryThenPollsTheSensor) {
    sim::UnitOptions o;
    o.firmware = "2.3H";
    o.startAzimuth = 180;
    attach(5, o);
    int readings = 0;
    link().hooks.showLiveAdc = [&] { ++readings; };
    open(5);
    EXPECT_EQ(link().state(), LinkState::Identify);
    // The Identify state ticks every 1000 ms, and its first tick sends "O".
    EXPECT_EQ(link().timer().interval(), 1000);
    loop.advance(1000);
    EXPECT_EQ(takeCommands(), (Commands{"O"}));
    // 100 ms is enough for the simulated unit's reply to arrive and move the link on.
    loop.advance(100);
    EXPECT_EQ(link().state(), LinkState::ReadImage);
    // The ReadImage state ticks every 500 ms.
    EXPECT_EQ(link().timer().interval(), 500);
    EXPECT_EQ(tool->window().form.panels.version, "Ver. 2.3H");
    EXPECT_TRUE(unitParameters().hasElevation);
    loop.advance(500);
    EXPECT_EQ(link().state(), LinkState::LiveAdc);
    EXPECT_EQ(unitParameters().azimuth.cwLimit, 1000);
    EXPECT_EQ(unitParameters().elevation.totalRotation, 180);
    EXPECT_TRUE(link().lastChecksumHeld());
    // "T1" once before the first reading of each image read, then "CB" on
    // every tick.
    loop.advance(2000);
    Commands sent = takeCommands();
    ASSERT_GE(sent.size(), 5u);
    // "FI" requests the image and "FR" follows it. "T1" is sent once, then "CB" starts.
    EXPECT_EQ(Commands(sent.begin(), sent.begin() + 4), (Commands{"FI", "FR", "T1", "CB"}));
    // From index 3 on, every command is "CB", and each one produced exactly one showLiveAdc call.
    EXPECT_EQ(std::count(sent.begin() + 3, sent.end(), "CB"), sent.end() - sent.begin() - 3);
    EXPECT_EQ(readings, sent.end() - sent.begin() - 3);
    EXPECT_EQ(unitParameters().azimuth.liveAdc, 510);  // 20 + 180 × 980 / 360
    // readAgain sends "FR" straight away. A later tick repeats the sequence "FI", "FR", "T1",
    // "CB".
    link().readAgain();
    loop.advance(3000);
    sent = takeCommands();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0], "FR");
    const auto fi = std::find(sent.begin(), sent.end(), "FI");
    ASSERT_NE(fi, sent.end());
    EXPECT_EQ(Commands(fi, fi + 4), (Commands{"FI", "FR", "T1", "CB"}));
}

TEST_F(ConfigLinkTest, TheFirmwareDecidesTheTerminalModeOrRefusesTheUnit) {
    const struct {
        const char* reply;
        int number;
        bool terminalMode;
        bool refused;
    } cases[] = {
        {"Ver2.1c Firm:10", 2103, false, false},
        {"Ver2.1D Firm:10", 2104, false, false},
        {"Ver2.3H Firm:11", 2308, true, false},
        {"Ver2.0Z Firm:11", 2026, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The device is removed after reset so that scripted() can add a fresh one on port 5.
        reset();
        serial.removeDevice(5);
        dialogs.messages.clear();
        FakeSerialDevice& d = scripted();
        bool refused = false;
        link().hooks.firmwareRefused = [&] { refused = true; };
        loop.advance(1000);
        serial.deviceSends(5, std::string("ZEB-USB by TOVRA\r\n") + c.reply + "\r\n");
        EXPECT_EQ(unitParameters().firmwareNumber, c.number);
        EXPECT_EQ(link().terminalMode(), c.terminalMode);
        EXPECT_EQ(refused, c.refused);
        if (c.refused) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text,
                      "You need a KOLT-USB Unit with a newer firmware release as V2.1c!\r\n"
                      "Your firmware release is not supported by this tool, so you must "
                      "update it!");
            // Drains what was written up to the refusal, so the next check sees only later writes.
            linesOf(d.written);
            loop.advance(3000);
            EXPECT_TRUE(linesOf(d.written).empty());  // nothing more goes to the unit
        } else {
            EXPECT_EQ(link().state(), LinkState::ReadImage);
            // Characters 3 to 6 of the reply are the version. Only the lower-case "2.1c" is stored
            // differently, as "2.1C".
            EXPECT_EQ(unitParameters().version, std::string(c.reply).substr(3, 4) == "2.1c"
                                                    ? "2.1C"
                                                    : std::string(c.reply).substr(3, 4));
        }
    }
}

TEST_F(ConfigLinkTest, TheElevationAxisComesFromTheSecondDigitAfterFirm) {
    for (const auto& [reply, axis] :
         {std::pair{"Ver2.3H Firm:11\r\n", true}, std::pair{"Ver2.3H Firm:10\r\n", false}}) {
        reset();
        serial.removeDevice(5);
        scripted();
        // hasElevation starts as the opposite of the expected value, so the check proves the reply
        // set it.
        unitParameters().hasElevation = !axis;
        serial.deviceSends(5, std::string("ZEB-USB by TOVRA\r\n") + reply);
        EXPECT_EQ(unitParameters().hasElevation, axis) << reply;
    }
    // A version without "Firm:" leaves the axis as it was; a banner alone
    // waits for its version.
    serial.deviceSends(5, "Ver2.3H\r\n");
    EXPECT_FALSE(unitParameters().hasElevation);
    reset();
    serial.removeDevice(5);
    scripted();
    // The banner ends with a bare CR, so the link stays in Identify.
    serial.deviceSends(5, "ZEB-USB by TOVRA\r");
    EXPECT_EQ(link().state(), LinkState::Identify);
}

TEST_F(ConfigLinkTest, AnImageSplitOverLinesCompletesOnItsLastAddress) {
    FakeSerialDevice& d = scripted();
    serial.deviceSends(5, "ZEB-USB by TOVRA\r\nVer2.1D Firm:10\r\n");
    const EepromImage image = sealedImage();
    const std::string text = imageText(image);
    // The split falls at "40:", so the first arrival ends in the middle of the image. Completion
    // depends on address 7F arriving.
    const std::size_t half = text.find("40:");
    loop.advance(500);
    serial.deviceSends(5, text.substr(0, half));
    EXPECT_EQ(link().state(), LinkState::ReadImage);
    EXPECT_TRUE(link().progress.form.visible);
    serial.deviceSends(5, text.substr(half));
    EXPECT_EQ(link().state(), LinkState::LiveAdc);
    EXPECT_FALSE(link().progress.form.visible);
    EXPECT_EQ(tool->image(), image);
    EXPECT_EQ(unitParameters().azimuth.totalRotation, 360);
    // "FR" is the last command written once the image is complete.
    EXPECT_EQ(linesOf(d.written).back(), "FR");
}

TEST_F(ConfigLinkTest, AnImageWithoutItsLastAddressIsAskedForAgain) {
    FakeSerialDevice& d = scripted();
    loop.advance(1000);
    serial.deviceSends(5, "ZEB-USB by TOVRA\r\nVer2.1D Firm:10\r\n");
    loop.advance(500);
    serial.deviceSends(5, imageText(sealedImage(), 0x7E));
    EXPECT_EQ(link().state(), LinkState::ReadImage);
    // "O" came from the first Identify tick and "FI" from the first ReadImage tick.
    EXPECT_EQ(linesOf(d.written), (Commands{"O", "FI"}));
    // Ten ticks of waiting, then "FI" again: 5.5 s at 500 ms.
    loop.advance(5000);
    EXPECT_TRUE(linesOf(d.written).empty());
    loop.advance(500);
    EXPECT_EQ(linesOf(d.written), (Commands{"FI"}));
}

TEST_F(ConfigLinkTest, AWrongChecksumIsToldAndTheImageShownAllTheSame) {
    scripted();
    serial.deviceSends(5, "ZEB-USB by TOVRA\r\nVer2.1D Firm:10\r\n");
    EepromImage image = sealedImage();
    image[0x7D] = 0x40;  // outside the sum: still right
    serial.deviceSends(5, imageText(image));
    loop.advance(500);  // the tick takes what the version line left waiting
    EXPECT_EQ(link().state(), LinkState::LiveAdc);
    EXPECT_TRUE(dialogs.messages.empty());
    link().readImage();
    // A byte inside the summed range, so the stored checksum no longer holds.
    image[0x10] = 7;  // inside the sum
    serial.deviceSends(5, imageText(image));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The CheckSum of the EEPROM is invalid\r\nIt's possible some data could be "
              "corrupted");
    EXPECT_EQ(link().state(), LinkState::LiveAdc);
    // The bad sum only raises a message. 0x10's value 7 is still decoded as the resolution.
    EXPECT_EQ(unitParameters().azimuth.resolution, 7);
}

TEST_F(ConfigLinkTest, SensorLinesAndSeveralLinesInOneArrival) {
    scripted();
    serial.deviceSends(5, "ZEB-USB by TOVRA\r\nVer2.1D Firm:10\r\n");
    serial.deviceSends(5, imageText(sealedImage()));
    loop.advance(500);
    ASSERT_EQ(link().state(), LinkState::LiveAdc);
    serial.deviceSends(5, "ADC-B: 512 498\r\n");
    EXPECT_EQ(unitParameters().azimuth.liveAdc, 512);
    EXPECT_EQ(unitParameters().elevation.liveAdc, 498);
    serial.deviceSends(5, "ADC-B: 600\r\n");  // one value: ignored
    EXPECT_EQ(unitParameters().azimuth.liveAdc, 512);
    // Two lines arrive together. Both are parsed, and the last one's values are kept.
    serial.deviceSends(5, "ADC-B: 100 200\r\nADC-B: 300 400\r\n");
    EXPECT_EQ(unitParameters().azimuth.liveAdc, 300);
    EXPECT_EQ(unitParameters().elevation.liveAdc, 400);
}

TEST_F(ConfigLinkTest, TwoAutomaticPasswordAnswersThenTheDialog) {
    FakeSerialDevice& d = scripted();
    link().storedPassword = "secret";
    int asked = 0;
    link().hooks.askPassword = [&] { ++asked; };
    serial.deviceSends(5, "Password:\r\nPassword:\r\nPassword:\r\n");
    // The stored password is sent in upper case, followed by "O", for the first two prompts. The
    // third prompt opens the dialog instead.
    EXPECT_EQ(linesOf(d.written), (Commands{"SECRET", "O", "SECRET", "O"}));
    EXPECT_EQ(asked, 1);
    // Without a stored password the dialog comes at once.
    link().storedPassword.clear();
    serial.deviceSends(5, "Password:\r\n");
    EXPECT_EQ(asked, 2);
    // While the dialog is shown, nothing is written to the device.
    EXPECT_TRUE(linesOf(d.written).empty());
}

TEST_F(ConfigLinkTest, ASilentUnitIsAskedEveryEleventhTickAndReportedOnTheFifth) {
    FakeSerialDevice& d = scripted();
    loop.advance(1000);
    EXPECT_EQ(linesOf(d.written), (Commands{"O"}));
    loop.advance(10000);
    EXPECT_TRUE(linesOf(d.written).empty());
    loop.advance(1000);
    EXPECT_EQ(linesOf(d.written), (Commands{"O"}));
    // At 1000 ms per tick, "O" goes out at 23 s and 34 s. The tick at 45 s, the fifth attempt,
    // shows the critical message and sends no "O". Asking resumes at 56 s.
    loop.advance(33000);  // the third, fourth and fifth attempts
    EXPECT_EQ(linesOf(d.written), (Commands{"O", "O"}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "KOLT-USB unit doesn't response");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    loop.advance(11000);
    EXPECT_EQ(linesOf(d.written), (Commands{"O"}));  // and it goes on asking
}

TEST_F(ConfigLinkTest, NothingIsSentWhileSendingIsNotAllowedOrThePortIsClosed) {
    FakeSerialDevice& d = scripted();
    link().setSendingAllowed(false);
    link().sendToUnit("FAA450");
    // When sending is not allowed, the command is dropped rather than held back for later.
    EXPECT_TRUE(d.written.empty());
    link().setSendingAllowed(true);
    tool->port().close();
    link().sendToUnit("FAA450");
    EXPECT_TRUE(d.written.empty());
}

TEST_F(ConfigLinkTest, AFileLoadWritesEveryByteThenReadsTheUnit) {
    FakeSerialDevice& d = scripted();
    serial.deviceSends(5, "ZEB-USB by TOVRA\r\nVer2.1D Firm:10\r\n");
    serial.deviceSends(5, imageText(sealedImage()));
    loop.advance(500);
    ASSERT_EQ(link().state(), LinkState::LiveAdc);
    linesOf(d.written);
    EepromImage file = sealedImage();
    file[0x04] = 0xC2;  // 450
    // The pending flag is set before the load. Loading a good file clears it.
    link().setUploadPending(true);
    link().loadImageText(configurationFileText(file), ImageSource::File);
    const Commands sent = linesOf(d.written);
    // 128 "FO" writes, then two "FR" commands, and the total rotation of 450 is decoded from the
    // file.
    ASSERT_EQ(sent.size(), 130u);
    EXPECT_EQ(sent[0], "FO00:14");
    EXPECT_EQ(sent[4], "FO04:C2");
    EXPECT_EQ(sent[127].substr(0, 5), "FO7F:");
    EXPECT_EQ(sent[128], "FR");
    EXPECT_EQ(sent[129], "FR");
    EXPECT_FALSE(link().uploadPending());
    EXPECT_EQ(unitParameters().azimuth.totalRotation, 450);
}

TEST_F(ConfigLinkTest, TheOffsetTablesGoOutWholeAsSignedBytes) {
    FakeSerialDevice& d = scripted();
    unitParameters().azimuthOffsets[0] = -10;
    unitParameters().azimuthOffsets[25] = 3;
    unitParameters().elevationOffsets[9] = -1;
    // The azimuth table has 26 signed bytes at 0x28 to 0x41. -10 becomes F6, 3 becomes 03, and
    // unset entries are 00. A closing "FR" makes 27 commands.
    link().uploadAzimuthOffsets();
    Commands sent = linesOf(d.written);
    ASSERT_EQ(sent.size(), 27u);
    EXPECT_EQ(sent[0], "FO28:F6");
    EXPECT_EQ(sent[1], "FO29:00");
    EXPECT_EQ(sent[25], "FO41:03");
    EXPECT_EQ(sent[26], "FR");
    EXPECT_EQ(link().progress.value, 96);
    EXPECT_FALSE(link().progress.form.visible);
    // The elevation table has 10 bytes at 0x49 to 0x52, where -1 becomes FF. A closing "FR" makes
    // 11 commands.
    link().uploadElevationOffsets();
    sent = linesOf(d.written);
    ASSERT_EQ(sent.size(), 11u);
    EXPECT_EQ(sent[0], "FO49:00");
    EXPECT_EQ(sent[9], "FO52:FF");
    EXPECT_EQ(sent[10], "FR");
}

}  // namespace
}  // namespace kolt
