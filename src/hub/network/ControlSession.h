#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hub/core/RotatorState.h"

namespace kolt {

// A command of the control server's dialogue: M, N, W, S, A or E.
struct ControlCommand {
    enum class Kind {
        PointAzimuth,
        PointElevation,
        PointBoth,
        StopBoth,
        StopAzimuth,
        StopElevation
    };
    Kind kind;
    // Whole degrees; NaN for a value that cannot be read, which the pointing
    // refuses and says so.
    double azimuth = 0;
    double elevation = 0;
    // W: the elevation goes too only when it is in range.
    bool elevationInRange = false;
    friend bool operator==(const ControlCommand&, const ControlCommand&) = default;
};

// Procesa_Comando_IP: one command line. The first of the letters M, N, W, S, A, E (upper case
// only) found anywhere decides; values are the three characters after it.
// Values out of range give no command; values that cannot be read are NaN.
std::optional<ControlCommand> parseControlCommand(std::string_view line);

// What a session asks of its connection.
class SessionOutput {
  public:
    virtual ~SessionOutput() = default;
    virtual void send(const std::string& text) = 0;
    // Closes the connection and stops its report timer.
    virtual void close() = 0;
    virtual void command(const ControlCommand& command) = 0;
    // A wrong password, and the right one: the server keeps count by address.
    virtual void loginFailed() {}
    virtual void loginSucceeded() {}
};

struct SessionSettings {
    bool passwordRequired = false;
    std::string password;
};

// The server's side of one connection's dialogue: the banner, the login,
// the commands, and the report each second. Pure: text in, calls out.
class ControlSession {
  public:
    static constexpr int kMaxAttempts = 3;
    static constexpr int kLogonTicks = 10;
    static constexpr std::size_t kMaxLoginInput = 20;
    static constexpr std::size_t kMaxInput = 300;

    // The connection is accepted: the banner and the model line go out, and
    // with a password the prompt.
    void start(const SessionSettings& settings, const std::string& version,
               const std::string& modelText, SessionOutput& out);
    // A chunk of received text.
    void receive(std::string_view chunk, const SessionSettings& settings, SessionOutput& out);
    // Once a second: the position report, or the count towards the logon timeout.
    void tick(const SessionSettings& settings, const std::string& report, SessionOutput& out);
    // The rotator's model text now; when it is not what the client was told
    // (a unit that identified itself after the client came), the model line
    // goes out again.
    void showModel(const std::string& modelText, SessionOutput& out);

    bool loggedIn() const { return loggedIn_; }
    bool closed() const { return closed_; }
    int loginAttempts() const { return loginAttempts_; }
    const std::string& inputBuffer() const { return input_; }

  private:
    void closeWith(const std::string& text, SessionOutput& out);
    // One step of the login; false when this chunk's handling ends there
    // (logged in, or closed).
    bool login(const SessionSettings& settings, SessionOutput& out);
    // Counts a wrong attempt; false when that was the last one allowed.
    bool wrongPassword(SessionOutput& out);

    bool loggedIn_ = false;
    bool closed_ = false;
    int loginAttempts_ = 0;
    int logonTicks_ = 0;
    std::string input_;
    std::string modelText_;
};

// The text after "Rotor model: " for a model.
std::string rotorModelText(const RotatorState& state);

// "+0aaa+0eee" and CR LF.
std::string positionReport(int antennaAzimuth, int elevation);

}  // namespace kolt
