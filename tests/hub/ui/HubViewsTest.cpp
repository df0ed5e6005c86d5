/*
 * Tests the Qt widgets that HubViews lays over the hub's window models, on the offscreen screen.
 * Each test writes the rotator model into koltvcom.ini, starts the hub, builds the views and calls
 * sync(), which carries model changes to the widgets and widget input back to the model. Many
 * checks therefore need a sync() after a click or a change. Sizes on the model side are in twips,
 * 15 to a pixel, and clicks that point or stop the rotator are checked by the bytes reaching fake
 * serial port 5.
 */
#include "hub/ui/views/HubViews.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>

#include "support/HubOnFakes.h"

namespace kolt {
namespace {

using test::stx;

// The hub on the test doubles with its windows on the offscreen screen.
class HubViewsTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    void startWith(RotatorModel model) {
        // The model is stored as its number under Prosistel, Model, before start, so the hub reads
        // it.
        ProfileFile(home / "koltvcom.ini")
            .writeString("Prosistel", "Model", std::to_string(static_cast<int>(model)));
        hub->start();
        views = std::make_unique<HubViews>(*hub);
        views->sync();
    }
    // The widgets go before the hub they were built on.
    void TearDown() override { views.reset(); }

    std::unique_ptr<HubViews> views;
};

TEST_F(HubViewsTest, AModelChangeReachesTheWidgets) {
    startWith(RotatorModel::Azimuth);
    // The twip sizes divide by 15: 3675 wide is 245 pixels, and 2460 less 300 is 144 high.
    AntennaWindowView& view = views->antenna();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), "Antenna 1 @ 0º");
    // The window's height without its title bar (300 twips).
    EXPECT_EQ(view.size(), QSize(3675 / 15, (2460 - 300) / 15));
    QPushButton* memory = view.button(antenna().CmdMemo[0]);
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(memory->isVisible());
    EXPECT_EQ(memory->text(), "Memory-1");
    EXPECT_FALSE(view.elevationDial()->isVisible());

    // The caption, the busy state and the hidden buttons all change in the model first and reach
    // the widgets only at the next sync.
    antenna().CmdMemo[0].caption = "Europe";
    state().azBusy = true;
    hub->display().showAzimuthBusy();
    antenna().mnuButton.click();  // the buttons go away
    views->sync();
    EXPECT_EQ(memory->text(), "Europe");
    EXPECT_FALSE(memory->isVisible());
    // The azimuth stop button turns green while the azimuth is busy.
    EXPECT_TRUE(view.button(antenna().CmdStopAz)->styleSheet().contains("rgb(0, 192, 0)"));
    // The dial's width follows its model rectangle, in twips.
    EXPECT_EQ(view.azimuthDial()->geometry().width(), antenna().AG_Az.rect.width / 15);

    // Switching to azimuth and elevation shows the second dial, and the window grows to the
    // model's new height.
    useModel(RotatorModel::AzimuthElevation);
    views->sync();
    EXPECT_TRUE(view.elevationDial()->isVisible());
    EXPECT_EQ(view.height(), (antenna().form.height - 300) / 15);
}

TEST_F(HubViewsTest, AClickOnTheDialPointsTheRotatorAndTheRightButtonStops) {
    startWith(RotatorModel::Azimuth);
    openAzimuth(5);
    timers().TmrAz->stop();  // polls would clutter what the unit is sent
    taken(5);
    DialView* dial = views->antenna().azimuthDial();
    const QPoint east = dial->pointAt(90, 0.5).toPoint();
    QTest::mouseClick(dial, Qt::LeftButton, {}, east);
    // The needle and the number sent may be off by a degree or two from where the pixel lands.
    EXPECT_NEAR(antenna().AG_Az.needle[1], 90, 2);
    EXPECT_EQ(main().txtPreAz.text.size(), 3u);
    const std::string sent = taken(5);
    // The click sends STX, AG and the angle, and the preset box gets it as three characters.
    EXPECT_EQ(sent.substr(0, 3),
              "\x02"
              "AG");
    EXPECT_NEAR(std::stoi(sent.substr(3)), 90, 2);
    // The right button sends the stop frame instead of pointing.
    QTest::mouseClick(dial, Qt::RightButton, {}, east);
    EXPECT_EQ(taken(5), stx("AG977"));
}

TEST_F(HubViewsTest, TheMenusCarryTheirCaptionsAndShortcuts) {
    startWith(RotatorModel::RemoteTcp);
    AntennaWindowView& view = views->antenna();
    const struct {
        const MenuItem* item;
        const char* caption;
        const char* shortcut;
    } cases[] = {
        {&antenna().mnuExit, "Exit", "Ctrl+X"},
        {&antenna().mnuRotorSetup, "Rotor Setup", "Ctrl+R"},
        {&antenna().mnuAntennaSetup, "Antenna Setup", "Ctrl+A"},
        {&antenna().mnuVirtualPort, "Virtual Port and Emulation", "Ctrl+V"},
        {&antenna().mnuTcpIp, "TCP/IP Config", "Ctrl+I"},
        {&antenna().mnuWinTestSetup, "WinTest Setup", "Ctrl+W"},
        {&antenna().mnuStepLeft15, "-15º", "Ctrl+F11"},
        {&antenna().mnuStepLeft5, "-5º", "F11"},
        {&antenna().mnuStepRight5, "+5º", "F12"},
        {&antenna().mnuStepRight15, "+15º", "Ctrl+F12"},
        {&antenna().mnuMemo[0], "Memory-1 @ 70", "Shift+F1"},
        {&antenna().mnuMemo[7], "Memory-8 @ 350", "Shift+F8"},
        {&antenna().mnuEdit, "&Edit", "Ctrl+M"},
        {&antenna().mnuAnt[0], "Antenna 1", "Ctrl+F1"},
        {&antenna().mnuAnt[3], "Ant-4", "Ctrl+F4"},  // disabled: never captioned
        {&antenna().mnuRemotoIP[4], "Site 5", "Ctrl+Shift+F5"},
        {&antenna().mnuDisconnect, "Disconnect", "Ctrl+D"},
        {&antenna().mnuDirectory, "Directory", "Ctrl+T"},
        {&antenna().mnuShowAz, "Show Azimuth (digital)", "Ctrl+O"},
        {&antenna().mnuDefaultSize, "Default Size", ""},
        {&antenna().mnuAlwaysActive, "Always active", ""},
        {&antenna().mnuButton, "Memory Buttons", ""},
        {&antenna().mnuParkAz, "Azimuth: 0", ""},
    };
    // Each model menu item has one action carrying its caption and key sequence; items without a
    // shortcut have an empty one.
    for (const auto& c : cases) {
        QAction* a = view.action(*c.item);
        ASSERT_NE(a, nullptr) << c.caption;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(c.shortcut)) << c.caption;
    }
    // Only visible top-level entries count, in the bar's order.
    QStringList bar;
    for (QAction* a : view.menuBar()->actions()) {
        if (a->isVisible()) bar << a->text();
    }
    EXPECT_EQ(bar, (QStringList{"&Program", "&Remote", "&Memory", "-15º", "-5º", "+5º", "+15º",
                                "Options"}));
    // Hidden where the tray leads to the settings window; offered where there is none.
    EXPECT_EQ(view.action(antenna().mnuGeneralSetup)->isVisible(),
              !QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(view.action(antenna().mnuTcpIp)->isEnabled());
    EXPECT_FALSE(view.action(antenna().mnuDdeNova)->isEnabled());  // its feature is still to come
}

TEST_F(HubViewsTest, MenuActionsReachTheModel) {
    startWith(RotatorModel::Azimuth);
    AntennaWindowView& view = views->antenna();
    // Stay-on-top is set through the window flags; changing a Qt widget's flags hides it, so it
    // must be shown again, as checked here.
    view.action(antenna().mnuAlwaysActive)->trigger();
    views->sync();
    EXPECT_TRUE(antenna().mnuAlwaysActive.checked);
    EXPECT_TRUE(view.action(antenna().mnuAlwaysActive)->isChecked());
    EXPECT_TRUE(view.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(view.isVisible());

    // The digital azimuth window opens from its menu item.
    view.action(antenna().mnuShowAz)->trigger();
    views->sync();
    EXPECT_TRUE(views->digitalAzimuth().isVisible());

    // Edit opens the memory dialog through the model, and closing it goes back through the model
    // as well.
    view.action(antenna().mnuEdit)->trigger();
    views->sync();
    EXPECT_TRUE(views->memoryDialog().isVisible());
    EXPECT_EQ(views->memoryDialog().windowTitle(), "Memory Setup");
    QTest::keyClick(&views->memoryDialog(), Qt::Key_Escape);  // as Cancel, through the model
    views->sync();
    EXPECT_FALSE(hub->memories().dialog().form.visible);
    EXPECT_FALSE(views->memoryDialog().isVisible());
}

TEST_F(HubViewsTest, MenuShortcutsWinOverThePresetBoxsEditingKeys) {
    startWith(RotatorModel::Azimuth);
    AntennaWindowView& view = views->antenna();
    // Shortcuts reach only the active window, so the test waits for it.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.presetBox()->setFocus();
    QTest::keyClick(view.presetBox(), Qt::Key_A, Qt::ControlModifier);  // select-all in a box
    views->sync();
    // Ctrl+A opens the Antenna Setup, its menu shortcut, rather than selecting the box's text.
    EXPECT_TRUE(hub->antennas().dialog().form.visible);
}

TEST_F(HubViewsTest, TheAntennaSetupClosesWithItsButtons) {
    startWith(RotatorModel::Azimuth);
    views->antenna().action(antenna().mnuAntennaSetup)->trigger();
    views->sync();
    AntennaSetupView& dialog = views->antennaSetup();
    ASSERT_TRUE(dialog.isVisible());
    QPushButton* cancel = nullptr;
    // The Cancel button is found by its text.
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == "Cancel") cancel = b;
    }
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    views->sync();
    EXPECT_FALSE(hub->antennas().dialog().form.visible);
    EXPECT_FALSE(dialog.isVisible());
    // The window takes its shortcuts again.
    antenna().mnuGeneralSetup.visible = true;
    views->sync();
    views->antenna().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&views->antenna()));
    QTest::keyClick(&views->antenna(), Qt::Key_S, Qt::ControlModifier);
    views->sync();
    EXPECT_TRUE(main().form.visible);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(HubViewsTest, ResizingTheWindowKeepsTheDialsInProportion) {
    startWith(RotatorModel::AzimuthElevation);
    AntennaWindowView& view = views->antenna();
    // 600 pixels wide is 9000 twips; the height is half the width plus 725, 5225 twips, and the
    // window is (5225 - 300) / 15 = 328 pixels high.
    view.resize(600, view.height());
    views->sync();
    EXPECT_EQ(antenna().form.width, 9000);
    EXPECT_EQ(antenna().form.height, 9000 / 2 + 725);
    EXPECT_EQ(view.height(), (9000 / 2 + 725 - 300) / 15);
    EXPECT_EQ(view.azimuthDial()->width(), view.elevationDial()->width());

    // The window system reporting the model's own size back changes nothing,
    // though 5225 twips are not a whole number of pixels.
    for (int i = 0; i < 5; ++i) {
        // A resize to the same size, five times over, must not round the model down or up.
        QResizeEvent again(view.size(), view.size());
        QApplication::sendEvent(&view, &again);
        views->sync();
    }
    EXPECT_EQ(antenna().form.width, 9000);
    EXPECT_EQ(antenna().form.height, 5225);
}

TEST_F(HubViewsTest, TheSettingsWindowPointsFromItsPresetBox) {
    startWith(RotatorModel::Azimuth);
    openAzimuth(5);
    // The poll timer is stopped so only the preset's bytes reach the port.
    timers().TmrAz->stop();
    taken(5);
    main().form.visible = true;
    views->sync();
    MainWindowView& view = views->main();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), "KOLT-Virtual COM");
    // With an azimuth-only model, tab 4 is disabled while tabs 1 and 5 are enabled.
    EXPECT_TRUE(view.tabs()->isTabEnabled(1));
    EXPECT_FALSE(view.tabs()->isTabEnabled(4));
    EXPECT_TRUE(view.tabs()->isTabEnabled(5));
    QLineEdit* box = view.azimuthPresetBox();
    box->setText("");
    QTest::keyClicks(box, "200");
    // Typing 200 and pressing Return points the rotator at once.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(taken(5), stx("AG200"));
    view.close();  // the close box hides it to the tray
    views->sync();
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(hub->trayIcon().inTray);
}

TEST_F(HubViewsTest, TheVirtualPortDialogCreatesThePortAndShowsItsLine) {
    startWith(RotatorModel::Azimuth);
    QAction* item = nullptr;
    // The menu item is found by its caption among the window's actions.
    for (QAction* a : views->antenna().findChildren<QAction*>()) {
        if (a->text() == "Virtual Port and Emulation") item = a;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->shortcut().toString(), "Ctrl+V");
    item->trigger();
    views->sync();
    VirtualPortDialogView& dialog = views->virtualPortDialog();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Virtual Port and Emulation Setup");
    const QSize laidOut = dialog.size();
    dialog.resize(laidOut * 2);  // its size is fixed
    EXPECT_EQ(dialog.size(), laidOut);

    QPushButton* create = nullptr;
    QGroupBox* emulation = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == "Create") create = b;
    }
    for (QGroupBox* g : dialog.findChildren<QGroupBox*>()) {
        if (g->title() == "Rotor Emulation") emulation = g;
    }
    ASSERT_NE(create, nullptr);
    ASSERT_NE(emulation, nullptr);
    // The emulation choices stay disabled until the port exists.
    EXPECT_FALSE(emulation->isEnabled());
    // The port name is set in the model and synced to the box before Create is clicked.
    hub->virtualPortDialog().cmbCOM.text = "COM8";
    views->sync();
    QTest::mouseClick(create, Qt::LeftButton);
    views->sync();
    EXPECT_EQ(vport.name, "COM8");
    EXPECT_TRUE(emulation->isEnabled());
    EXPECT_FALSE(create->isEnabled());

    VirtualLineState line;
    line.baud = 4800;
    line.stopBitsCode = 2;
    // The fake port's far end opens and sets 4800 baud; after a sync, both the dialog and the
    // settings window show Opened and the speed.
    vport.peerOpens();
    vport.peerSetsLine(line);
    views->sync();
    QStringList shown;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        shown << l->text();
    EXPECT_TRUE(shown.contains("Opened"));
    EXPECT_TRUE(shown.contains("4800"));
    // The same on the settings window's tab.
    QStringList onTab;
    for (QLabel* l : views->main().findChildren<QLabel*>())
        onTab << l->text();
    EXPECT_TRUE(onTab.contains("4800"));
    EXPECT_TRUE(onTab.contains("Opened"));
}

TEST_F(HubViewsTest, TheIpSetupDialogSwitchesTheServer) {
    startWith(RotatorModel::Azimuth);
    antenna().mnuTcpIp.click();
    views->sync();
    IpSetupView& dialog = views->ipSetup();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), "IP Setup");
    QCheckBox* server = nullptr;
    for (QCheckBox* c : dialog.findChildren<QCheckBox*>()) {
        if (c->text() == "TCP Server Mode") server = c;
    }
    ASSERT_NE(server, nullptr);
    EXPECT_FALSE(server->isChecked());
    // Ticking the box starts the control server through the model.
    QTest::mouseClick(server, Qt::LeftButton);
    views->sync();
    EXPECT_TRUE(hub->controlServer().listening());
    int passwordBoxes = 0;
    for (QLineEdit* box : dialog.findChildren<QLineEdit*>()) {
        if (box->echoMode() == QLineEdit::Password) ++passwordBoxes;
    }
    // Exactly one of the dialog's text boxes hides what is typed.
    EXPECT_EQ(passwordBoxes, 1);
}

}  // namespace
}  // namespace kolt
