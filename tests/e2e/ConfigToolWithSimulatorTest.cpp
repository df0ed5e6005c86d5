// The configuration tool's window model on the real platform layer against a
// koltsim process on a real pseudo-terminal: what the operator does in the
// window reaches the unit's memory.

#include <gtest/gtest.h>

#include <memory>

#include "config_tool/ConfigTool.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtSerialPort.h"
#include "support/ChildProcess.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

using test::waitFor;

class ConfigToolWithSimulatorTest : public ::testing::Test {
  protected:
    ConfigToolWithSimulatorTest()
        : sim(KOLTSIM_PATH, {"--com", "5", "--port-dir", (home / "ports").string(), "--eeprom",
                             (home / "unit.bin").string(), "--azimuth", "90", "--verbose"}),
          serialPorts(PortDirectory(home / "ports")),
          tool({loop, serialPorts, dialogs, processes},
               {home.path(), home / "ports", home / "bin", {"/C=5"}}) {
        tool.link().hooks.imageDecoded = [this, shown = tool.link().hooks.imageDecoded] {
            fireEvent(shown);
            ++images;
        };
    }

    bool nextImage(int limitMs = 15000) {
        const int before = images;
        return waitFor([&] { return images > before && tool.link().state() == LinkState::LiveAdc; },
                       limitMs);
    }
    // The unit's kept memory, as its file holds it.
    std::string keptByte(std::size_t address) {
        return hexPair(static_cast<unsigned char>(test::readFile(home / "unit.bin").at(address)));
    }

    test::TempDir home;
    test::ChildProcess sim;
    QtEventLoop loop;
    QtSerialPortFactory serialPorts;
    ScriptedDialogs dialogs;
    FakeProcesses processes;
    ConfigTool tool;
    int images = 0;
};

TEST_F(ConfigToolWithSimulatorTest, TheWindowReadsEditsSavesAndLoadsTheUnit) {
    ASSERT_TRUE(sim.waitForOutput("linked as")) << sim.output();
    tool.start();
    ASSERT_TRUE(tool.port().isOpen());
    ASSERT_TRUE(nextImage()) << sim.outputSoFar();
    SetupForm& f = tool.window().form;
    EXPECT_EQ(f.panels.version, "Ver. 2.3H");
    EXPECT_EQ(f.cmbTotal.text, "360");
    EXPECT_TRUE(f.cmdOK.enabled);
    // The live reading follows the antenna at 90°: 20 + 90 × 980 / 360.
    ASSERT_TRUE(waitFor([&] { return f.lblADC.caption == "265"; }, 5000)) << f.lblADC.caption;
    EXPECT_EQ(f.lblDisplay.caption, "90.0º");

    f.cmbTotal.commit("450");
    f.cmdOK.click();
    ASSERT_TRUE(waitFor([&] { return sim.waitForOutput("memory kept", 10); }, 5000));
    EXPECT_EQ(keptByte(0x04), "C2");

    const auto file = home / "station.kolt";
    dialogs.fileAnswers = {file.string()};
    f.closeLogFile.click();
    EXPECT_EQ(test::readFile(file).substr(24, 6), "04:C2 ");

    // Back to the defaults, then the file loaded: the unit holds 450 again.
    dialogs.messageAnswers = {MessageAnswer::Yes};
    f.defecto.click();
    ASSERT_TRUE(nextImage());
    EXPECT_EQ(tool.unit().azimuth.totalRotation, 360);
    dialogs.fileAnswers = {file.string()};
    f.openLogFile.click();
    EXPECT_EQ(tool.unit().azimuth.totalRotation, 450);
    f.CmdCancel.click();  // "Read"
    ASSERT_TRUE(nextImage());
    EXPECT_EQ(tool.unit().azimuth.totalRotation, 450);
    EXPECT_EQ(keptByte(0x04), "C2");
    EXPECT_TRUE(dialogs.messages.size() == 1) << dialogs.messages.size();  // the question only
}

TEST_F(ConfigToolWithSimulatorTest, OffsetsAndOptionsFromTheirWindowsReachTheUnit) {
    ASSERT_TRUE(sim.waitForOutput("linked as")) << sim.output();
    tool.start();
    ASSERT_TRUE(nextImage()) << sim.outputSoFar();
    SetupForm& f = tool.window().form;
    f.CmdOffset.click();
    OffsetsWindow& offsets = tool.offsets();
    ASSERT_TRUE(offsets.form.visible);
    offsets.txtOffset[1].type("-10");
    offsets.cmdSave.click();
    f.cmdAdvance.click();
    AdvancedWindow& advanced = tool.advanced();
    ASSERT_TRUE(advanced.form.visible);
    advanced.chkBrake.click();
    advanced.txtBrakeDelay.type("500");
    advanced.ChkJamAz.click();
    advanced.cmdSave.click();
    EXPECT_FALSE(advanced.form.visible);
    // The unit writes its memory file at each change: the last one is the
    // brake delay's high byte.
    ASSERT_TRUE(waitFor(
        [&] {
            const std::string kept = test::readFile(home / "unit.bin");
            return kept.size() == 128 && kept[0x1D] == 1;
        },
        5000));
    EXPECT_EQ(keptByte(0x29), "F6");
    EXPECT_EQ(keptByte(0x1F), "02");
    EXPECT_EQ(keptByte(0x20), "02");
    EXPECT_EQ(keptByte(0x1C), "F4");
    // Read again, the unit shows them.
    f.CmdCancel.click();
    ASSERT_TRUE(nextImage());
    EXPECT_EQ(tool.unit().azimuthOffsets[1], -10);
    EXPECT_EQ(tool.unit().brakeDelay, 500);
    EXPECT_TRUE(tool.unit().azimuth.jamProtection);
}

}  // namespace
}  // namespace kolt
