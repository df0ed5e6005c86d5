#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kolt::test {

// One of the project's programs run as a real process, with its standard
// output and error captured together.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
        int pipeFds[2];
        int inputFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
        if (::pipe2(inputFds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, inputFds[0], 0);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        std::vector<std::string> all{program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        ::close(inputFds[0]);
        out_ = pipeFds[0];
        in_ = inputFds[1];
    }
    ~ChildProcess() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (in_ >= 0) ::close(in_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads the output until it holds the text; false when the limit passes
    // or the output ends first.
    bool waitForOutput(const std::string& text, int limitMs = 10000, std::size_t from = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (output_.find(text, from) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return false;
        }
        return true;
    }

    void signal(int sig) const { ::kill(pid_, sig); }
    pid_t pid() const { return pid_; }

    // Types a line into the program's standard input.
    void type(const std::string& line) {
        const std::string text = line + "\n";
        [[maybe_unused]] const auto n = ::write(in_, text.data(), text.size());
    }

    // The exit status, when the process ends within the limit; a process
    // killed by a signal gives 128 plus the signal.
    std::optional<int> waitForExit(int limitMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!status_) {
            int raw = 0;
            const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
            if (r == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        while (readSome(0)) {
        }
        return status_;
    }

    const std::string& output() const { return output_; }
    // Takes in what the program has written so far, without waiting.
    const std::string& outputSoFar() {
        while (readSome(0)) {
        }
        return output_;
    }

  private:
    // A signal (another child's end) interrupts the wait; it is not the end
    // of the output, and the wait goes on for what is left of it.
    bool readSome(int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd p{out_, POLLIN, 0};
        int ready = 0;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (ready >= 0 || errno != EINTR) break;
        }
        if (ready <= 0) return false;
        char buffer[4096];
        ssize_t n = 0;
        do {
            n = ::read(out_, buffer, sizeof buffer);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string output_;
    std::optional<int> status_;
};

}  // namespace kolt::test
