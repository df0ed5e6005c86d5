/*
 * Runs every registered sync each time this thread's event loop is about to wait, and a flag keeps
 * a sync from starting the pass again while it runs.
 */
#include "widgets/ViewSync.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace kolt {

ViewSync::ViewSync() {
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { syncNow(); });
    }
}

void ViewSync::syncNow() {
    if (syncing_) return;
    syncing_ = true;
    for (auto& s : syncs_)
        s();
    syncing_ = false;
}

}  // namespace kolt
