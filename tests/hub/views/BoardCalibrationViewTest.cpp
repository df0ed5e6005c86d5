// The calibration form on screen against the simulated board. With
// KOLT_SHOTS=FOLDER it also saves what it shows there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <cstdlib>

#include "hub/views/HubViews.h"
#include "platform/SimulatedBoard.h"
#include "support/HubOnFakes.h"

namespace kolt {
namespace {

class BoardCalibrationViewTest : public ::testing::Test, public test::HubOnFakes {
  protected:
    void SetUp() override {
        // These keys are written before reset() and start(), so the fresh hub reads them.
        setting("Graphic", "Active", "0");
        setting("Prosistel", "Model", "5");
        setting("ZEBX", "Model-1", "2");
        reset();
        // The simulated board is attached before start().
        hub->useParallelPort(board);
        hub->start();
        views = std::make_unique<HubViews>(*hub);
        // One virtual second lets the hub's timers run, so the board has been read before any test
        // acts.
        loop.advance(1000);
    }
    void TearDown() override { views.reset(); }
    void shoot(QWidget& w, const char* name) {
        // Without KOLT_SHOTS nothing is saved; with it, each shot becomes NAME.png in that folder.
        const char* folder = std::getenv("KOLT_SHOTS");
        if (!folder) return;
        w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }
    // Only visible labels with exactly this text count, so the labels of a hidden page do not
    // match.
    bool shows(QWidget& w, const QString& text) {
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->isVisible() && l->text() == text) return true;
        return false;
    }
    SimulatedBoard board{loop};
    std::unique_ptr<HubViews> views;
};

TEST_F(BoardCalibrationViewTest, ConfigShowsTheFormWithTheLiveReadingAndBothPages) {
    board.setAzimuthCounts(40);
    main().cmdConfig.click();
    // Gives the timers time to read the new count before sync() hands it to the view.
    loop.advance(600);
    views->sync();
    BoardCalibrationView& view = views->boardCalibration();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("Calibration Board Nº 0"));
    EXPECT_TRUE(shows(view, "40"));
    EXPECT_TRUE(shows(view, "Limit = 1023"));
    shoot(view, "calibration-azimuth");

    // Taking the low end: its label and slider follow.
    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (b->text() == "CCW") b->click();
    views->sync();
    EXPECT_EQ(hub->board().settings().azimuth.adMin, 40);
    EXPECT_TRUE(shows(view, "Limit = 40"));

    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (b->text() == "Elevation") b->click();
    // The count changes after the page switch, so "600" can only come from a fresh reading.
    board.setElevationCounts(600);
    loop.advance(600);
    views->sync();
    EXPECT_TRUE(shows(view, "Down Limit:"));
    EXPECT_TRUE(shows(view, "600"));
    shoot(view, "calibration-elevation");

    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (b->text() == "Cancel") b->click();
    views->sync();
    EXPECT_FALSE(view.isVisible());
}

}  // namespace
}  // namespace kolt
