#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config_tool/ConfigLink.h"
#include "config_tool/KoltUsbMemory.h"
#include "platform/Dialogs.h"

namespace kolt {

inline constexpr const char* kConfigurationFilter =
    "KOLT-USB Configuration files (*.KOLT)|*.kolt|All files (*.*)|*.*";

// A configuration file is small; anything much larger is not one.
inline constexpr std::uintmax_t kLargestConfigurationFile = 64 * 1024;

// Reads a whole configuration file; the reason when it cannot.
struct FileText {
    std::string text;
    std::string error;
};
FileText readConfigurationFile(const std::filesystem::path& path);
// Why a configuration file's text cannot be loaded: the addresses it has no
// entry for ("no entry for the addresses 00-77, 7E"); empty when it has one
// for every address. A file with fewer would leave the unit holding bytes
// no file gave it.
std::string missingEntries(std::string_view text);

// Writes the image as a configuration file, whole or not at all, through a
// link to the file it names; a new file is private to its owner (it holds
// the unit's password), one replaced keeps its mode. Anything but a regular
// file, or a read-only one, is refused. The reason when it cannot.
std::string writeConfigurationFile(const std::filesystem::path& path, const EepromImage& image);

// The unit's memory saved to and loaded from configuration files, from the
// setup window's menu and toolbar.
class ConfigFiles {
  public:
    ConfigFiles(Dialogs& dialogs, ConfigurationLink& link, UnitParameters& unit,
                EepromImage& image);

    void save();
    void load();

  private:
    Dialogs& dialogs_;
    ConfigurationLink& link_;
    UnitParameters& unit_;
    EepromImage& image_;
};

}  // namespace kolt
