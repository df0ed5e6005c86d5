/*
 * Implements the event loop interface on Qt: timers wrap QTimer, wait hooks run on the
 * dispatcher's aboutToBlock, and posted tasks run queued on the loop. SIGINT and SIGTERM reach the
 * loop through a self-pipe whose read end a socket notifier watches, and then run the termination
 * handler. exitNow runs the registered cleanups in order, flushes stdio and ends the process
 * without destructors.
 */
#include "platform/qt/QtEventLoop.h"

#include <fcntl.h>
#include <unistd.h>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "platform/qt/QtSupport.h"

namespace kolt {
namespace {

// The self-pipe that carries a signal from its handler into the loop.
int g_signalPipe[2] = {-1, -1};

// Only writes one byte, as a signal handler may; the pipe does not block, so when it is full the
// byte is dropped while the ones already queued still wake the loop.
extern "C" void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}

class QtTimer : public Timer {
  public:
    QtTimer() {
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { fire(); });
    }
    ~QtTimer() override { timer_->stop(); }
    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void setInterval(int milliseconds) override {
        // A negative interval counts as 0, and a running timer restarts so the next firing counts
        // from now.
        interval_ = std::max(0, milliseconds);
        timer_->setInterval(interval_);
        if (active_) restart();
    }
    int interval() const override { return interval_; }
    void start() override {
        active_ = true;
        restart();
    }
    void stop() override {
        active_ = false;
        timer_->stop();
    }
    bool isActive() const override { return active_; }

  private:
    // An interval of 0 never fires; the timer still counts as running.
    void restart() {
        if (interval_ > 0) {
            timer_->start(interval_);
        } else {
            timer_->stop();
        }
    }
    // running_ keeps the handler from running again inside itself if it spins the loop; the alive
    // token tells whether the handler destroyed this timer.
    void fire() {
        if (running_ || !handler_) return;
        running_ = true;
        const auto alive = token_.watch();
        fireEvent(handler_);
        // The handler may have ended this timer.
        if (*alive) running_ = false;
    }

    QtOwned<QTimer> timer_{new QTimer};
    AliveToken token_;
    std::function<void()> handler_;
    int interval_ = 0;
    bool active_ = false;
    bool running_ = false;
};

// Without an event dispatcher nothing is connected and the hook never fires.
class QtWaitHook : public WaitHook {
  public:
    explicit QtWaitHook(std::function<void()> handler) : handler_(std::move(handler)) {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            connection_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                           [this] { fireEvent(handler_); });
        }
    }
    ~QtWaitHook() override { QObject::disconnect(connection_); }

  private:
    std::function<void()> handler_;
    QMetaObject::Connection connection_;
};

}  // namespace

QtEventLoop::QtEventLoop() {
    clock_.start();
}

QtEventLoop::~QtEventLoop() = default;

std::unique_ptr<Timer> QtEventLoop::createTimer() {
    return std::make_unique<QtTimer>();
}

std::unique_ptr<WaitHook> QtEventLoop::createWaitHook(std::function<void()> handler) {
    return std::make_unique<QtWaitHook>(std::move(handler));
}

void QtEventLoop::processEvents() {
    QCoreApplication::processEvents();
}

void QtEventLoop::pause(int milliseconds) {
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// Queued, so the task runs on a later pass of the loop, never inside this call.
void QtEventLoop::post(std::function<void()> task) {
    QMetaObject::invokeMethod(
        this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

LocalDateTime QtEventLoop::localNow() const {
    // localtime_r reads the zone once; QDateTime looks the zone file up again
    // at every call, and every line of the monitor asks the time.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // Milliseconds are truncated from nanoseconds: 123456789 ns gives 123.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(now.tv_nsec / 1000000)};
}

void QtEventLoop::addExitCleanup(std::function<void()> cleanup) {
    cleanups_.push_back(std::move(cleanup));
}

// Cleanups run in the order they were added.
void QtEventLoop::exitNow(int status) {
    for (auto& c : cleanups_)
        c();
    std::fflush(nullptr);
    // At once: no destructor, no further event; the system releases the rest.
    ::_exit(status);
}

// A second call only replaces the handler. If the pipe cannot be made, no signal handler is
// installed and both signals keep their default action.
void QtEventLoop::onTerminationSignal(std::function<void()> handler) {
    onSignal_ = std::move(handler);
    if (signalNotifier_) return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signalNotifier_ = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    QObject::connect(signalNotifier_, &QSocketNotifier::activated, this,
                     [this] { signalArrived(); });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

// Reads until the pipe is empty, so several signals arriving together give one call; with no
// handler the process exits with status 0.
void QtEventLoop::signalArrived() {
    char buffer[16];
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (onSignal_) {
        onSignal_();
    } else {
        exitNow(0);
    }
}

}  // namespace kolt
