#pragma once

#include <string>
#include <vector>

#include "hub/emulation/EmulationHost.h"
#include "support/VisibleText.h"

namespace kolt::test {

// An emulation host that records what a grammar asked of it, one short
// text an action: "az=123", "go az", "stop el", "unit0 G977",
// "answer +0045+0007<CR>", "idle", "filter".
class RecordingHost : public EmulationHost {
  public:
    int el = 0;
    int bearing = 0;  // the antenna azimuth the dial shows
    Gs232Answer answerForm = Gs232Answer::A;
    RotatorModel mdl = RotatorModel::KoltUsb;
    bool remoteEl = false;
    bool simAz = false;
    bool simEl = false;
    bool known = true;  // the hub knows where the rotator is
    int azThreshold = 2;
    int elThreshold = 2;
    std::string preAz;
    std::string preEl;
    bool filterOpen = true;
    std::int16_t reqAz = 0;
    std::int16_t reqEl = 0;
    EmulationMemory mem;
    std::vector<std::string> actions;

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
    RotatorModel model() const override { return mdl; }
    bool remoteHasElevation() const override { return remoteEl; }
    bool simulateAz() const override { return simAz; }
    bool simulateEl() const override { return simEl; }
    int azUpdateThreshold() const override { return azThreshold; }
    int elUpdateThreshold() const override { return elThreshold; }
    Gs232Answer gs232Answer() const override { return answerForm; }
    std::string presetAz() const override { return preAz; }
    std::string presetEl() const override { return preEl; }
    void setPresetAz(const std::string& t) override {
        preAz = t;
        actions.push_back("az=" + t);
    }
    void setPresetEl(const std::string& t) override {
        preEl = t;
        actions.push_back("el=" + t);
    }
    void goAzimuth() override { actions.emplace_back("go az"); }
    void goElevation() override { actions.emplace_back("go el"); }
    void stopAzimuth() override { actions.emplace_back("stop az"); }
    void stopElevation() override { actions.emplace_back("stop el"); }
    void haltAxis(int axis) override { actions.push_back(axis == 0 ? "halt az" : "halt el"); }
    void sendToUnit(const std::string& text, int channel) override {
        actions.push_back("unit" + std::to_string(channel) + " " + visible(text));
    }
    bool positionKnown() override { return known; }
    void answer(const std::string& text) override { actions.push_back("answer " + visible(text)); }
    void answerAsIs(const std::string& text) override {
        actions.push_back("as is " + visible(text));
    }
    void restartIdleCount() override { actions.emplace_back("idle"); }
    bool passUpdateFilter() override {
        actions.emplace_back("filter");
        return filterOpen;
    }
    std::int16_t& requestedAz() override { return reqAz; }
    std::int16_t& requestedEl() override { return reqEl; }
    EmulationMemory& memory() override { return mem; }
};

}  // namespace kolt::test
