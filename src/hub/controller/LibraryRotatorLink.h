#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hub/controller/ControllerLink.h"
#include "hub/core/TraceLog.h"
#include "platform/EventLoop.h"
#include "platform/RotatorLibrary.h"

namespace kolt {

// The "[Hamlib]" settings: which model of the library, on which device.
struct LibrarySettings {
    int model = 1;
    std::string device;
    int speed = 0;  // 0: the backend's default
    std::string config;
    int pollSeconds = 2;
    // Narrower limits than the backend's own, when set.
    std::optional<double> minAzimuth;
    std::optional<double> maxAzimuth;
    std::optional<double> minElevation;
    std::optional<double> maxElevation;
};

// The rotator behind the library: what the hub asks of it is queued for its
// worker, one request in flight at a time, and what it answers becomes the
// hub's position and the link's state. A wish that comes while the worker
// waits replaces the one of its kind still queued, so nothing piles up behind
// a backend that blocks; a stop goes before everything else.
class LibraryRotatorLink {
  public:
    LibraryRotatorLink(TraceLog& trace, EventLoop& loop, RotatorLibrary& library);
    ~LibraryRotatorLink();
    LibraryRotatorLink(const LibraryRotatorLink&) = delete;
    LibraryRotatorLink& operator=(const LibraryRotatorLink&) = delete;

    // Opens the rotator anew with these settings; a failed opening is tried
    // again at every poll.
    void open(const LibrarySettings& settings);
    void close();
    bool opened() const { return open_; }
    const LibrarySettings& settings() const { return settings_; }

    RotatorReach reach() const;
    // What the rotator turns to: the backend's range within the settings'.
    LibraryRange range() const;

    // Rotor angles: an azimuth 0..359 is sent as the backend counts it
    // (-90 for 270 on a rotator that turns from -180).
    void point(std::optional<double> azimuth, std::optional<double> elevation);
    void stop();
    void park();
    void move(LibraryMove direction);

    struct Hooks {
        // A position read: the azimuth 0..359, the elevation in degrees.
        std::function<void(double azimuth, double elevation)> position;
        // The link's state changed (opened, silent, back, closed).
        std::function<void()> reachChanged;
        // The rotator opened: its name and range are known.
        std::function<void(const LibraryRange&)> opened;
    } hooks;

    // For the tests: whether a request waits for its answer.
    bool waiting() const { return inFlight_.has_value(); }

  private:
    void poll();
    void dispatch();
    void submit(const LibraryRequest& request);
    void answered(const LibraryAnswer& answer);
    void readAnswered(const LibraryAnswer& answer);
    void openAnswered(const LibraryAnswer& answer);
    void setSilent(std::string why);
    void trace(const std::string& text);
    void tell(const std::string& text);
    double backendAzimuth(double rotorAngle) const;

    TraceLog& trace_;
    EventLoop& loop_;
    RotatorLibrary& library_;
    LibrarySettings settings_;
    std::unique_ptr<LibraryRotator> rotator_;
    std::unique_ptr<Timer> timer_;
    bool wanted_ = false;  // open() was asked and close() was not
    bool open_ = false;    // the backend opened
    LibraryRange range_;
    std::string closedWhy_ = "the Hamlib link is not open";
    // The operator heard that the rotator does not open, and the failure's words.
    bool toldOpening_ = false;
    std::string toldOpenError_;
    // Silent: why nothing fresh comes; empty while positions come.
    std::string silentWhy_;
    bool positionSinceOpen_ = false;
    int failedReads_ = 0;
    // The request waiting for its answer, and since when.
    std::optional<LibraryRequest::Kind> inFlight_;
    std::int64_t inFlightSince_ = 0;
    int pollsWaiting_ = 0;
    bool toldStuck_ = false;
    // What waits to be sent, at most one of each kind.
    bool pendingOpen_ = false;
    bool pendingStop_ = false;
    bool pendingPark_ = false;
    bool pendingRead_ = false;
    std::optional<std::pair<double, double>> pendingPoint_;
    std::optional<LibraryMove> pendingMove_;
    // The last position read and the last target sent, for an axis not given.
    double azimuth_ = 0;
    double elevation_ = 0;
    std::optional<double> targetElevation_;
    std::optional<double> targetAzimuth_;
};

}  // namespace kolt
