#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hub/core/SettingsFile.h"

namespace kolt {

// One remote site of the directory.
struct RemoteSite {
    std::string name;  // empty: a free entry
    std::string host;
    // Ports take the whole TCP range, above 32767 too.
    std::int32_t port = 0;
    std::int16_t model = 6;  // shown only: every site speaks the KOLT-USB dialect
    std::int16_t hasElevation = 0;
    std::string password;
    std::int16_t offset = 0;
    bool useSecond = false;  // not stored
    bool hasSecond = false;
    std::string name2;
    std::string host2;
    std::int32_t port2 = 0;
    std::int16_t offset2 = 0;
};

// Where the connection goes for a site: its first or its second antenna.
struct RemoteTarget {
    std::string name;
    std::string host;
    std::int32_t port = 0;
    std::int16_t offset = 0;
};

// The directory of remote sites, Directory.ini: entries 1 to 100 in the
// sections "REMOTO 1" to "REMOTO 100", the selected one in [Remote] "Active".
struct RemoteDirectory {
    static constexpr int kStored = 100;
    std::array<RemoteSite, kStored + 1> sites{};
    std::int16_t active = 0;

    // Reads every entry, writing entry 1's defaults back where they are missing.
    void load(SettingsFile& file);
    // Writes the named entries' main keys; the others' sections stay as they were.
    void save(SettingsFile& file) const;

    RemoteSite& activeSite();
    RemoteTarget targetOf(const RemoteSite& site) const;
    // The directory index of the n-th named entry (a list position); -1 when none.
    int indexOfNamed(int position) const;
};

}  // namespace kolt
