/*
 * Shows the trace window's model in a QMainWindow: a read-only text box of the received traffic
 * and a menu bar built from the model's four menu items. A menu click, a resize or the close box
 * goes to the model first, and then sync() redraws from the model. syncing_ is set during a redraw
 * so that resizes caused by drawing are not reported back.
 */
#include "hub/views/TraceWindowView.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QResizeEvent>

namespace kolt {

TraceWindowView::TraceWindowView(TraceWindow& model)
    : model_(model), box_(new QPlainTextEdit(this)) {
    box_->setReadOnly(true);
    box_->setLineWrapMode(QPlainTextEdit::NoWrap);
    box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A block count of 0 leaves the number of lines unlimited.
    box_->setMaximumBlockCount(0);
    // Traffic lines read best in columns.
    box_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setCentralWidget(box_);
    for (MenuItem* item : {&model_.mnuExit, &model_.mnuClear, &model_.mnuStart, &model_.mnuStop}) {
        addMenuAction(*item);
    }
    sync();
}

QAction* TraceWindowView::addMenuAction(MenuItem& item) {
    QAction* a = menuBar()->addAction(qs(item.caption));
    // The item is captured by reference, so the model's menu items must outlive these actions.
    connect(a, &QAction::triggered, this, [this, &item] {
        item.click();
        sync();
    });
    actions_.emplace_back(&item, a);
    return a;
}

QAction* TraceWindowView::action(const MenuItem& item) const {
    for (const auto& [m, a] : actions_) {
        if (m == &item) return a;
    }
    return nullptr;
}

void TraceWindowView::sync() {
    syncing_ = true;
    // Hidden, its menus and text catch up as it is shown.
    const bool shown = model_.form.visible || isVisible();
    if (shown) {
        for (const auto& [m, a] : actions_)
            syncAction(*a, *m);
    }
    syncWindow(*this, model_.form);
    if (shown) mirror_.sync(model_.txtRX, *box_);
    syncing_ = false;
}

void TraceWindowView::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // While sync() is redrawing, or while the window is minimised, the size is not one the
    // operator chose, so it is not reported.
    if (syncing_ || isMinimized()) return;
    model_.form.windowState = isMaximized() ? WindowState::Maximized : WindowState::Normal;
    model_.resized(toTwips(event->size().width()), toTwips(event->size().height()));
    sync();
}

void TraceWindowView::closeEvent(QCloseEvent* event) {
    // The close is handed to the model, and sync() then draws whatever the model decided.
    event->ignore();
    model_.form.requestClose();
    sync();
}

}  // namespace kolt
