/*
 * Drives a rotator through the library's worker. open() makes a fresh rotator and queues an
 * opening, and the timer's poll() queues a position read, or another opening while closed. Each
 * wish only sets a pending flag or value. dispatch() sends the most urgent pending request when
 * none is in flight, and answered(), called back by the rotator, clears the in-flight mark,
 * updates the open, silent and position state, then dispatches again, so requests go out strictly
 * one after another. The operator hears an opening failure or a silence once, with later repeats
 * going only to the trace file, and three failed reads in a row reopen the rotator.
 */
#include "hub/controller/LibraryRotatorLink.h"

#include <algorithm>
#include <cmath>

#include "common/Events.h"
#include "common/NumericText.h"

namespace kolt {

namespace {

// Gives the request's name for the trace and for the stuck and failure messages; a kind outside
// the switch gets an empty name.
const char* requestName(LibraryRequest::Kind kind) {
    switch (kind) {
        case LibraryRequest::Kind::Open:
            return "open";
        case LibraryRequest::Kind::Close:
            return "close";
        case LibraryRequest::Kind::ReadPosition:
            return "get_position";
        case LibraryRequest::Kind::SetPosition:
            return "set_position";
        case LibraryRequest::Kind::Stop:
            return "stop";
        case LibraryRequest::Kind::Park:
            return "park";
        case LibraryRequest::Kind::Move:
            return "move";
    }
    return "";
}

const char* moveName(LibraryMove move) {
    switch (move) {
        case LibraryMove::Left:
            return "left";
        case LibraryMove::Right:
            return "right";
        case LibraryMove::Up:
            return "up";
        case LibraryMove::Down:
            return "down";
    }
    return "";
}

// Failed reads in a row after which the backend is opened anew: a network
// backend whose server restarted, a serial adapter plugged in again.
constexpr int kReadsBeforeReopen = 3;

}  // namespace

// The timer exists from construction but runs only after open(); each tick calls poll().
LibraryRotatorLink::LibraryRotatorLink(TraceLog& trace, EventLoop& loop, RotatorLibrary& library)
    : trace_(trace), loop_(loop), library_(library), timer_(loop.createTimer()) {
    timer_->setHandler([this] { poll(); });
}

// Drops the handler, which captures this, before the link goes.
LibraryRotatorLink::~LibraryRotatorLink() {
    timer_->setHandler(nullptr);
}

void LibraryRotatorLink::open(const LibrarySettings& settings) {
    settings_ = settings;
    // A worker still blocked in a call finishes it on its own.
    rotator_ = library_.createRotator();
    // Every queue, target and told-flag is reset, so opening again with new settings starts from
    // scratch.
    wanted_ = true;
    open_ = false;
    inFlight_.reset();
    toldStuck_ = false;
    pendingStop_ = pendingPark_ = pendingRead_ = false;
    pendingPoint_.reset();
    pendingMove_.reset();
    targetAzimuth_.reset();
    targetElevation_.reset();
    silentWhy_.clear();
    toldOpenError_.clear();
    toldOpening_ = false;
    positionSinceOpen_ = false;
    failedReads_ = 0;
    // A null rotator leaves the link wanted but never open, with no timer running, so reach()
    // reports this reason until open() is called again.
    if (!rotator_) {
        closedWhy_ = "the hub was built without Hamlib";
        tell("Hamlib: " + closedWhy_);
        fireEvent(hooks.reachChanged);
        return;
    }
    rotator_->setAnswerHandler([this](const LibraryAnswer& a) { answered(a); });
    closedWhy_ = "the Hamlib rotator is opening";
    pendingOpen_ = true;
    // A poll of 0 or less is taken as one second; pollSeconds 5 gives a 5000 ms interval.
    timer_->setInterval(std::max(1, settings_.pollSeconds) * 1000);
    timer_->start();
    // Sends the opening now rather than at the first tick.
    dispatch();
    fireEvent(hooks.reachChanged);
}

void LibraryRotatorLink::close() {
    // A second close, or one with no open before it, does nothing and traces nothing.
    if (!wanted_) return;
    wanted_ = false;
    timer_->stop();
    rotator_.reset();
    open_ = false;
    inFlight_.reset();
    // All pending wishes are dropped, so a later open() sends only what it queues itself.
    pendingOpen_ = pendingStop_ = pendingPark_ = pendingRead_ = false;
    pendingPoint_.reset();
    pendingMove_.reset();
    closedWhy_ = "the Hamlib link is not open";
    trace("Hamlib: closed");
    fireEvent(hooks.reachChanged);
}

// Checked in order: not wanted, not open, silent, no position yet; only an open, answering link
// that has read a position gives the default reach.
RotatorReach LibraryRotatorLink::reach() const {
    if (!wanted_) return RotatorReach::closed("the Hamlib link is not open");
    if (!open_) return RotatorReach::closed(closedWhy_);
    if (!silentWhy_.empty()) return RotatorReach::silent(silentWhy_);
    if (!positionSinceOpen_) return RotatorReach::silent("no position from the Hamlib rotator yet");
    return {};
}

LibraryRange LibraryRotatorLink::range() const {
    LibraryRange r = range_;
    // Each bound only narrows. A backend range of 0..360 with settings 10 and 350 gives 10..350,
    // while settings 400..500 would leave 400 > 360, so 0..360 stays.
    const auto narrow = [](double& low, double& high, std::optional<double> min,
                           std::optional<double> max) {
        // Settings that leave nothing of the backend's range are not used.
        const double l = min ? std::max(low, *min) : low;
        const double h = max ? std::min(high, *max) : high;
        if (l <= h) {
            low = l;
            high = h;
        }
    };
    narrow(r.minAzimuth, r.maxAzimuth, settings_.minAzimuth, settings_.maxAzimuth);
    narrow(r.minElevation, r.maxElevation, settings_.minElevation, settings_.maxElevation);
    return r;
}

// Tries one turn down, then one turn up, before clamping. On -180..180, 270 becomes -90. On
// 90..450, 10 becomes 370. On 0..90, 120 fits neither way and clamps to 90.
double LibraryRotatorLink::backendAzimuth(double angle) const {
    const LibraryRange r = range();
    if (angle > r.maxAzimuth && angle - 360 >= r.minAzimuth) return angle - 360;
    if (angle < r.minAzimuth && angle + 360 <= r.maxAzimuth) return angle + 360;
    return std::clamp(angle, r.minAzimuth, r.maxAzimuth);
}

void LibraryRotatorLink::point(std::optional<double> azimuth, std::optional<double> elevation) {
    // Nothing is stored while closed, so this target is not sent once the link opens.
    if (!open_) {
        trace("Hamlib: not pointed, the rotator is not open");
        return;
    }
    const LibraryRange r = range();
    if (azimuth) targetAzimuth_ = backendAzimuth(*azimuth);
    if (elevation) targetElevation_ = std::clamp(*elevation, r.minElevation, r.maxElevation);
    // The library points both axes at once: an axis not asked for keeps its
    // target, or stays where it is.
    const double az = targetAzimuth_ ? *targetAzimuth_ : azimuth_;
    const double el = targetElevation_ ? *targetElevation_
                                       : std::clamp(elevation_, r.minElevation, r.maxElevation);
    // A newer point replaces an unsent one and cancels a queued park or move. On a 0..360 rotator,
    // point(90, none) after an elevation target of 30 sends 90 and 30.
    pendingPoint_ = {az, el};
    pendingPark_ = false;
    pendingMove_.reset();
    dispatch();
}

// Stop clears wishes and targets even while closed, so nothing stale is sent after a reopen; the
// stop request itself is queued only while open.
void LibraryRotatorLink::stop() {
    pendingPoint_.reset();
    pendingPark_ = false;
    pendingMove_.reset();
    targetAzimuth_.reset();
    targetElevation_.reset();
    if (!open_) return;
    pendingStop_ = true;
    dispatch();
}

void LibraryRotatorLink::park() {
    if (!open_) return;
    pendingPoint_.reset();
    pendingMove_.reset();
    // With the targets gone, a later point that gives one axis uses the read position for the
    // other.
    targetAzimuth_.reset();
    targetElevation_.reset();
    pendingPark_ = true;
    dispatch();
}

void LibraryRotatorLink::move(LibraryMove direction) {
    if (!open_) return;
    pendingPoint_.reset();
    pendingPark_ = false;
    targetAzimuth_.reset();
    targetElevation_.reset();
    pendingMove_ = direction;
    dispatch();
}

void LibraryRotatorLink::poll() {
    if (!wanted_) return;
    if (inFlight_) {
        // A backend that has kept one call over two polls says nothing fresh.
        const std::int64_t waited = loop_.elapsedMs() - inFlightSince_;
        // pollsWaiting_ restarts at 0 in submit() and stops counting once told. The message
        // therefore comes at the second tick after submitting, between one and two poll intervals
        // later.
        if (!toldStuck_ && ++pollsWaiting_ >= 2) {
            toldStuck_ = true;
            const std::string what = std::string("Hamlib's ") + requestName(*inFlight_) +
                                     " has not returned for " + std::to_string(waited / 1000) +
                                     " s";
            if (open_) {
                setSilent(what);
            } else {
                // A rotator that stays away is heard of once, whether its
                // openings fail or hang.
                closedWhy_ = what;
                if (toldOpening_) {
                    trace(what);
                } else {
                    toldOpening_ = true;
                    tell(what);
                }
                fireEvent(hooks.reachChanged);
            }
        }
        // Nothing new is queued while a call hangs; the read or opening waits for the answer.
        return;
    }
    // Repeated ticks merge into one flag, so at most one read or opening waits.
    if (open_) {
        pendingRead_ = true;
    } else {
        pendingOpen_ = true;
    }
    dispatch();
}

void LibraryRotatorLink::dispatch() {
    // Only one request may be in flight, and without a rotator nothing is sent.
    if (inFlight_ || !rotator_) return;
    LibraryRequest request;
    using Kind = LibraryRequest::Kind;
    // An opening goes first. Then, only while open, come stop, point, park, move and read, so a
    // stop overtakes a point queued before it.
    if (pendingOpen_) {
        pendingOpen_ = false;
        request.kind = Kind::Open;
        request.opening = {settings_.model, settings_.device, settings_.speed, settings_.config};
    } else if (!open_) {
        return;
    } else if (pendingStop_) {
        pendingStop_ = false;
        request.kind = Kind::Stop;
    } else if (pendingPoint_) {
        request.kind = Kind::SetPosition;
        request.azimuth = pendingPoint_->first;
        request.elevation = pendingPoint_->second;
        pendingPoint_.reset();
    } else if (pendingPark_) {
        pendingPark_ = false;
        request.kind = Kind::Park;
    } else if (pendingMove_) {
        request.kind = Kind::Move;
        request.move = *pendingMove_;
        pendingMove_.reset();
    } else if (pendingRead_) {
        pendingRead_ = false;
        request.kind = Kind::ReadPosition;
    } else {
        return;
    }
    submit(request);
}

void LibraryRotatorLink::submit(const LibraryRequest& request) {
    // The request is marked before it is handed over, so an answer given within the call still
    // clears the mark.
    inFlight_ = request.kind;
    inFlightSince_ = loop_.elapsedMs();
    pollsWaiting_ = 0;
    std::string text = std::string("TXD: >Hamlib ") + requestName(request.kind);
    switch (request.kind) {
        case LibraryRequest::Kind::Open:
            text += " model " + std::to_string(request.opening.model) + " on \"" +
                    request.opening.device + "\"";
            break;
        case LibraryRequest::Kind::SetPosition:
            text +=
                " " + plainNumberText(request.azimuth) + " " + plainNumberText(request.elevation);
            break;
        case LibraryRequest::Kind::Move:
            text += std::string(" ") + moveName(request.move);
            break;
        default:
            break;
    }
    trace(text);
    rotator_->submit(request);
}

void LibraryRotatorLink::answered(const LibraryAnswer& answer) {
    // Any answer frees the worker and re-arms the stuck message; the dispatch() at the end sends
    // the next pending request.
    inFlight_.reset();
    toldStuck_ = false;
    switch (answer.to) {
        case LibraryRequest::Kind::Open:
            openAnswered(answer);
            break;
        case LibraryRequest::Kind::ReadPosition:
            readAnswered(answer);
            break;
        case LibraryRequest::Kind::Close:
            break;
        default:
            // Stop, point, park and move answers are only traced on success; a failure is told to
            // the operator.
            if (answer.ok()) {
                trace(std::string("RX: Hamlib ") + requestName(answer.to) + " done");
            } else {
                tell(std::string("Hamlib: ") + requestName(answer.to) + " failed: " + answer.error);
            }
            break;
    }
    dispatch();
}

void LibraryRotatorLink::openAnswered(const LibraryAnswer& answer) {
    // Model 601 on COM3 reads "model 601 on COM3"; an empty device leaves the "on" part out.
    const std::string what = "model " + std::to_string(settings_.model) +
                             (settings_.device.empty() ? "" : " on " + settings_.device);
    if (!answer.ok()) {
        open_ = false;
        closedWhy_ = "Hamlib could not open " + what + ": " + answer.error;
        // A rotator that stays away is heard of once, not at every try; a
        // failure of another kind is news.
        if (toldOpening_ && toldOpenError_ == answer.error) {
            trace(closedWhy_);
        } else {
            toldOpening_ = true;
            toldOpenError_ = answer.error;
            tell(closedWhy_);
        }
        fireEvent(hooks.reachChanged);
        return;
    }
    // Success clears the told-flags so a later failure is told again. range_ keeps the backend's
    // full range, and hooks.opened gets it narrowed by the settings.
    open_ = true;
    range_ = answer.range;
    closedWhy_.clear();
    toldOpenError_.clear();
    toldOpening_ = false;
    silentWhy_.clear();
    positionSinceOpen_ = false;
    failedReads_ = 0;
    tell("Hamlib: opened " + what + " (" + range_.maker + " " + range_.name + ")");
    fireEvent(hooks.opened, range());
    // Its position at once, not a poll later.
    pendingRead_ = true;
    fireEvent(hooks.reachChanged);
}

void LibraryRotatorLink::readAnswered(const LibraryAnswer& answer) {
    if (!answer.ok()) {
        setSilent(answer.error);
        // A good read resets the count, so fail, ok, fail, fail does not reopen; three failures in
        // a row do.
        if (++failedReads_ >= kReadsBeforeReopen) {
            failedReads_ = 0;
            trace("Hamlib: opening the rotator again");
            open_ = false;
            // No close is sent. answered() calls dispatch() next, and since pendingOpen_ goes
            // first and nothing else goes while closed, the opening is sent at once.
            closedWhy_ = "the Hamlib rotator is opening again (" + answer.error + ")";
            pendingOpen_ = true;
            fireEvent(hooks.reachChanged);
        }
        return;
    }
    failedReads_ = 0;
    // The hook gets the azimuth folded into 0..360, so -90 becomes 270 and 370 becomes 10;
    // azimuth_ keeps the backend's count for point().
    double az = std::fmod(answer.azimuth, 360.0);
    if (az < 0) az += 360;
    azimuth_ = answer.azimuth;
    elevation_ = answer.elevation;
    const bool wasSilent = !silentWhy_.empty();
    const bool first = !positionSinceOpen_;
    positionSinceOpen_ = true;
    // A silence ends only with a good read, and the operator hears of it once.
    if (wasSilent) {
        silentWhy_.clear();
        tell("Hamlib: the rotator answers again.");
    }
    trace("RX: Hamlib position " + plainNumberText(answer.azimuth) + " " +
          plainNumberText(answer.elevation));
    fireEvent(hooks.position, az, answer.elevation);
    // reachChanged fires on the first position after opening, which ends "no position yet", or
    // when a silence ends, not at every read.
    if (wasSilent || first) fireEvent(hooks.reachChanged);
}

// Only a silence's first reason is told and fires reachChanged; later reasons replace the text and
// go to the trace.
void LibraryRotatorLink::setSilent(std::string why) {
    const bool was = !silentWhy_.empty();
    silentWhy_ = "the Hamlib rotator does not answer: " + why;
    if (!was) {
        tell("No answer from the Hamlib rotator: " + why);
        fireEvent(hooks.reachChanged);
    } else {
        trace(silentWhy_);
    }
}

// trace writes only to the file on the azimuth channel; tell also shows the text to the operator.
void LibraryRotatorLink::trace(const std::string& text) {
    trace_.logToFile(TraceChannel::Azimuth, text);
}

void LibraryRotatorLink::tell(const std::string& text) {
    trace_.logToFile(TraceChannel::Azimuth, text);
    trace_.tellOperator(text);
}

}  // namespace kolt
