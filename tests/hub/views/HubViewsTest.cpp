/*
 * Tests of the Qt windows that HubViews builds over the hub's models. A test starts the hub on
 * test doubles and creates the views, then changes models or sends input through QTest and raw
 * events. It calls sync() so the widgets take the models' state, and checks both sides. Models
 * measure in twips and views in pixels at 15 twips each, which is why sizes are divided or
 * multiplied by 15. Pixel helpers judge what was painted, and an application-wide event filter
 * counts paints and other writes, so idle syncs can be shown to touch no widget.
 */
#include "hub/views/HubViews.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "hub/ui/AntennaLayout.h"
#include "sim/SimUnit.h"
#include "support/HubOnFakes.h"
#include "support/LinkSettings.h"

namespace kolt {
namespace {

using test::stx;

// Whether a widget as painted shows the busy green anywhere.
bool showsGreen(QWidget& w) {
    // grab() paints the widget into an image, so the check sees what the screen would show.
    const QImage image = w.grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as green when its green exceeds both red and blue by more than 80:
            // (0, 200, 0) does, (100, 150, 100) does not.
            if (c.green() > c.red() + 80 && c.green() > c.blue() + 80) return true;
        }
    }
    return false;
}

// How well the darkest pixel reads against the commonest one inside a
// widget's frame (left of a drop-down's arrow): the contrast ratio of the
// text on its background, 1 (none) to 21.
double textContrast(QWidget& w) {
    const QImage image = w.grab().toImage();
    // Relative luminance: each channel is linearised, then weighted most towards green, giving 0
    // for black and 1 for white.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    std::map<QRgb, int> counts;
    // Starts at 1, white's luminance, so any darker pixel lowers it.
    double darkest = 1;
    // A 4-pixel border is skipped on every side, plus 24 more pixels on the right, so the frame
    // and a drop-down's arrow stay out of the sample.
    for (int y = 4; y < image.height() - 4; ++y) {
        for (int x = 4; x < image.width() - 24; ++x) {
            const QColor c = image.pixelColor(x, y);
            ++counts[c.rgb()];
            darkest = std::min(darkest, luminance(c));
        }
    }
    // The commonest colour in the sample is taken as the background.
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](auto& a, auto& b) { return a.second < b.second; });
    // (lighter + 0.05) / (darker + 0.05): black text on white gives 1.05 / 0.05 = 21, and a single
    // colour throughout gives 1.
    return (luminance(QColor(commonest->first)) + 0.05) / (darkest + 0.05);
}

// The hub on the test doubles with its windows on the offscreen screen.
class HubViewsTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    void startWith(RotatorModel model) {
        // The model is written before start() so the hub reads it on its first load.
        ProfileFile(home / "koltvcom.ini")
            .writeString("Prosistel", "Model", std::to_string(static_cast<int>(model)));
        hub->start();
        // Views are built after start(), over models that already hold their first state, and
        // synced once.
        views = std::make_unique<HubViews>(*hub);
        views->sync();
    }
    // The views go first, while the hub they were built over still exists.
    void TearDown() override { views.reset(); }

    // The hub on a simulated unit that answers every poll, its link opened at
    // start, polled once a second.
    void startOnUnits(RotatorModel model, std::initializer_list<sim::UnitKind> kinds) {
        // Devices take ports 1, 2 and so on in the order of kinds, matching the "1" and "2"
        // written below.
        int port = 1;
        for (const sim::UnitKind kind : kinds) {
            sim::UnitOptions o;
            o.kind = kind;
            // unique_ptr keeps each unit at a fixed address, so the reference captured below stays
            // valid as the vector grows.
            units.push_back(std::make_unique<sim::SimUnit>(o));
            sim::SimUnit& unit = *units.back();
            serial.addDevice(port).onWrite = [this, port, &unit](const std::string& bytes) {
                // The unit catches up with the virtual clock before it handles the bytes, so what
                // it reports moves with time.
                unit.advanceTo(loop.elapsedMs());
                const std::string reply = unit.receive(bytes);
                if (!reply.empty())
                    loop.post([this, port, reply] { serial.deviceSends(port, reply); });
            };
            ++port;
        }
        // A second link port is named only when two unit kinds are given, otherwise "NONE".
        test::writeLinkSettings(home.path(), model, "1", kinds.size() > 1 ? "2" : "NONE");
        // Comes after the devices and link settings are in place.
        reset();
        hub->start();
        views = std::make_unique<HubViews>(*hub);
        // No blinking caret: its paints are no writes of the hub's.
        QApplication::setCursorFlashTime(0);
        settle();
    }
    // As the event loop runs between its waits: the virtual clock's due
    // work, the views' sync, and what Qt then has to do.
    void tick(std::int64_t milliseconds) {
        loop.advance(milliseconds);
        settle();
    }
    void settle() {
        // Three rounds, so that work one round posts gets a later round in which it is synced and
        // processed.
        for (int i = 0; i < 3; ++i) {
            views->sync();
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }

    std::vector<std::unique_ptr<sim::SimUnit>> units;
    std::unique_ptr<HubViews> views;
};

// Counts, per widget or action, the events by which Qt shows that the hub
// wrote to it: paints and changes of state, style, text and geometry.
class WidgetWrites : public QObject {
  public:
    // Installed on the application for the object's whole lifetime, so it sees the events of every
    // widget and action.
    WidgetWrites() { qApp->installEventFilter(this); }
    ~WidgetWrites() override { qApp->removeEventFilter(this); }
    WidgetWrites(const WidgetWrites&) = delete;
    WidgetWrites& operator=(const WidgetWrites&) = delete;

    int paintsOf(const QObject* o) const {
        const auto it = paints_.find(o);
        // An object never painted reads 0.
        return it == paints_.end() ? 0 : it->second;
    }
    // What was written to, by class and event, for a failure's message.
    const QStringList& written() const { return written_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint:
                ++paints_[watched];
                // A paint is counted for its object and then logged as a write, like the events
                // below.
                [[fallthrough]];
            case QEvent::StyleChange:
            case QEvent::EnabledChange:
            case QEvent::ActionChanged:
            case QEvent::LayoutRequest:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowTitleChange:
            case QEvent::FontChange:
            case QEvent::PaletteChange:
                // Each write is logged as the class name and the numeric event type.
                written_ << QStringLiteral("%1 %2")
                                .arg(watched->metaObject()->className())
                                .arg(static_cast<int>(event->type()));
                break;
            default:
                break;
        }
        // Returning false lets every event go on to its target, so watching changes nothing.
        return false;
    }

  private:
    std::map<const QObject*, int> paints_;
    QStringList written_;
};

TEST_F(HubViewsTest, AModelChangeReachesTheWidgets) {
    startWith(RotatorModel::Azimuth);
    AntennaWindowView& view = views->antenna();
    ASSERT_TRUE(view.isVisible());
    // No port is open: the title says the position is not the unit's now.
    EXPECT_TRUE(view.windowTitle().startsWith("Antenna 1 @ 0º (not live: "))
        << qPrintable(view.windowTitle());
    // The window's height without its title bar (300 twips), at least the
    // first size, which holds the whole menu bar.
    EXPECT_EQ(view.size(), QSize(antenna().form.width / 15, (antenna().form.height - 300) / 15));
    EXPECT_GE(view.width(), AntennaWindow::kDefaultWidth / 15);
    EXPECT_GE(view.width(), view.menuBar()->sizeHint().width());
    QPushButton* memory = view.button(antenna().CmdMemo[0]);
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(memory->isVisible());
    EXPECT_EQ(memory->text(), "Memory-1");
    EXPECT_FALSE(view.elevationDial()->isVisible());

    // These model changes reach the widgets only at the next sync.
    antenna().CmdMemo[0].caption = "Europe";
    state().azBusy = true;
    hub->display().showAzimuthBusy();
    antenna().mnuButton.click();  // the buttons go away
    views->sync();
    EXPECT_EQ(memory->text(), "Europe");
    EXPECT_FALSE(memory->isVisible());
    // The busy state paints the axis's Stop button green and leaves the preset button alone.
    EXPECT_TRUE(showsGreen(*view.button(antenna().CmdStopAz)));
    EXPECT_FALSE(showsGreen(*view.button(antenna().cmdPresetAz)));
    // The dial's pixel width follows the model's twips divided by 15.
    EXPECT_EQ(view.azimuthDial()->geometry().width(), antenna().AG_Az.rect.width / 15);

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
    // pointAt(90, 0.5) is the point at bearing 90, halfway out from the centre.
    const QPoint east = dial->pointAt(90, 0.5).toPoint();
    QTest::mouseClick(dial, Qt::LeftButton, {}, east);
    // A tolerance of 2, as a click lands on a whole pixel.
    EXPECT_NEAR(antenna().AG_Az.needle[1], 90, 2);
    // The preset box holds the bearing as three characters.
    EXPECT_EQ(main().txtPreAz.text.size(), 3u);
    const std::string sent = taken(5);
    // The command is STX, "AG" and the bearing.
    EXPECT_EQ(sent.substr(0, 3),
              "\x02"
              "AG");
    EXPECT_NEAR(std::stoi(sent.substr(3)), 90, 2);
    // The right button at the same place sends this fixed command instead, the stop the test's
    // name refers to.
    QTest::mouseClick(dial, Qt::RightButton, {}, east);
    EXPECT_EQ(taken(5), stx("AG977"));
}

TEST_F(HubViewsTest, TheTargetNeedleIsDrawnOnlyOnceThereIsATarget) {
    startWith(RotatorModel::Azimuth);
    DialView* dial = views->antenna().azimuthDial();
    const QImage before = dial->grab().toImage();
    antenna().AG_Az.setTarget(0);  // where the needle rested, unseen
    views->sync();
    // Even at the resting angle the picture changes, because the target needle is now drawn.
    EXPECT_NE(dial->grab().toImage(), before);
}

TEST_F(HubViewsTest, TheOpenPortsNumberReadsWellOnItsColourAndNamesItsDevice) {
    startWith(RotatorModel::Azimuth);
    openAzimuth(5);
    hub->rotorSetup().cmbAzPort.text = "5";
    antenna().mnuRotorSetup.click();
    views->sync();
    RotorSetupView& dialog = views->rotorSetup();
    ASSERT_TRUE(dialog.isVisible());
    QComboBox* port = nullptr;
    for (QComboBox* c : dialog.findChildren<QComboBox*>()) {
        // The port box is the one whose current text is "5".
        if (c->currentText() == "5") port = c;
    }
    ASSERT_NE(port, nullptr);
    // An open port's box is disabled, yet its number must still read with a contrast above 4.5.
    EXPECT_FALSE(port->isEnabled());
    EXPECT_GT(textContrast(*port), 4.5);
    QStringList labels;
    for (const QLabel* l : dialog.findChildren<QLabel*>()) {
        if (l->isVisible()) labels << l->text();
    }
    EXPECT_TRUE(labels.contains("fake device 5")) << labels.join(", ").toStdString();
}

TEST_F(HubViewsTest, NoDialogOffersTheHelpThatIsNotThereYet) {
    startWith(RotatorModel::Azimuth);
    // All three dialogs are opened through their menu items before one sync.
    for (MenuItem* item : {&antenna().mnuEdit, &antenna().mnuVirtualPort, &antenna().mnuTcpIp})
        item->click();
    views->sync();
    ASSERT_TRUE(views->memoryDialog().isVisible());
    ASSERT_TRUE(views->virtualPortDialog().isVisible());
    ASSERT_TRUE(views->ipSetup().isVisible());
    for (QWidget* dialog : std::initializer_list<QWidget*>{
             &views->memoryDialog(), &views->virtualPortDialog(), &views->ipSetup()}) {
        for (const QLabel* l : dialog->findChildren<QLabel*>())
            EXPECT_FALSE(l->isVisible() && l->text().contains("Help")) << l->text().toStdString();
    }
}

TEST_F(HubViewsTest, TheDigitalAzimuthOpensWhereItsModelSaysAndTellsWhereItIsPut) {
    startWith(RotatorModel::Azimuth);
    antenna().mnuShowAz.click();
    views->sync();
    DigitalAzimuthView& view = views->digitalAzimuth();
    const FormState& form = hub->digitalAzimuth().form;
    ASSERT_TRUE(view.isVisible());
    // The model stores twips; toPixels and toTwips convert both ways.
    EXPECT_EQ(view.pos(), QPoint(toPixels(form.left), toPixels(form.top)));
    view.move(view.pos() + QPoint(40, 30));  // as the operator drags it
    // A move in the view is written back to the model at once, without a sync.
    EXPECT_EQ(form.left, toTwips(view.x()));
    EXPECT_EQ(form.top, toTwips(view.y()));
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
    // Each case checks the caption and shortcut of the QAction bound to a model menu item; an
    // empty shortcut string means none.
    for (const auto& c : cases) {
        QAction* a = view.action(*c.item);
        ASSERT_NE(a, nullptr) << c.caption;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence(c.shortcut)) << c.caption;
    }
    QStringList bar;
    for (QAction* a : view.menuBar()->actions()) {
        if (a->isVisible()) bar << a->text();
    }
    // Only visible top-level entries count; the step items sit directly on the bar.
    EXPECT_EQ(bar, (QStringList{"&Program", "&Remote", "&Memory", "-15º", "-5º", "+5º", "+15º",
                                "Options"}));
    // Hidden where the tray leads to the settings window; offered where there is none.
    EXPECT_EQ(view.action(antenna().mnuGeneralSetup)->isVisible(),
              !QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(view.action(antenna().mnuTcpIp)->isEnabled());
    EXPECT_TRUE(view.action(antenna().mnuDdeNova)->isEnabled());
    // A separator is a line, with no caption of its own.
    int separators = 0;
    for (const QAction* a : view.findChildren<QAction*>()) {
        if (!a->isSeparator()) continue;
        ++separators;
        EXPECT_EQ(a->text(), "");
    }
    // Five separators in all, each without a caption.
    EXPECT_EQ(separators, 5);

    // A shortcut the model changes after the first sync still reaches its action.
    antenna().mnuExit.shortcut = "Ctrl+Q";
    views->sync();
    EXPECT_EQ(view.action(antenna().mnuExit)->shortcut(), QKeySequence("Ctrl+Q"));
}

TEST_F(HubViewsTest, MenuActionsReachTheModel) {
    startWith(RotatorModel::Azimuth);
    AntennaWindowView& view = views->antenna();
    // trigger() runs the action as a menu click would, and sync() brings the outcome back to the
    // widgets.
    view.action(antenna().mnuAlwaysActive)->trigger();
    views->sync();
    EXPECT_TRUE(antenna().mnuAlwaysActive.checked);
    EXPECT_TRUE(view.action(antenna().mnuAlwaysActive)->isChecked());
    // The checked option sets the stay-on-top hint, and the window must still show, since changing
    // a Qt window's flags hides it.
    EXPECT_TRUE(view.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(view.isVisible());

    view.action(antenna().mnuShowAz)->trigger();
    views->sync();
    EXPECT_TRUE(views->digitalAzimuth().isVisible());

    view.action(antenna().mnuEdit)->trigger();
    views->sync();
    EXPECT_TRUE(views->memoryDialog().isVisible());
    EXPECT_EQ(views->memoryDialog().windowTitle(), "Memory Setup");
    QTest::keyClick(&views->memoryDialog(), Qt::Key_Escape);  // as Cancel, through the model
    views->sync();
    EXPECT_FALSE(hub->memories().dialog().form.visible);
    EXPECT_FALSE(views->memoryDialog().isVisible());
}

TEST_F(HubViewsTest, ThePresetBoxKeepsItsEditingKeysFromTheMenus) {
    startWith(RotatorModel::Azimuth);
    AntennaWindowView& view = views->antenna();
    view.activateWindow();
    // Keys reach only the active window, so the test waits for activation before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QLineEdit* box = view.presetBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "123");
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);  // select all, not "Antenna Setup"
    views->sync();
    EXPECT_FALSE(hub->antennas().dialog().form.visible);
    EXPECT_EQ(box->selectedText(), "123");
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);  // cut, not "Exit"
    views->sync();
    EXPECT_FALSE(loop.exited());
    EXPECT_EQ(box->text(), "");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);  // paste, not the virtual port
    views->sync();
    EXPECT_FALSE(hub->virtualPortDialog().form.visible);
    EXPECT_EQ(box->text(), "123");

    // The menus' other keys still work from the box, and their editing
    // keys once the box has let go of the focus.
    QTest::keyClick(box, Qt::Key_R, Qt::ControlModifier);
    views->sync();
    EXPECT_TRUE(hub->rotorSetup().form.visible);
    hub->rotorSetup().cmdCancel.click();
    views->sync();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // With the focus gone from the box, Ctrl+A reaches the menu again.
    box->clearFocus();
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    views->sync();
    EXPECT_TRUE(hub->antennas().dialog().form.visible);
}

TEST_F(HubViewsTest, ArrowKeysInTheModelListHighlightAndEnterChooses) {
    startWith(RotatorModel::KoltUsb);
    openAzimuth(5);
    antenna().mnuRotorSetup.click();
    views->sync();
    QComboBox* models = nullptr;
    for (QComboBox* list : views->rotorSetup().findChildren<QComboBox*>()) {
        if (list->count() > 0 && list->itemText(0) == "Azimuth & Elevation") models = list;
    }
    ASSERT_NE(models, nullptr);
    // The list takes keys only while it has the focus.
    models->setFocus();
    // From "KOLT-USB" up past "ZEB-SE on LPT" and "Remote TCP/IP" to "Combo".
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(models, Qt::Key_Up);
        views->sync();
        // Each Up press only highlights: the model and the open port stay as they were.
        EXPECT_EQ(state().model, RotatorModel::KoltUsb);
        EXPECT_TRUE(state().azPortOpen);
    }
    // One wheel notch down, 120 in Qt's eighths of a degree; it changes the shown text but not the
    // model.
    QWheelEvent wheel(QPointF(5, 5), models->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(models, &wheel);
    views->sync();
    EXPECT_EQ(models->currentText(), "Combo (Az & El)");
    EXPECT_EQ(state().model, RotatorModel::KoltUsb);
    // Return commits the shown entry to the model.
    QTest::keyClick(models, Qt::Key_Return);
    views->sync();
    EXPECT_EQ(state().model, RotatorModel::Combo);
    // Cancel restores the model's earlier choice, and the list follows it back.
    hub->rotorSetup().cmdCancel.click();
    views->sync();
    EXPECT_EQ(state().model, RotatorModel::KoltUsb);
    EXPECT_EQ(models->currentText(), "KOLT-USB");
}

TEST_F(HubViewsTest, TheAntennaSetupClosesWithItsButtons) {
    startWith(RotatorModel::Azimuth);
    views->antenna().action(antenna().mnuAntennaSetup)->trigger();
    views->sync();
    AntennaSetupView& dialog = views->antennaSetup();
    ASSERT_TRUE(dialog.isVisible());
    QPushButton* cancel = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == "Cancel") cancel = b;
    }
    ASSERT_NE(cancel, nullptr);
    // Clicked with the mouse, so the click goes through the widget rather than the model.
    QTest::mouseClick(cancel, Qt::LeftButton);
    views->sync();
    EXPECT_FALSE(hub->antennas().dialog().form.visible);
    EXPECT_FALSE(dialog.isVisible());
    // The window takes its shortcuts again.
    antenna().mnuGeneralSetup.visible = true;
    views->sync();
    views->antenna().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&views->antenna()));
    // Ctrl+S now reaches the window's menu and shows the settings window.
    QTest::keyClick(&views->antenna(), Qt::Key_S, Qt::ControlModifier);
    views->sync();
    EXPECT_TRUE(main().form.visible);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(HubViewsTest, ResizingTheWindowKeepsTheDialsInProportion) {
    startWith(RotatorModel::AzimuthElevation);
    AntennaWindowView& view = views->antenna();
    // 600 pixels make 9000 twips.
    view.resize(600, view.height());
    views->sync();
    constexpr int kBelow = kLayoutChrome + kBoxRow;
    EXPECT_EQ(antenna().form.width, 9000);
    // The height is half the width, one square dial per axis side by side, plus the rows below:
    // 4500 + kBelow.
    EXPECT_EQ(antenna().form.height, 9000 / 2 + kBelow);
    EXPECT_EQ(view.height(), (9000 / 2 + kBelow - 300) / 15);
    EXPECT_EQ(view.azimuthDial()->width(), view.elevationDial()->width());

    // The window system reporting the model's own size back changes nothing,
    // though 5585 twips are not a whole number of pixels.
    for (int i = 0; i < 5; ++i) {
        // Old and new size are equal, as the window system would report them.
        QResizeEvent again(view.size(), view.size());
        QApplication::sendEvent(&view, &again);
        views->sync();
    }
    EXPECT_EQ(antenna().form.width, 9000);
    EXPECT_EQ(antenna().form.height, 9000 / 2 + kBelow);
}

TEST_F(HubViewsTest, EveryLayoutCanBeWorkedFromTheKeyboard) {
    startWith(RotatorModel::AzimuthElevation);
    openAzimuth(5);
    openElevation(6);
    // Polling is stopped so taken() below sees only what the keys send.
    timers().TmrAz->stop();
    timers().TmrEl->stop();
    AntennaWindowView& view = views->antenna();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // A bearing box for each axis.
    ASSERT_TRUE(view.presetBox()->isVisible());
    ASSERT_TRUE(view.elevationPresetBox()->isVisible());
    QLineEdit* el = view.elevationPresetBox();
    el->setFocus();
    el->selectAll();
    QTest::keyClicks(el, "45");
    // Return in the elevation box points that axis; the settings window's box shows the value
    // padded, "045".
    QTest::keyClick(el, Qt::Key_Return);
    views->sync();
    EXPECT_EQ(main().txtPreEl.text, "045");
    EXPECT_EQ(antenna().AG_EL.needle[1], 45);
    EXPECT_NE(taken(6), "");

    // Tab reaches the buttons, and a focused dial shows it has the keys.
    DialView* dial = view.azimuthDial();
    const QImage unfocused = dial->grab().toImage();
    dial->setFocus();
    views->sync();
    // The focus shows as a change in the dial's picture.
    EXPECT_NE(dial->grab().toImage(), unfocused);
    bool buttonReached = false;
    // Tab moves on until some push button holds the focus, giving up after 12 presses.
    for (int press = 0; press < 12 && !buttonReached; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        buttonReached = qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr;
    }
    EXPECT_TRUE(buttonReached);

    // The arrow keys and the wheel step the focused dial.
    dial->setFocus();
    taken(5);
    // The Right arrow steps the bearing by 5, from 0 to "005".
    QTest::keyClick(dial, Qt::Key_Right);
    views->sync();
    EXPECT_EQ(main().txtPreAz.text, "005");
    EXPECT_NE(taken(5), "");
    // One notch up steps it 5 further, to "010".
    QWheelEvent up(QPointF(5, 5), dial->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(dial, &up);
    views->sync();
    EXPECT_EQ(main().txtPreAz.text, "010");
    // A dial without the focus lets the wheel scroll past it.
    view.elevationDial()->clearFocus();
    QWheelEvent past(QPointF(5, 5), view.elevationDial()->mapToGlobal(QPointF(5, 5)), QPoint(),
                     QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.elevationDial(), &past);
    views->sync();
    // The wheel over the unfocused elevation dial left its preset untouched.
    EXPECT_EQ(main().txtPreEl.text, "045");

    // Without memory buttons the azimuth-only window keeps its preset box.
    useModel(RotatorModel::Azimuth);
    // Turns the option off only if it is on, since a click toggles it.
    if (antenna().mnuButton.checked) antenna().mnuButton.click();
    views->sync();
    EXPECT_TRUE(view.presetBox()->isVisible());
    EXPECT_TRUE(view.button(antenna().cmdGo)->isVisible());
    EXPECT_FALSE(view.button(antenna().CmdMemo[0])->isVisible());
}

// "Elevation" alone has no azimuth compass: its dial takes the window.
TEST_F(HubViewsTest, AnElevationRotatorShowsOnlyItsDial) {
    startWith(RotatorModel::Elevation);
    AntennaWindowView& view = views->antenna();
    EXPECT_FALSE(view.azimuthDial()->isVisible());
    EXPECT_FALSE(view.button(antenna().cmdPresetAz)->isVisible());
    EXPECT_FALSE(view.presetBox()->isVisible());
    ASSERT_TRUE(view.elevationDial()->isVisible());
    // The lone dial takes more than three quarters of the window's width.
    EXPECT_GT(view.elevationDial()->width(), view.width() * 3 / 4);
    EXPECT_TRUE(view.elevationPresetBox()->isVisible());
}

TEST_F(HubViewsTest, TheSettingsWindowPointsFromItsPresetBox) {
    startWith(RotatorModel::Azimuth);
    openAzimuth(5);
    timers().TmrAz->stop();
    taken(5);
    main().form.visible = true;
    views->sync();
    MainWindowView& view = views->main();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), "KOLT-Virtual COM");
    EXPECT_TRUE(view.tabs()->isTabEnabled(1));
    EXPECT_FALSE(view.tabs()->isTabEnabled(4));
    // "Save" is a button row under the tabs, not a tab of its own.
    EXPECT_EQ(view.tabs()->count(), 5);
    bool saveUnderTheTabs = false;
    for (QPushButton* b : view.findChildren<QPushButton*>()) {
        // Save counts only when its top lies below the tab widget's bottom, both mapped into the
        // window's coordinates.
        if (b->text() == "Save" && b->isVisible())
            saveUnderTheTabs = b->mapTo(&view, QPoint()).y() >
                               view.tabs()->mapTo(&view, QPoint()).y() + view.tabs()->height();
    }
    EXPECT_TRUE(saveUnderTheTabs);
    QLineEdit* box = view.azimuthPresetBox();
    box->setText("");
    // Typing and Return send the pointing command at once, without a sync.
    QTest::keyClicks(box, "200");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(taken(5), stx("AG200"));
    view.close();  // the close box hides it to the tray
    views->sync();
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(hub->trayIcon().inTray);
}

TEST_F(HubViewsTest, TheMonitorShowsALoggedTextOnOneLine) {
    startWith(RotatorModel::Azimuth);
    main().form.visible = true;
    views->sync();
    auto* monitor = views->main().findChild<QPlainTextEdit*>();
    ASSERT_NE(monitor, nullptr);
    monitor->clear();
    // Texts that end their own line, as the virtual port's notices do.
    hub->trace().logToMonitor("Open Port\r\n");
    hub->trace().logToMonitor("Close Port\r\n");
    hub->trace().logToMonitor("Line control changed\r\n");
    views->sync();
    const QStringList lines = monitor->toPlainText().split('\n');
    // Texts that end their own line add no blank line: three texts, three lines.
    ASSERT_EQ(lines.size(), 3) << monitor->toPlainText().toStdString();
    EXPECT_TRUE(lines[2].endsWith("Line control changed"));
}

// A tracker's queries cost no text layout while the monitor is not on
// screen; shown, it has every line.
TEST_F(HubViewsTest, AHiddenMonitorCatchesUpWhenShown) {
    startWith(RotatorModel::Azimuth);
    ASSERT_FALSE(main().form.visible);
    auto* monitor = views->main().findChild<QPlainTextEdit*>();
    ASSERT_NE(monitor, nullptr);
    const QString before = monitor->toPlainText();
    // Logged while the settings window is hidden, so the monitor's text must not change yet.
    hub->trace().logToMonitor("RX: C2");
    hub->trace().logToMonitor("TX: +0135+0000");
    views->sync();
    EXPECT_EQ(monitor->toPlainText(), before);
    // Showing the window and syncing brings every line logged meanwhile.
    main().form.visible = true;
    views->sync();
    EXPECT_TRUE(monitor->toPlainText().endsWith("TX: +0135+0000"))
        << qPrintable(monitor->toPlainText());
    EXPECT_TRUE(monitor->toPlainText().contains("RX: C2"));
}

// A hidden window is not brought up to date at every sync; shown, it has
// what its models gained meanwhile.
TEST_F(HubViewsTest, AHiddenWindowShowsItsModelsLatestStateWhenShown) {
    startWith(RotatorModel::Azimuth);
    ASSERT_FALSE(views->rotorSetup().isVisible());
    ASSERT_FALSE(views->main().isVisible());
    // Changed while both windows are hidden, then synced once before they open.
    hub->rotorSetup().cmdSave.caption = "Keep";
    main().cmdSave.caption = "Store";
    main().chkTCPServer.value = !main().chkTCPServer.value;
    views->sync();
    antenna().mnuRotorSetup.click();
    main().form.visible = true;
    views->sync();
    ASSERT_TRUE(views->rotorSetup().isVisible());
    ASSERT_TRUE(views->main().isVisible());
    const auto buttonCaptions = [](QWidget& window) {
        QStringList out;
        for (const QPushButton* b : window.findChildren<QPushButton*>())
            out << b->text();
        return out;
    };
    EXPECT_TRUE(buttonCaptions(views->rotorSetup()).contains("Keep"));
    EXPECT_TRUE(buttonCaptions(views->main()).contains("Store"));
    bool checkShown = false;
    for (const QCheckBox* c : views->main().findChildren<QCheckBox*>()) {
        // The check box is found by the model's caption, converted with qs().
        if (c->text() == qs(main().chkTCPServer.caption)) {
            checkShown = true;
            EXPECT_EQ(c->isChecked(), main().chkTCPServer.value);
        }
    }
    EXPECT_TRUE(checkShown);
}

TEST_F(HubViewsTest, TheEmulationsAreChosenOneOfSixWithRadioButtons) {
    startWith(RotatorModel::Azimuth);
    main().form.visible = true;
    views->sync();
    const QList<QRadioButton*> radios = views->main().findChildren<QRadioButton*>();
    // Six emulations, six radio buttons.
    ASSERT_EQ(radios.size(), 6);
    QRadioButton* easyComm = nullptr;
    for (QRadioButton* r : radios) {
        // The button showing emulation 2's caption.
        if (r->text() == QString::fromUtf8(main().chkEmul[2].caption.c_str())) easyComm = r;
    }
    ASSERT_NE(easyComm, nullptr);
    easyComm->click();
    easyComm->click();  // a second click keeps the choice, as the model's boxes do
    views->sync();
    EXPECT_TRUE(main().chkEmul[2].value);
    EXPECT_TRUE(easyComm->isChecked());
    int checked = 0;
    for (const QRadioButton* r : radios)
        checked += r->isChecked() ? 1 : 0;
    // Exactly one stays checked, as the radio buttons exclude each other.
    EXPECT_EQ(checked, 1);
    // The choice is stored as its index.
    EXPECT_EQ(setting("Tracking", "Emulation"), "2");
}

TEST_F(HubViewsTest, TheVirtualPortDialogCreatesThePortAndShowsItsLine) {
    startWith(RotatorModel::Azimuth);
    QAction* item = nullptr;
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
    // The emulation group stays disabled until a port exists.
    EXPECT_FALSE(emulation->isEnabled());
    // The port name is set in the model and synced before Create is clicked.
    hub->virtualPortDialog().cmbCOM.text = "COM8";
    views->sync();
    QTest::mouseClick(create, Qt::LeftButton);
    views->sync();
    EXPECT_EQ(vport.name, "COM8");
    EXPECT_TRUE(emulation->isEnabled());
    // Once the port exists, Create is disabled.
    EXPECT_FALSE(create->isEnabled());

    VirtualLineState line;
    line.baud = 4800;
    line.stopBitsCode = 2;
    // The port's far side opens it and sets 4800 baud; the dialog's labels then show both.
    vport.peerOpens();
    vport.peerSetsLine(line);
    views->sync();
    QStringList shown;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        shown << l->text();
    EXPECT_TRUE(shown.contains("Opened"));
    EXPECT_TRUE(shown.contains("4800"));
    // The same on the settings window's tab, once it is on screen.
    main().form.visible = true;
    views->sync();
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
    // The click alone starts the server listening.
    QTest::mouseClick(server, Qt::LeftButton);
    views->sync();
    EXPECT_TRUE(hub->controlServer().listening());
    int passwordBoxes = 0;
    for (QLineEdit* box : dialog.findChildren<QLineEdit*>()) {
        if (box->echoMode() == QLineEdit::Password) ++passwordBoxes;
    }
    // Exactly one line edit hides what is typed.
    EXPECT_EQ(passwordBoxes, 1);
}

TEST_F(HubViewsTest, TheDialsPaintNothingMoreOverAnIdleMinute) {
    using sim::UnitKind;
    const struct {
        const char* family;
        RotatorModel model;
        std::initializer_list<UnitKind> units;
    } cases[] = {
        {"KOLT-USB", RotatorModel::KoltUsb, {UnitKind::KoltUsb}},
        {"combo", RotatorModel::Combo, {UnitKind::Combo}},
        {"single controllers",
         RotatorModel::AzimuthElevation,
         {UnitKind::Azimuth, UnitKind::Elevation}},
    };
    for (const auto& c : cases) {
        // Each case's failure messages carry the family's name.
        SCOPED_TRACE(c.family);
        startOnUnits(c.model, c.units);
        tick(3000);  // the unit is known and its position drawn
        ASSERT_TRUE(views->antenna().elevationDial()->isVisible());
        // Counting starts only once the position is drawn, so the first paints are left out.
        WidgetWrites writes;
        for (int second = 0; second < 60; ++second)
            tick(1000);
        const DialView* dials[] = {views->antenna().azimuthDial(),
                                   views->antenna().elevationDial()};
        for (const DialView* dial : dials)
            EXPECT_EQ(writes.paintsOf(dial), 0);

        // The same count sees a dial that has something new to show.
        main().txtPreAz.text = "90";
        main().txtPreAz.pressEnter();
        tick(3000);
        EXPECT_GT(writes.paintsOf(dials[0]), 0);
        // Each case builds its own views and units; both are dropped before the next case starts.
        views.reset();
        units.clear();
    }
}

TEST_F(HubViewsTest, AnIdleSyncWritesToNoWidget) {
    startOnUnits(RotatorModel::AzimuthElevation,
                 {sim::UnitKind::Azimuth, sim::UnitKind::Elevation});
    // Every window and dialog on screen, the open port's list coloured.
    main().form.visible = true;
    antenna().mnuRotorSetup.click();
    antenna().mnuShowAz.click();
    antenna().mnuVirtualPort.click();
    tick(3000);
    ASSERT_TRUE(views->rotorSetup().isVisible());
    // The open port's list has a back colour, which the sync must keep without rewriting it.
    ASSERT_TRUE(hub->rotorSetup().cmbAzPort.backColour.has_value());
    // Counting starts after three seconds of ticks, once every window is up.
    WidgetWrites writes;
    // One sync, with posted and pending events run, must cause no paint or other write.
    views->sync();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_TRUE(writes.written().isEmpty()) << writes.written().join(", ").toStdString();
}

}  // namespace
}  // namespace kolt

namespace kolt {
namespace {

// From the smallest window up, a dial's caption never covers a number of
// its scale: it is drawn smaller where it would.
TEST_F(HubViewsTest, CaptionsStayClearOfTheNumbersAtEverySize) {
    // Each rotator model in turn, including those with a single dial.
    for (const RotatorModel model :
         {RotatorModel::AzimuthElevation, RotatorModel::Azimuth, RotatorModel::Elevation,
          RotatorModel::Combo, RotatorModel::KoltUsb}) {
        SCOPED_TRACE(static_cast<int>(model));
        startWith(model);
        // As a dial appearance file may set it: long, in a large font.
        antenna().AG_Az.setCaption("Combo (Az & El) rotor of the station", 40, true);
        AntennaWindowView& view = views->antenna();
        // The smallest size the window's layout allows.
        const QSize smallest = view.minimumSize();
        for (const double scale : {1.0, 1.25, 1.6, 2.2, 3.0}) {
            // Both sides grow by the same factor from the smallest size.
            view.resize(static_cast<int>(smallest.width() * scale),
                        static_cast<int>(smallest.height() * scale));
            views->sync();
            QApplication::processEvents();
            for (const DialView* dial : {view.azimuthDial(), view.elevationDial()}) {
                // A layout without one of the dials skips it.
                if (!dial || !dial->isVisible()) continue;
                const std::vector<QRectF> numbers = dial->numberBoxes();
                // A dial must draw numbers, or the overlap check below would pass with nothing to
                // check.
                ASSERT_FALSE(numbers.empty());
                for (const QRectF& caption : dial->captionBoxes()) {
                    for (const QRectF& number : numbers)
                        EXPECT_FALSE(caption.intersects(number))
                            << "at " << dial->width() << "x" << dial->height();
                }
            }
        }
        // The views are dropped before startWith builds the next set.
        views.reset();
    }
}

}  // namespace
}  // namespace kolt
