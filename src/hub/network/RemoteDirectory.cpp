/*
 * Reads and writes the remote site entries in the settings file: one section per entry, named
 * "REMOTO n" with n one-based, and the active entry under Remote/Active, also one-based. load
 * fills entries 0 to kStored-1, taking defaults for empty keys and writing the first entry's back;
 * save writes named entries only and leaves out the second-antenna keys. activeSite, targetOf and
 * indexOfNamed are the lookups the client uses to pick the entry, its first or second antenna, and
 * the entry behind a list position.
 */
#include "hub/network/RemoteDirectory.h"

#include <algorithm>

#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/core/SettingsFile.h"

namespace kolt {

namespace {

// Index 0 gives "REMOTO 1".
std::string sectionOf(int index) {
    return "REMOTO " + std::to_string(index + 1);
}

// The number at the start of a text, as a whole number.
std::int16_t leadingWhole(const std::string& text) {
    return wholeValue(leadingNumber(text));
}

// A TCP port: 0 (none) when the text holds no port number.
std::int32_t portIn(const std::string& text) {
    // "6000" gives 6000; "0", "70000" or text with no number give 0.
    const auto v = toWholeInt32(leadingNumber(text));
    return v && *v > 0 && *v <= 65535 ? *v : 0;
}

}  // namespace

void RemoteDirectory::load(SettingsFile& file) {
    const std::string storedActive = file.readString("Remote", "Active");
    if (storedActive.empty()) {
        active = 0;
        file.writeString("Remote", "Active", "1");
    } else {
        // A stored "3" gives 2. The value is not range-checked here; activeSite clamps it on use.
        active = static_cast<std::int16_t>(leadingWhole(storedActive) - 1);
    }
    for (int i = 0; i < kStored; ++i) {
        const std::string section = sectionOf(i);
        const bool first = i == 0;
        // A missing key takes its default; entry 1's are written back.
        const auto text = [&](const char* key, const std::string& fallback, bool writeBack) {
            std::string v = file.readString(section, key);
            if (v.empty()) {
                v = fallback;
                if (writeBack && first) file.writeString(section, key, v);
            }
            return v;
        };
        RemoteSite& s = sites[static_cast<std::size_t>(i)];
        s.name = text("Nombre", first ? "Remote-A" : "", true);
        s.host = text("IP", first ? "192.168.0.1" : "", true);
        s.port = portIn(text("Port", "6000", true));
        s.model = leadingWhole(text("Model", "6", true));
        s.hasElevation = leadingWhole(text("Type", "0", true));
        s.password = text("Password", "", false);
        s.offset = leadingWhole(text("Offset", "0", true));
        s.hasSecond = flagOn(text("extra", "0", false));
        s.name2 = text("Nombre2", "", false);
        s.host2 = text("IP2", "", false);
        // The second port defaults to the first port's value, so a missing Port2 follows Port.
        s.port2 = portIn(text("Port2", std::to_string(s.port), false));
        s.offset2 = leadingWhole(text("Offset2", "0", false));
        s.useSecond = false;
    }
}

// Unnamed entries are skipped, so clearing a name leaves its old section in the file. The extra,
// Nombre2, IP2, Port2 and Offset2 keys are never written here.
void RemoteDirectory::save(SettingsFile& file) const {
    for (int i = 0; i < kStored; ++i) {
        const RemoteSite& s = sites[static_cast<std::size_t>(i)];
        if (s.name.empty()) continue;
        const std::string section = sectionOf(i);
        file.writeString(section, "Nombre", s.name);
        file.writeString(section, "IP", s.host);
        file.writeString(section, "Port", std::to_string(s.port));
        file.writeString(section, "Model", std::to_string(s.model));
        file.writeString(section, "Type", std::to_string(s.hasElevation));
        file.writeString(section, "Password", s.password);
        file.writeString(section, "Offset", std::to_string(s.offset));
    }
}

// active is clamped to 0..kStored, so a bad stored value still picks an entry.
RemoteSite& RemoteDirectory::activeSite() {
    return sites[static_cast<std::size_t>(std::clamp<int>(active, 0, kStored))];
}

RemoteTarget RemoteDirectory::targetOf(const RemoteSite& s) const {
    // The second antenna is used only when the entry has one and it is switched on.
    if (s.hasSecond && s.useSecond) return {s.name2, s.host2, s.port2, s.offset2};
    return {s.name, s.host, s.port, s.offset};
}

// Counts named entries up to kStored: with names at entries 0 and 3, position 1 gives 3. A
// negative position or one past the last named entry gives -1.
int RemoteDirectory::indexOfNamed(int position) const {
    int seen = -1;
    for (int i = 0; i <= kStored; ++i) {
        if (sites[static_cast<std::size_t>(i)].name.empty()) continue;
        if (++seen == position) return i;
    }
    return -1;
}

}  // namespace kolt
