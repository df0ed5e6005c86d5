#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hub/core/HubSettings.h"
#include "hub/core/HubTimers.h"
#include "hub/core/RotatorState.h"
#include "hub/core/SettingsFile.h"
#include "hub/core/TraceLog.h"
#include "hub/forms/MainWindow.h"
#include "hub/forms/RotorSetup.h"

namespace kolt {

// Where the loaded values go.
struct SettingsTargets {
    RotatorState& state;
    HubSettings& settings;
    HubTimers& timers;
    MainWindow& mainWindow;
    RotorSetup& rotorSetup;
    TraceLog& trace;
};

// When a missing key's default is written to the file.
enum class WriteBack {
    Always,
    // Only on the hub's first start, so that a new file holds every key an
    // operator may want to edit, while a key removed later stays removed.
    FirstStart,
    Never,
};

// One key of the main settings, read in table order at start. An empty or
// missing key counts as its default text, which is written back as writeBack
// says. apply() takes the text into the targets and may return a corrected
// text to write back.
struct SettingRow {
    std::string section;
    std::string key;
    std::string defaultText;
    WriteBack writeBack = WriteBack::Never;
    std::function<std::optional<std::string>(SettingsTargets&, const std::string& text)> apply;
};

const std::vector<SettingRow>& mainSettingsTable();

void loadMainSettings(SettingsFile& file, SettingsTargets& targets, bool firstStart);

}  // namespace kolt
