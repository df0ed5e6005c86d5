#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hub/controller/LibraryRotatorLink.h"
#include "hub/core/SettingsFile.h"
#include "hub/forms/RotorSetup.h"
#include "platform/Dialogs.h"
#include "platform/PortDirectory.h"
#include "platform/RotatorLibrary.h"

namespace kolt {

// The "[Hamlib]" section; keys that are missing are written with their
// defaults, so that an operator finds them. The poll defaults to the
// azimuth's refresh.
LibrarySettings readLibrarySettings(SettingsFile& ini, int refreshSeconds);
void writeLibrarySettings(SettingsFile& ini, const LibrarySettings& settings);
// The limits not set yet are written as the backend gave them.
void writeMissingLimits(SettingsFile& ini, const LibraryRange& range);

// "601  Yaesu  GS-232A"
std::string libraryModelLine(const LibraryModel& model);
// The models whose line holds every word of the text, in any letter case.
std::vector<LibraryModel> matchingModels(const std::vector<LibraryModel>& models,
                                         std::string_view text);
// What the library opens for a device as the operator names it: "COM4" is
// the port folder's link, anything else is used as it stands.
std::string libraryDevicePath(const std::string& device, const PortDirectory& ports);
// The settings a line names ("601 COM4 9600 token=value"), or why not.
std::optional<LibrarySettings> librarySettingsFromText(std::string_view text,
                                                       const LibrarySettings& base,
                                                       std::string& why);

// The rotor setup dialog's Hamlib rows: filled from the settings when the
// dialog opens, the model list narrowed as the operator types, and written
// and the link opened anew when the dialog is saved.
class LibrarySetup {
  public:
    LibrarySetup(RotorSetup& setup, SettingsFile& ini, RotatorLibrary& library, Dialogs& dialogs,
                 const PortDirectory& ports, std::function<int()> refreshSeconds);

    void show();
    // False, with the operator told, when a row holds what cannot be used.
    bool save();
    // The settings in effect as the library opens them (devices resolved).
    LibrarySettings settings() const;
    const std::vector<LibraryModel>& models();

  private:
    void filter();
    void offerDevices();

    RotorSetup& setup_;
    SettingsFile& ini_;
    RotatorLibrary& library_;
    Dialogs& dialogs_;
    const PortDirectory& ports_;
    std::function<int()> refreshSeconds_;
    std::optional<std::vector<LibraryModel>> models_;
    std::vector<LibraryModel> shown_;
};

}  // namespace kolt
