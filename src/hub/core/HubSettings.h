#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kolt {

inline constexpr int kMemoryCount = 8;
// The control server's password when none is stored.
inline constexpr const char* kDefaultPassword = "QUILTEX";
// The rotctl door serves this machine only unless told otherwise.
inline constexpr const char* kRotctldDefaultAddress = "127.0.0.1";
inline constexpr const char* kWebDefaultAddress = "127.0.0.1";

// The values of the main settings that are not fields of the rotator state:
// loaded at start, kept here for the modules that own them.
struct HubSettings {
    bool quickExit = true;
    std::int16_t azimuthParking = 0;
    std::int16_t elevationParking = 0;
    bool autoParking = false;
    std::int32_t autoParkingDelay = 0;  // seconds
    std::int16_t mapsNumber = 1;
    std::int16_t azimuthMap = 0;

    std::string virtualPortName = "COM3";
    std::int32_t virtualDelayMs = 0;
    bool limitCommands = false;
    std::int16_t secondsLimit = 0;
    std::int16_t azRandom = 0;
    std::int16_t elRandom = 0;
    std::int32_t azRefreshMs = 2000;
    std::int32_t elRefreshMs = 2000;
    std::int16_t emulation = 0;
    // The GS-232 position answer in the GS-232B form ("AZ=aaa  EL=eee").
    bool gs232AnswerB = false;

    bool ddeNova = false;
    std::array<std::string, kMemoryCount> memoryNames;
    std::array<std::int16_t, kMemoryCount> memoryAngles{};

    bool graphicActive = true;
    std::string tcpPort = "6000";
    // The address the server listens on; empty for every address.
    std::string listenAddress;
    // The most clients the server serves at once; one more is turned away.
    std::int32_t maxClients = 500;
    bool tcpServerEnabled = false;
    bool passwordRequired = false;
    std::string serverPassword = kDefaultPassword;
    bool ipMode = false;
    // The Hamlib NET rotctl door: off unless asked for, this machine only.
    bool rotctldEnabled = false;
    std::string rotctldPort = "4533";
    std::string rotctldListenAddress = kRotctldDefaultAddress;
    // Who may use the doors; empty for each door's default.
    std::string allowedSenders;
    std::string rotctldAllowedSenders;
    // A rotctl client silent this long is closed ([Rotctld] "Idle Timeout", seconds).
    std::int32_t rotctldIdleSeconds = 600;
    std::string n1mmUdpPort = "12056";
    bool n1mmEnabled = false;
    bool dxlogEnabled = false;
    // The web door ([Web]): off unless asked for, this machine only; beyond
    // it only with a password.
    bool webEnabled = false;
    std::string webPort = "8044";
    std::string webListenAddress = kWebDefaultAddress;
    std::string webAllowedSenders;
    std::string webPassword;
    std::string webCertificate;
    std::string webKey;
};

}  // namespace kolt
