#pragma once

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "support/ChildProcess.h"

namespace kolt::test {

// A session bus of the test's own, started with dbus-run-session, so that no
// test depends on (or disturbs) a bus of the machine. It ends with this
// object: its shell ends, and dbus-run-session takes the daemon with it.
class SessionBus {
  public:
    static constexpr const char* kRunSession = "/usr/bin/dbus-run-session";

    static bool available() { return ::access(kRunSession, X_OK) == 0; }

    SessionBus() {
        if (!available()) return;
        child_ = std::make_unique<ChildProcess>(
            kRunSession,
            std::vector<std::string>{
                "--", "/bin/sh", "-c",
                "echo \"kolt-bus shell=$$ address=$DBUS_SESSION_BUS_ADDRESS end\"; exec cat >/dev/null"});
        if (!child_->waitForOutput(" end\n", 10000)) return;
        const std::string& out = child_->output();
        // The daemon's own words may come first, with a "pid=" of its own.
        const auto pid = out.find("kolt-bus shell=");
        const auto at = out.find(" address=", pid);
        const auto end = out.find(" end\n", at);
        if (pid == std::string::npos || at == std::string::npos) return;
        shell_ = std::stoi(out.substr(pid + 15, at - pid - 15));
        address_ = out.substr(at + 9, end - at - 9);
    }
    ~SessionBus() {
        if (shell_ > 0) {
            ::kill(shell_, SIGTERM);
            child_->waitForExit(5000);
        }
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool running() const { return !address_.empty(); }
    const std::string& address() const { return address_; }
    // What dbus-run-session said, for a failure's message.
    std::string output() const { return child_ ? child_->output() : "dbus-run-session missing"; }

  private:
    std::unique_ptr<ChildProcess> child_;
    pid_t shell_ = -1;
    std::string address_;
};

}  // namespace kolt::test
