/*
 * Reads, checks and writes the "Hamlib" section of the settings file, and drives the library page
 * of the rotor setup dialog. readLibrarySettings builds settings from stored text, falling back to
 * defaults for missing or malformed keys, and librarySettingsFromText does the same from one typed
 * line. LibrarySetup fetches the library's models once, narrows the list as the find box changes,
 * offers existing port entries as devices, and checks the fields before writing them on save.
 * settings() hands out the stored values with the device name turned into a path.
 */
#include "hub/controller/LibrarySetup.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "common/CommandText.h"
#include "common/NumericText.h"

namespace kolt {

namespace {

constexpr const char* kSection = "Hamlib";
// What a poll may be: a second at the quickest, ten minutes at the slowest.
constexpr int kMaxPollSeconds = 600;

// Accepts only a whole integer, with surrounding spaces allowed: " 42 " gives 42, while "4.5",
// "12a", an empty text or one too large for int give none.
std::optional<int> wholeNumber(std::string_view text) {
    text = trimmedText(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
    return value;
}

// An empty key, or text that reads as no finite number, gives no limit, so the backend's own range
// applies.
std::optional<double> limitOf(SettingsFile& ini, const char* key) {
    const std::string text = std::string(trimmedText(ini.readString(kSection, key)));
    if (text.empty()) return {};
    const double value = readNumberOrNaN(text);
    if (!std::isfinite(value)) return {};
    return value;
}

// A key that is missing is written as it is used.
std::string keyOrDefault(SettingsFile& ini, const char* key, const std::string& fallback) {
    // An empty value counts as missing, so a blank key is overwritten with the fallback too.
    const std::string value = ini.readString(kSection, key);
    if (!value.empty()) return value;
    ini.writeString(kSection, key, fallback);
    return fallback;
}

}  // namespace

LibrarySettings readLibrarySettings(SettingsFile& ini, int refreshSeconds) {
    LibrarySettings s;
    // The hub's refresh is the default poll, held to 1..600: 0 gives 1, and 900 gives 600.
    s.pollSeconds = std::clamp(refreshSeconds, 1, kMaxPollSeconds);
    // A malformed model, or one of zero or less, keeps 1; a malformed or negative speed keeps 0.
    if (const auto model = wholeNumber(keyOrDefault(ini, "Model", "1")); model && *model > 0)
        s.model = *model;
    s.device = std::string(trimmedText(ini.readString(kSection, "Device")));
    if (const auto speed = wholeNumber(keyOrDefault(ini, "Speed", "0")); speed && *speed >= 0)
        s.speed = *speed;
    s.config = std::string(trimmedText(ini.readString(kSection, "Config")));
    // A Poll key that is malformed or below 1 keeps the refresh default; one above 600 is cut to
    // 600.
    const std::string poll = keyOrDefault(ini, "Poll", std::to_string(s.pollSeconds));
    if (const auto seconds = wholeNumber(poll); seconds && *seconds >= 1)
        s.pollSeconds = std::min(*seconds, kMaxPollSeconds);
    // Limits are read but never written with defaults, so an absent one leaves the backend's
    // range.
    s.minAzimuth = limitOf(ini, "Min Azimuth");
    s.maxAzimuth = limitOf(ini, "Max Azimuth");
    s.minElevation = limitOf(ini, "Min Elevation");
    s.maxElevation = limitOf(ini, "Max Elevation");
    return s;
}

void writeLibrarySettings(SettingsFile& ini, const LibrarySettings& s) {
    // Limits are not written here; writeMissingLimits fills in only the empty ones.
    ini.writeString(kSection, "Model", std::to_string(s.model));
    ini.writeString(kSection, "Device", s.device);
    ini.writeString(kSection, "Speed", std::to_string(s.speed));
    ini.writeString(kSection, "Config", s.config);
    ini.writeString(kSection, "Poll", std::to_string(s.pollSeconds));
}

void writeMissingLimits(SettingsFile& ini, const LibraryRange& range) {
    const std::pair<const char*, double> limits[] = {{"Min Azimuth", range.minAzimuth},
                                                     {"Max Azimuth", range.maxAzimuth},
                                                     {"Min Elevation", range.minElevation},
                                                     {"Max Elevation", range.maxElevation}};
    // A limit the operator set is kept; only empty keys take the backend's value.
    for (const auto& [key, value] : limits)
        if (trimmedText(ini.readString(kSection, key)).empty())
            ini.writeString(kSection, key, plainNumberText(value));
}

std::string libraryModelLine(const LibraryModel& model) {
    return std::to_string(model.number) + "  " + model.maker + "  " + model.name;
}

// Every space-separated word of the text must occur in the model's line, case aside and in any
// order, and an empty text matches all models. Because number and name share the line, "60" also
// matches a model numbered 601.
std::vector<LibraryModel> matchingModels(const std::vector<LibraryModel>& models,
                                         std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{upperCase(text)};
    for (std::string w; in >> w;)
        words.push_back(w);
    std::vector<LibraryModel> found;
    for (const LibraryModel& m : models) {
        const std::string line = upperCase(libraryModelLine(m));
        bool all = true;
        for (const std::string& w : words)
            all = all && line.find(w) != std::string::npos;
        if (all) found.push_back(m);
    }
    return found;
}

std::string libraryDevicePath(const std::string& device, const PortDirectory& ports) {
    // A name PortDirectory gives a number for becomes that entry's path; any other text is passed
    // unchanged.
    if (const auto n = PortDirectory::numberOfName(device)) return ports.entryPath(*n).string();
    return device;
}

std::optional<LibrarySettings> librarySettingsFromText(std::string_view text,
                                                       const LibrarySettings& base,
                                                       std::string& why) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    // Takes one to four words: model, device, speed and backend settings. "601 COM3 9600" gives
    // model 601 on COM3 at 9600 with no config, keeping base's poll and limits. A fifth word
    // rejects the line, so the config cannot contain spaces.
    if (words.empty() || words.size() > 4) {
        why = "give the model's number, then the device, the speed and the backend's settings";
        return {};
    }
    LibrarySettings s = base;
    const auto model = wholeNumber(words[0]);
    if (!model || *model <= 0) {
        why = "\"" + words[0] + "\" is not a model number";
        return {};
    }
    s.model = *model;
    s.device = words.size() > 1 ? words[1] : "";
    // Words left out reset device, speed and config instead of keeping base's values.
    s.speed = 0;
    if (words.size() > 2) {
        const auto speed = wholeNumber(words[2]);
        if (!speed || *speed < 0) {
            why = "\"" + words[2] + "\" is not a speed";
            return {};
        }
        s.speed = *speed;
    }
    s.config = words.size() > 3 ? words[3] : "";
    return s;
}

LibrarySetup::LibrarySetup(RotorSetup& setup, SettingsFile& ini, RotatorLibrary& library,
                           Dialogs& dialogs, const PortDirectory& ports,
                           std::function<int()> refreshSeconds)
    : setup_(setup),
      ini_(ini),
      library_(library),
      dialogs_(dialogs),
      ports_(ports),
      refreshSeconds_(std::move(refreshSeconds)) {
    setup_.txtLibraryFind.onChange = [this] { filter(); };
    setup_.lstLibraryModels.onClick = [this] {
        // A negative index casts to a huge value, and a stale one exceeds shown_, so the bound
        // check ignores both.
        const auto i = static_cast<std::size_t>(setup_.lstLibraryModels.listIndex);
        if (i < shown_.size()) setup_.lblLibraryModel.caption = libraryModelLine(shown_[i]);
    };
    setup_.cmbLibraryDevice.onFocus = [this] { offerDevices(); };
}

const std::vector<LibraryModel>& LibrarySetup::models() {
    // The library is asked once: its list does not change while the hub runs.
    if (!models_) models_ = library_.models();
    return *models_;
}

void LibrarySetup::show() {
    // Clearing the find text before filter() makes shown_ hold every model, so the stored model
    // can be selected below.
    const LibrarySettings s = readLibrarySettings(ini_, refreshSeconds_());
    setup_.txtLibraryFind.text.clear();
    filter();
    // The caption starts as the bare number and becomes the full line only for a model the library
    // lists; save() reads the number back from before the first space.
    setup_.lblLibraryModel.caption = std::to_string(s.model);
    for (const LibraryModel& m : models())
        if (m.number == s.model) setup_.lblLibraryModel.caption = libraryModelLine(m);
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i].number == s.model) setup_.lstLibraryModels.listIndex = static_cast<int>(i);
    // Devices are offered before the stored device goes into the box, since offerDevices keeps
    // whatever text the box already holds.
    offerDevices();
    setup_.cmbLibraryDevice.text = s.device;
    setup_.txtLibrarySpeed.text = std::to_string(s.speed);
    setup_.txtLibraryConfig.text = s.config;
    setup_.txtLibraryPoll.text = std::to_string(s.pollSeconds);
}

void LibrarySetup::filter() {
    shown_ = matchingModels(models(), setup_.txtLibraryFind.text);
    ListControl& list = setup_.lstLibraryModels;
    list.clear();
    for (const LibraryModel& m : shown_)
        list.addItem(libraryModelLine(m));
}

void LibrarySetup::offerDevices() {
    ListControl& list = setup_.cmbLibraryDevice;
    const std::string text = list.text;
    list.items.clear();
    std::error_code ec;
    // Probes entries 1..256 and lists those that exist as symbolic links; the error code keeps a
    // failed check from throwing.
    for (int n = 1; n <= 256; ++n)
        if (std::filesystem::is_symlink(ports_.entryPath(n), ec))
            list.addItem("COM" + std::to_string(n));
    list.text = text;
}

bool LibrarySetup::save() {
    // Starting from the stored settings keeps the limits, which this page does not edit.
    LibrarySettings s = readLibrarySettings(ini_, refreshSeconds_());
    std::string why;
    const auto model = wholeNumber(
        setup_.lblLibraryModel.caption.substr(0, setup_.lblLibraryModel.caption.find(' ')));
    const auto speed =
        wholeNumber(setup_.txtLibrarySpeed.text.empty() ? "0" : setup_.txtLibrarySpeed.text);
    const auto poll = wholeNumber(setup_.txtLibraryPoll.text);
    const std::string config = std::string(trimmedText(setup_.txtLibraryConfig.text));
    if (!model || *model <= 0) {
        why = "Choose a Hamlib model from the list.";
    } else if (!speed || *speed < 0) {
        why = "The speed \"" + setup_.txtLibrarySpeed.text + "\" is not a number of bauds.";
    } else if (!poll || *poll < 1 || *poll > kMaxPollSeconds) {
        why = "The poll \"" + setup_.txtLibraryPoll.text + "\" is not 1 to " +
              std::to_string(kMaxPollSeconds) + " seconds.";
    } else if (!config.empty() && config.find('=') == std::string::npos) {
        why = "The backend's settings are token=value pairs, separated by commas.";
    }
    // On any error nothing is written, and the caller learns of the refusal by false.
    if (!why.empty()) {
        dialogs_.message({why, "Hamlib", MessageButtons::Ok, MessageIcon::Exclamation});
        return false;
    }
    s.model = *model;
    s.device = std::string(trimmedText(setup_.cmbLibraryDevice.text));
    s.speed = *speed;
    s.config = config;
    s.pollSeconds = *poll;
    writeLibrarySettings(ini_, s);
    return true;
}

LibrarySettings LibrarySetup::settings() const {
    LibrarySettings s = readLibrarySettings(ini_, refreshSeconds_());
    // Only the returned copy carries the path; the stored Device keeps the name the operator
    // chose.
    s.device = libraryDevicePath(s.device, ports_);
    return s;
}

}  // namespace kolt
