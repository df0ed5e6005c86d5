// The boxes and dialog windows in front of the antenna window that stays on
// top, and the window back on top once the last of them is gone.

#include "hub/forms/BoxesOverAntenna.h"

#include <gtest/gtest.h>

#include "platform/fake/ScriptedDialogs.h"

namespace kolt {
namespace {

struct BoxesOverAntennaTest : ::testing::Test {
    BoxesOverAntennaTest() {
        antenna.mnuAlwaysActive.checked = true;
        antenna.form.stayOnTop = true;
        boxes.beforeBox = [this] { ++viewsTakenDown; };
    }
    MessageAnswer box() { return boxes.message({"Sure?", "", MessageButtons::YesNo}); }
    ScriptedDialogs screen;
    AntennaWindow antenna;
    BoxesOverAntenna boxes{screen, antenna};
    int viewsTakenDown = 0;
};

TEST_F(BoxesOverAntennaTest, ABoxComesInFrontAndTheWindowGoesBackOnTop) {
    bool onTopWhileShown = true;
    screen.whileShown = [&] { onTopWhileShown = antenna.form.stayOnTop; };
    screen.messageAnswers.push_back(MessageAnswer::No);
    EXPECT_EQ(box(), MessageAnswer::No);  // the answer is the operator's
    EXPECT_FALSE(onTopWhileShown);
    EXPECT_EQ(viewsTakenDown, 1);
    EXPECT_TRUE(antenna.form.stayOnTop);

    screen.inputAnswers.push_back("12");
    EXPECT_EQ(boxes.input({"Angle", "", ""}), "12");
    EXPECT_FALSE(boxes.chooseFile({"Open", "", false}));
    EXPECT_TRUE(antenna.form.stayOnTop);
    EXPECT_EQ(viewsTakenDown, 3);

    // Without "Always active" the window stays where the operator put it.
    antenna.mnuAlwaysActive.checked = false;
    antenna.form.stayOnTop = false;
    box();
    EXPECT_FALSE(antenna.form.stayOnTop);
    EXPECT_EQ(viewsTakenDown, 3);  // nothing to take down
}

TEST_F(BoxesOverAntennaTest, ABoxOverADialogLeavesTheWindowDownUntilTheDialogCloses) {
    FormState dialog;
    FormState other;
    int activated = 0;
    dialog.onActivate = [&] { ++activated; };
    boxes.showWindow(dialog);
    EXPECT_TRUE(dialog.visible);
    EXPECT_EQ(activated, 1);
    EXPECT_FALSE(antenna.form.stayOnTop);
    box();  // "the angle must be 0 to 360"
    EXPECT_FALSE(antenna.form.stayOnTop);
    // One dialog opened from another: the first is still up when it closes.
    boxes.showWindow(other);
    boxes.hideWindow(other);
    EXPECT_FALSE(other.visible);
    EXPECT_FALSE(antenna.form.stayOnTop);
    boxes.hideWindow(dialog);
    EXPECT_FALSE(dialog.visible);
    EXPECT_TRUE(antenna.form.stayOnTop);

    // A dialog hidden by its close box, not through here, holds nothing back.
    boxes.showWindow(dialog);
    dialog.requestClose();
    box();
    EXPECT_TRUE(antenna.form.stayOnTop);
}

}  // namespace
}  // namespace kolt
