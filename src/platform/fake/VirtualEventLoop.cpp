/*
 * Runs timers, posted tasks and wait hooks against a millisecond counter instead of a real clock.
 * Timers and wait hooks register themselves with the loop when built and unregister when
 * destroyed. The loop holds only raw pointers to them, so it checks membership again after each
 * handler before touching one. Ties between timers due at the same time go to the lower sequence
 * number, handed out each time a timer is scheduled or fires.
 */
#include "platform/fake/VirtualEventLoop.h"

#include <algorithm>
#include <chrono>

#include "common/Events.h"

namespace kolt {

class VirtualEventLoop::VirtualTimer : public Timer {
  public:
    explicit VirtualTimer(VirtualEventLoop& loop) : loop_(loop) { loop_.timers_.push_back(this); }
    ~VirtualTimer() override { std::erase(loop_.timers_, this); }

    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void setInterval(int milliseconds) override {
        // Negative intervals become 0; changing the interval of a running timer restarts its count
        // from now.
        interval_ = std::max(0, milliseconds);
        if (active_) schedule();
    }
    int interval() const override { return interval_; }
    void start() override {
        active_ = true;
        schedule();
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

    // A timer whose handler is still running cannot fire again from inside it, and an interval of
    // 0 never fires.
    bool canFire() const { return active_ && interval_ > 0 && !running_; }

    VirtualEventLoop& loop_;
    std::function<void()> handler_;
    int interval_ = 0;
    bool active_ = false;
    bool running_ = false;
    std::int64_t due_ = 0;
    std::uint64_t sequence_ = 0;

  private:
    void schedule() {
        // Due time counts from now: a 100 ms timer started at 250 is due at 350.
        due_ = loop_.now_ + interval_;
        sequence_ = loop_.nextSequence_++;
    }
};

class VirtualEventLoop::VirtualWaitHook : public WaitHook {
  public:
    VirtualWaitHook(VirtualEventLoop& loop, std::function<void()> handler)
        : loop_(loop), handler_(std::move(handler)) {
        loop_.waitHooks_.push_back(this);
    }
    ~VirtualWaitHook() override { std::erase(loop_.waitHooks_, this); }

    VirtualEventLoop& loop_;
    std::function<void()> handler_;
};

VirtualEventLoop::VirtualEventLoop(LocalDateTime start) : start_(start) {}

VirtualEventLoop::~VirtualEventLoop() = default;

std::unique_ptr<Timer> VirtualEventLoop::createTimer() {
    return std::make_unique<VirtualTimer>(*this);
}

std::unique_ptr<WaitHook> VirtualEventLoop::createWaitHook(std::function<void()> handler) {
    return std::make_unique<VirtualWaitHook>(*this, std::move(handler));
}

void VirtualEventLoop::aboutToWait() {
    // A hook may end itself or another one.
    const std::vector<VirtualWaitHook*> hooks = waitHooks_;
    for (VirtualWaitHook* h : hooks) {
        if (exited_) return;
        if (std::find(waitHooks_.begin(), waitHooks_.end(), h) != waitHooks_.end())
            fireEvent(h->handler_);
    }
}

void VirtualEventLoop::runPosted() {
    // Tasks posted by a task run in the same pass; exitNow clears the queue and ends the pass.
    while (!posted_.empty() && !exited_) {
        auto task = std::move(posted_.front());
        posted_.pop_front();
        task();
    }
}

VirtualEventLoop::VirtualTimer* VirtualEventLoop::nextDue(std::int64_t limit) const {
    VirtualTimer* best = nullptr;
    for (VirtualTimer* t : timers_) {
        if (!t->canFire() || t->due_ > limit) continue;
        if (!best || t->due_ < best->due_ ||
            (t->due_ == best->due_ && t->sequence_ < best->sequence_)) {
            best = t;
        }
    }
    return best;
}

void VirtualEventLoop::fire(VirtualTimer& timer) {
    // The clock never goes back, so an overdue timer fires at the current time.
    now_ = std::max(now_, timer.due_);
    timer.due_ += timer.interval_;
    // A timer that fell behind does not fire once per missed period: with interval 100, due at 200
    // and fired at 450, it is next due at 550, not 300.
    if (timer.due_ <= now_) timer.due_ = now_ + timer.interval_;
    timer.sequence_ = nextSequence_++;
    if (!timer.handler_) return;
    timer.running_ = true;
    // The handler may delete the timer; copy what is needed first.
    auto handler = timer.handler_;
    const auto alive = [this, &timer] {
        return std::find(timers_.begin(), timers_.end(), &timer) != timers_.end();
    };
    handler();
    // running_ is cleared only if the handler did not destroy the timer.
    if (alive()) timer.running_ = false;
}

void VirtualEventLoop::processEvents() {
    if (exited_) return;
    runPosted();
    // Each timer that is due now fires once; what its handler starts waits.
    std::vector<VirtualTimer*> due;
    for (VirtualTimer* t : timers_) {
        if (t->canFire() && t->due_ <= now_) due.push_back(t);
    }
    std::sort(due.begin(), due.end(), [](const VirtualTimer* a, const VirtualTimer* b) {
        return a->due_ != b->due_ ? a->due_ < b->due_ : a->sequence_ < b->sequence_;
    });
    for (VirtualTimer* t : due) {
        if (exited_) return;
        // A handler may have destroyed, stopped or rescheduled a later timer in the list, so each
        // one is checked again before firing.
        if (std::find(timers_.begin(), timers_.end(), t) != timers_.end() && t->canFire() &&
            t->due_ <= now_) {
            fire(*t);
        }
    }
    runPosted();
    aboutToWait();
}

void VirtualEventLoop::pause(int milliseconds) {
    if (milliseconds <= 0) return;
    now_ += milliseconds;
    pausedMs_ += milliseconds;
}

void VirtualEventLoop::post(std::function<void()> task) {
    posted_.push_back(std::move(task));
}

std::size_t VirtualEventLoop::activeTimers() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(),
                      [](const VirtualTimer* t) { return t->isActive() && t->interval() > 0; }));
}

void VirtualEventLoop::advance(std::int64_t milliseconds) {
    // Negative amounts count as 0. The target is fixed up front, so timers that handlers start
    // fire in this call only if they fall due by it.
    const std::int64_t target = now_ + std::max<std::int64_t>(0, milliseconds);
    runPosted();
    while (!exited_) {
        VirtualTimer* t = nextDue(target);
        if (!t) break;
        // Wait hooks run before the clock jumps ahead to a later timer, but not between timers due
        // at the current time.
        if (t->due_ > now_) aboutToWait();
        fire(*t);
        runPosted();
    }
    aboutToWait();
    // After an exit, the clock stays at the last timer fired instead of reaching the target.
    if (!exited_) now_ = std::max(now_, target);
}

LocalDateTime VirtualEventLoop::localNow() const {
    using namespace std::chrono;
    // The start time plus elapsed milliseconds: a start of 12:00:00.000 with now_ 90500 gives
    // 12:01:30.500, and the day, month and year roll over as needed.
    const sys_days day = year{start_.year} / month{static_cast<unsigned>(start_.month)} /
                         std::chrono::day{static_cast<unsigned>(start_.day)};
    const auto t = day + hours{start_.hour} + minutes{start_.minute} + seconds{start_.second} +
                   milliseconds{start_.millisecond} + milliseconds{now_};
    const auto d = floor<days>(t);
    const year_month_day ymd{d};
    const hh_mm_ss hms{floor<milliseconds>(t - d)};
    LocalDateTime out;
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    out.hour = static_cast<int>(hms.hours().count());
    out.minute = static_cast<int>(hms.minutes().count());
    out.second = static_cast<int>(hms.seconds().count());
    out.millisecond = static_cast<int>(hms.subseconds().count());
    return out;
}

void VirtualEventLoop::addExitCleanup(std::function<void()> cleanup) {
    cleanups_.push_back(std::move(cleanup));
}

void VirtualEventLoop::exitNow(int status) {
    if (exited_) return;
    // Cleanups run in the order added, before the loop counts as exited; a second exitNow does
    // nothing.
    for (auto& c : cleanups_)
        c();
    exited_ = true;
    exitStatus_ = status;
    posted_.clear();
}

}  // namespace kolt
