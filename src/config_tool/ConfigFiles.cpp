/*
 * Moves the unit's memory image between configuration files and the link. Saving asks for a path
 * and confirms any replacement. It then encodes the record's parameters and tables into the shared
 * image, writes the image whole and runs the link's timed progress wait. Loading reads the file
 * under a size limit and refuses text that lacks an entry for any image address. It then marks an
 * upload pending and hands the text to the link, which writes the image to the unit once it is
 * complete and its checksum holds.
 */
#include "config_tool/ConfigFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/FileReplace.h"

namespace kolt {

namespace {

void warn(Dialogs& dialogs, const std::string& text) {
    dialogs.message({text, "", MessageButtons::Ok, MessageIcon::Exclamation});
}

}  // namespace

FileText readConfigurationFile(const std::filesystem::path& path) {
    std::error_code ec;
    // The size is checked before anything is read, so a file above the 64 KiB limit (a 1 MiB one,
    // say) is refused without being loaded into memory.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return {{}, path.string() + ": " + ec.message()};
    if (size > kLargestConfigurationFile)
        return {{}, path.string() + ": too large for a KOLT-USB configuration file"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {{}, path.string() + ": " + std::strerror(errno)};
    std::ostringstream text;
    text << in.rdbuf();
    return {text.str(), {}};
}

std::string missingEntries(std::string_view text) {
    std::string ranges;
    // first is the start of the run of missing addresses now open, or -1 when no run is open.
    int first = -1;
    // Closes an open run at last: a single address is printed once, a longer run as first-last,
    // and runs are joined by commas.
    const auto endRange = [&](int last) {
        if (first < 0) return;
        ranges += (ranges.empty() ? "" : ", ") + hexPair(first);
        if (last > first) ranges += "-" + hexPair(last);
        first = -1;
    };
    const int size = static_cast<int>(kImageSize);
    // Trace: with no entry for 0, 1, 2 and 5, address 0 opens a run, 3 closes it as 0-2, 5 opens
    // one and 6 closes it as 5; each address is printed by hexPair.
    for (int address = 0; address < size; ++address) {
        // An address counts as present when its hex pair and a colon appear anywhere in the text,
        // not only at the start of a line.
        const bool found = text.find(hexPair(address) + ":") != std::string_view::npos;
        if (!found && first < 0) first = address;
        if (found) endRange(address - 1);
    }
    // A run that reaches the last address has no found address after it to close it, so it is
    // closed here.
    endRange(size - 1);
    if (ranges.empty()) return {};
    return "not a whole KOLT-USB configuration file: no entry for " +
           std::string(ranges.find_first_of(",-") == std::string::npos ? "the address "
                                                                       : "the addresses ") +
           ranges + "; nothing was sent to the unit";
}

std::string writeConfigurationFile(const std::filesystem::path& path, const EepromImage& image) {
    const std::string reason = replaceFileContents(path, configurationFileText(image));
    return reason.empty() ? std::string() : path.string() + ": " + reason;
}

ConfigFiles::ConfigFiles(Dialogs& dialogs, ConfigurationLink& link, UnitParameters& unit,
                         EepromImage& image)
    : dialogs_(dialogs), link_(link), unit_(unit), image_(image) {}

void ConfigFiles::save() {
    std::filesystem::path path;
    // Loops until a path is settled: Cancel on the replace question goes back to the chooser,
    // while No or any other answer ends the save with nothing written.
    for (;;) {
        const auto chosen =
            dialogs_.chooseFile({"Save configuration file", kConfigurationFilter, true});
        if (!chosen) return;
        path = *chosen;
        std::error_code ec;
        // A path that does not exist, or whose existence cannot be checked (exists gives false and
        // sets ec), is taken without asking.
        if (!std::filesystem::exists(path, ec)) break;
        const MessageAnswer answer =
            dialogs_.message({"Replace the file - " + path.string() + "?", "",
                              MessageButtons::YesNoCancel, MessageIcon::Question});
        if (answer == MessageAnswer::Cancel) continue;
        if (answer != MessageAnswer::Yes) return;
        // The old file goes only when the new one is complete: the rename
        // below replaces it.
        break;
    }
    // The record is encoded into the shared image first, so the file carries the current
    // parameters and tables.
    encodeParameters(unit_, image_);
    encodeTables(unit_, image_);
    if (const std::string error = writeConfigurationFile(path, image_); !error.empty()) {
        warn(dialogs_, error);
        return;
    }
    // The progress wait runs only after a successful write and sends nothing to the unit.
    link_.waitWithProgress();
}

void ConfigFiles::load() {
    const auto chosen =
        dialogs_.chooseFile({"Open KOLT-USB configuration file", kConfigurationFilter, false});
    if (!chosen) return;
    const FileText file = readConfigurationFile(*chosen);
    if (!file.error.empty()) {
        warn(dialogs_, file.error);
        return;
    }
    // A partial file is refused before the link is touched, so the unit never gets a partial image
    // from a file.
    if (const std::string missing = missingEntries(file.text); !missing.empty()) {
        warn(dialogs_, *chosen + ": " + missing);
        return;
    }
    link_.progress.show();
    // The pending flag makes loadImageText seal and upload the image once it is complete and its
    // checksum holds; the upload clears the flag.
    link_.setUploadPending(true);
    link_.loadImageText(file.text, ImageSource::File);
}

}  // namespace kolt
