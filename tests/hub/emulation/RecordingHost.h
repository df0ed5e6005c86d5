/*
 * Test doubles for the emulation grammars. RecordingHost answers each host query from public
 * fields that a test sets beforehand, and it turns each request a grammar makes into one short
 * text appended to the actions list. Its RecordingPort writes into that same list, so pointing
 * calls, answers and filter checks keep the order in which they happened. take() joins the list
 * and clears it, so a test can check one command's effects and start the next from empty.
 */
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/NumericText.h"
#include "hub/emulation/EmulationHost.h"
#include "support/VisibleText.h"

namespace kolt::test {

// The actions of a recording, one short text each: "point az 123",
// "stop el", "halt all", "turn L", "answer +0045+0007<CR>", "idle", "filter".
using Actions = std::vector<std::string>;

// A pointing port that records what it was asked, and takes every value.
class RecordingPort : public PointingPort {
  public:
    explicit RecordingPort(Actions& actions) : actions_(actions) {}
    // Index 0 is azimuth and 1 is elevation. A slot stays empty until point is called for that
    // axis, and lastTarget reads it back.
    std::array<std::optional<double>, 2> targets;
    // Copied into the limits the grammars read, so a test can turn elevation off.
    bool elevation = true;

    bool point(Axis axis, double value) override {
        actions_.push_back("point " + std::string(name(axis)) + " " + plainNumberText(value));
        targets[axis == Axis::Azimuth ? 0 : 1] = value;
        return true;
    }
    void stop(Axis axis) override { actions_.push_back("stop " + std::string(name(axis))); }
    void halt(Axis axis) override { actions_.push_back("halt " + std::string(name(axis))); }
    void haltAll() override { actions_.emplace_back("halt all"); }
    void park() override { actions_.emplace_back("park"); }
    void step(int degrees) override { actions_.push_back("step " + std::to_string(degrees)); }
    bool turn(Turn direction) override {
        // The letter is picked by the enum's integer value, so this relies on Turn's enumerators
        // being in the order of "LRUD".
        static constexpr const char* kLetters = "LRUD";
        actions_.push_back(std::string("turn ") + kLetters[static_cast<int>(direction)]);
        return true;
    }
    std::optional<double> lastTarget(Axis axis) const override {
        return targets[axis == Axis::Azimuth ? 0 : 1];
    }
    PointingLimits limits() const override {
        PointingLimits l;
        l.elevation = elevation;
        return l;
    }
    // The antenna stands at north.
    double nearerEnd(double bearing) const override {
        // The double fmod brings negative bearings into [0, 360): -30 gives -30, then 330.
        // Bearings strictly between 90 and 270 are swapped for the opposite end, so 200 gives 20.
        // At 90 and 270, or outside that range, the bearing is returned as given, not normalized.
        const double d = std::fmod(std::fmod(bearing, 360) + 360, 360);
        return d > 90 && d < 270 ? std::fmod(d + 180, 360) : bearing;
    }

  private:
    static const char* name(Axis axis) { return axis == Axis::Azimuth ? "az" : "el"; }
    Actions& actions_;
};

// An emulation host that records what a grammar asked of it.
class RecordingHost : public EmulationHost {
  public:
    int el = 0;
    int bearing = 0;  // the antenna azimuth the dial shows
    Gs232Answer answerForm = Gs232Answer::A;
    bool simAz = false;
    bool simEl = false;
    bool known = true;  // the hub knows where the rotator is
    int azThreshold = 2;
    int elThreshold = 2;
    bool filterOpen = true;
    std::int16_t reqAz = 0;
    std::int16_t reqEl = 0;
    EmulationMemory mem;
    Actions actions;
    // Declared after actions, so the reference it holds is to a member that is already
    // constructed.
    RecordingPort port{actions};

    // The actions joined with "; ".
    std::string take() {
        std::string out;
        for (const std::string& a : actions)
            out += (out.empty() ? "" : "; ") + a;
        actions.clear();
        return out;
    }

    int elevation() const override { return el; }
    int antennaAzimuth() const override { return bearing; }
    bool simulateAz() const override { return simAz; }
    bool simulateEl() const override { return simEl; }
    int azUpdateThreshold() const override { return azThreshold; }
    int elUpdateThreshold() const override { return elThreshold; }
    Gs232Answer gs232Answer() const override { return answerForm; }
    PointingPort& pointing() override { return port; }
    bool positionKnown() override { return known; }
    // Both answer forms are recorded through visible(); the Actions example above shows a CR
    // written as <CR>.
    void answer(const std::string& text) override { actions.push_back("answer " + visible(text)); }
    void answerAsIs(const std::string& text) override {
        actions.push_back("as is " + visible(text));
    }
    void restartIdleCount() override { actions.emplace_back("idle"); }
    // The check is recorded even when it passes. Setting filterOpen to false is how a test closes
    // the filter.
    bool passUpdateFilter() override {
        actions.emplace_back("filter");
        return filterOpen;
    }
    std::int16_t& requestedAz() override { return reqAz; }
    std::int16_t& requestedEl() override { return reqEl; }
    EmulationMemory& memory() override { return mem; }
};

}  // namespace kolt::test
