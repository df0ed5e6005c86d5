// The configuration tool's windows on the offscreen platform: what the
// operator types and clicks in the widgets reaches the models and the unit.

#include "config_tool/views/ConfigViews.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/ToolOnFakes.h"

namespace kolt {
namespace {

class ConfigViewsTest : public ::testing::Test, public test::ToolOnFakes {
  protected:
    template <typename W>
    static W* findShowing(QWidget& window, const QString& text) {
        for (W* w : window.findChildren<W*>()) {
            if constexpr (std::is_same_v<W, QComboBox>) {
                if (w->currentText() == text) return w;
            } else {
                if (w->text() == text) return w;
            }
        }
        return nullptr;
    }
};

TEST_F(ConfigViewsTest, TheSetupWindowSendsWhatIsTypedAndOpensTheOtherWindows) {
    tool->start();  // the window shows; no port opens by itself
    ASSERT_TRUE(goLive());
    ConfigViews views(*tool);
    views.sync();
    SetupWindowView& window = views.setupWindow();
    EXPECT_EQ(window.windowTitle(), "KOLT-USB Setup");
    EXPECT_TRUE(window.isVisible());
    // The total rotation's list: typed and Enter commits it, the rule bounds it.
    QComboBox* total = findShowing<QComboBox>(window, "360");
    ASSERT_NE(total, nullptr);
    total->lineEdit()->selectAll();
    QTest::keyClicks(total->lineEdit(), "600");
    QTest::keyClick(total->lineEdit(), Qt::Key_Return);
    views.sync();
    EXPECT_EQ(takeCommands(), std::vector<std::string>{"FAA500"});
    EXPECT_EQ(total->currentText(), "500");

    QPushButton* offsets = findShowing<QPushButton>(window, "Offsets");
    ASSERT_NE(offsets, nullptr);
    QTest::mouseClick(offsets, Qt::LeftButton);
    views.sync();
    EXPECT_TRUE(tool->offsets().form.visible);
    bool shown = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown |= w->isVisible() && w->windowTitle() == "Offset Adjustment";
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace kolt
