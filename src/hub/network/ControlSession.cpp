#include "hub/network/ControlSession.h"

#include <cmath>

#include "common/Angles.h"
#include "common/CommandText.h"
#include "common/NumericText.h"
#include "hub/controller/units/UnitModels.h"

namespace kolt {

namespace {

constexpr const char* kLineEnds = "\r\n";

// Takes as long for every wrong guess of the same length, so the time of
// the answer tells nothing of how much of a guess was right.
bool samePassword(std::string_view given, std::string_view password) {
    unsigned difference = given.size() == password.size() ? 0u : 1u;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const char expected = password.empty() ? '\0' : password[i % password.size()];
        difference |= static_cast<unsigned char>(given[i] ^ expected);
    }
    return difference == 0 && !password.empty();
}

// The three characters from a position, read as a whole number; NaN when
// they hold none.
double valueAt(std::string_view line, int start) {
    const double v = readNumberOrNaN(midText(line, start, 3).value_or(""));
    return std::isnan(v) ? v : wholeValue(v);
}

}  // namespace

std::optional<ControlCommand> parseControlCommand(std::string_view line) {
    using Kind = ControlCommand::Kind;
    if (const int p = findText(line, "M"); p > 0) {
        const double a = valueAt(line, p + 1);
        if (a < 0 || a > 360) return std::nullopt;
        return ControlCommand{Kind::PointAzimuth, a, 0, false};
    }
    if (const int p = findText(line, "N"); p > 0) {
        const double e = valueAt(line, p + 1);
        if (e < 0 || e > 180) return std::nullopt;
        return ControlCommand{Kind::PointElevation, 0, e, true};
    }
    if (const int p = findText(line, "W"); p > 0) {
        const double a = valueAt(line, p + 1);
        const double e = valueAt(line, p + 5);
        if (a < 0 || a > 360) return std::nullopt;
        return ControlCommand{Kind::PointBoth, a, e, (e >= 0 && e <= 180) || std::isnan(e)};
    }
    if (containsText(line, "S")) return ControlCommand{Kind::StopBoth};
    if (containsText(line, "A")) return ControlCommand{Kind::StopAzimuth};
    if (containsText(line, "E")) return ControlCommand{Kind::StopElevation};
    return std::nullopt;
}

void ControlSession::start(const SessionSettings& settings, const std::string& version,
                           const std::string& modelText, SessionOutput& out) {
    loginAttempts_ = 0;
    logonTicks_ = 0;
    out.send("KOLTVCOM Version " + version + "\r\n");
    modelText_ = modelText;
    out.send("Rotor model: " + modelText + "\r\n");
    loggedIn_ = !settings.passwordRequired;
    if (settings.passwordRequired) out.send("Enter password:");
}

void ControlSession::closeWith(const std::string& text, SessionOutput& out) {
    out.send(text);
    closed_ = true;
    out.close();
}

// One line is one attempt at the password, and the password is the whole
// line: a chunk that holds many guesses, or the password among other text,
// counts as that many wrong attempts.
bool ControlSession::login(const SessionSettings& settings, SessionOutput& out) {
    for (;;) {
        const std::size_t end = input_.find_first_of(kLineEnds);
        if (end == std::string::npos) {
            if (input_.size() <= kMaxLoginInput) return true;
            input_.clear();
            return wrongPassword(out);
        }
        const std::string line = input_.substr(0, end);
        input_.erase(0, end + 1);
        // Line ends alone are no try at a password: a remote hub greets with a
        // CR and an LF of their own before it answers the prompt, and counting
        // them would close it before its password could arrive.
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        if (samePassword(line, settings.password)) {
            ++loginAttempts_;
            loggedIn_ = true;
            out.loginSucceeded();
            out.send("\r\nLogin successful\r\nEnter your command: ");
            input_.clear();
            return false;
        }
        if (!wrongPassword(out)) return false;
    }
}

// The last wrong attempt allowed ends the connection at once: a prompt after
// it would ask for a password that could no longer be taken.
bool ControlSession::wrongPassword(SessionOutput& out) {
    out.loginFailed();
    if (++loginAttempts_ >= kMaxAttempts) {
        closeWith("Password invalid! bye...", out);
        return false;
    }
    out.send("\r\nEnter password:");
    return true;
}

void ControlSession::receive(std::string_view chunk, const SessionSettings& settings,
                             SessionOutput& out) {
    if (chunk.empty() || closed_) return;
    input_ += chunk;
    if (!loggedIn_ && !login(settings, out)) return;
    const std::string upper = upperCase(input_);
    if (upper.find("BYE") != std::string::npos || upper.find("QUIT") != std::string::npos) {
        loggedIn_ = false;
        input_.clear();
        closeWith("\r\nBye\r\n", out);
        return;
    }
    if (loggedIn_) {
        // A terminal program ends its lines with CR, nc with LF, others with
        // both; the empty line between a CR and its LF is no command.
        for (std::size_t end;
             !closed_ && (end = input_.find_first_of(kLineEnds)) != std::string::npos;) {
            const std::string line = input_.substr(0, end);
            input_.erase(0, end + 1);
            if (line.empty()) continue;
            if (const auto c = parseControlCommand(line)) out.command(*c);
        }
    }
    // A flood without line ends cannot grow the buffer.
    if (input_.size() > kMaxInput) input_.clear();
}

void ControlSession::showModel(const std::string& modelText, SessionOutput& out) {
    if (closed_ || modelText == modelText_) return;
    modelText_ = modelText;
    out.send("Rotor model: " + modelText + "\r\n");
}

void ControlSession::tick(const SessionSettings& settings, const std::string& report,
                          SessionOutput& out) {
    if (closed_) return;
    if (!settings.passwordRequired || loggedIn_) {
        out.send(report);
        return;
    }
    if (++logonTicks_ > kLogonTicks) closeWith("Logon Timeout", out);
}

std::string rotorModelText(const RotatorState& state) {
    const ModelRow& row = modelRow(state.model);
    // The board says what it drives; a unit what it reported.
    const bool elevation = row.boardControls    ? state.boardAxes != 1
                           : row.libraryRotator ? state.libraryElevation
                                                : state.firmwareFlags[1] == 1;
    return row.serverModel[elevation ? 1 : 0];
}

std::string positionReport(int antennaAzimuth, int elevation) {
    return "+0" + threeDigits(antennaAzimuth) + "+0" + threeDigits(elevation) + "\r\n";
}

}  // namespace kolt
