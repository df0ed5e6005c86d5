/*
 * Checks that the Qt trace window view mirrors the trace window model held by TraceLog. Tests set
 * fields on the model's form and call sync() to push them into the widget. They then check that
 * menu actions, the close box and resizing change the model in turn. Each test gets a fresh
 * fixture, so the temporary folder, the fixed clock and the log state are never shared between
 * tests.
 */
#include "hub/views/TraceWindowView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "hub/core/TraceLog.h"
#include "platform/fake/VirtualEventLoop.h"
#include "support/TempDir.h"

namespace kolt {
namespace {

// Members are built in declaration order. TraceLog needs the state, clock, folder and monitor
// before it, and the view wraps trace.window(), so it must come after trace.
class TraceWindowViewTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    VirtualEventLoop clock{{2024, 1, 31, 14, 5, 9, 0}};
    RotatorState state;
    LogBox monitor;
    TraceLog trace{state, clock, dir.path(), monitor};
    TraceWindowView view{trace.window()};
};

TEST_F(TraceWindowViewTest, ShowsTheModelsCaptionAndMenu) {
    trace.window().form.visible = true;
    // The view reads form.visible only on sync(); setting the flag alone shows nothing.
    view.sync();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), "Trace window");
    QStringList captions;
    for (QAction* a : view.menuBar()->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Exit", "Clear", "Start", "Stop"}));
}

TEST_F(TraceWindowViewTest, TheMenuReachesTheModelAndLinesReachTheBox) {
    trace.window().form.visible = true;
    view.sync();
    view.action(trace.window().mnuStart)->trigger();
    EXPECT_TRUE(trace.traceWindowOn);
    trace.logToTraceWindow("RX: +0123+0045");
    trace.logToTraceWindow("TX: C2");
    view.sync();
    // Lines are joined by newlines, and each is prefixed with the fixed clock's time and " -> ".
    // That is why both lines carry the same stamp.
    EXPECT_EQ(view.box()->toPlainText(), "14:05:09 -> RX: +0123+0045\n14:05:09 -> TX: C2");
    trace.logToTraceWindow("third");
    view.sync();
    // Three lines joined give exactly two newlines, so the third line was appended rather than
    // replacing the text.
    EXPECT_EQ(view.box()->toPlainText().count('\n'), 2);

    view.action(trace.window().mnuClear)->trigger();
    // No sync() comes between Clear and these checks. Clear empties both the model's txtRX and the
    // box at once.
    EXPECT_EQ(trace.window().txtRX.text(), "");
    EXPECT_EQ(view.box()->toPlainText(), "");

    view.action(trace.window().mnuStop)->trigger();
    EXPECT_FALSE(trace.traceWindowOn);
    view.action(trace.window().mnuExit)->trigger();
    EXPECT_FALSE(trace.window().form.visible);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(TraceWindowViewTest, KeepsItsSmallestSize) {
    trace.window().form.visible = true;
    view.sync();
    view.resize(40, 30);
    // The resize event is delivered only once events are processed. The view then writes its size
    // back into form.width in twips. The minimum holds in twips on the model and, after dividing
    // by kTwipsPerPixel, in pixels on the widget.
    QApplication::processEvents();
    EXPECT_GE(trace.window().form.width, TraceWindow::kMinWidth);
    EXPECT_GE(view.width(), TraceWindow::kMinWidth / kTwipsPerPixel);
    EXPECT_GE(view.height(), TraceWindow::kMinHeight / kTwipsPerPixel);
}

TEST_F(TraceWindowViewTest, TheCloseBoxOnlyHidesIt) {
    trace.window().form.visible = true;
    view.sync();
    // Closing clears form.visible but leaves the model and view intact, so setting visible again
    // and syncing shows the same window.
    view.close();
    EXPECT_FALSE(trace.window().form.visible);
    EXPECT_FALSE(view.isVisible());
    trace.window().form.visible = true;  // shown again later, as the Debug button does
    view.sync();
    EXPECT_TRUE(view.isVisible());
}

}  // namespace
}  // namespace kolt
