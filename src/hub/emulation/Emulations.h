#pragma once

#include <array>
#include <string_view>

#include "hub/emulation/EmulationHost.h"

namespace kolt {

// The six emulated controllers; the value is the index stored in the
// settings and the position in both lists.
enum class RotorEmulation : int {
    Gs232 = 0,
    OrionM2 = 1,
    EasyComm = 2,
    TrackBox = 3,
    ProsistelD = 4,
    Dcu1 = 5,
};

inline constexpr int kEmulationCount = 6;

// One command line in each emulation's grammar.
void interpretGs232(std::string_view line, EmulationHost& host);
void interpretOrionM2(std::string_view line, EmulationHost& host);
void interpretEasyComm(std::string_view line, EmulationHost& host);
void interpretTrackBox(std::string_view line, EmulationHost& host);
void interpretProsistelD(std::string_view line, EmulationHost& host);
void interpretDcu1(std::string_view line, EmulationHost& host);

// What the TrackBox emulation says when a program opens the port.
void greetTrackBox(EmulationHost& host);

struct EmulationSpec {
    const char* checkCaption;  // the main window's box
    const char* listCaption;   // the dialog's list
    void (*interpret)(std::string_view, EmulationHost&);
    void (*greet)(EmulationHost&);  // null: says nothing on open
};

inline constexpr std::array<EmulationSpec, kEmulationCount> kEmulations = {{
    {"Yaesu GS-232", "Yaesu GS232A", interpretGs232, nullptr},
    {"ORION M2", "Orion M2", interpretOrionM2, nullptr},
    {"EasyComm-1 / II", "EasyComm-1 / II", interpretEasyComm, nullptr},
    {"TrackBox", "TrackBox", interpretTrackBox, greetTrackBox},
    {"ProSisTel \"D\"", "ProSisTel \"D\"", interpretProsistelD, nullptr},
    {"DCU-1", "DCU-1", interpretDcu1, nullptr},
}};

// The emulation of a stored index; an index outside the six has none.
const EmulationSpec* emulationAt(int index);

}  // namespace kolt
