#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace kolt {

// Boxes for tests: every request is recorded; the answers come from the
// script in order, and without a scripted answer a box answers as its
// default button (an input box as Cancel).
class ScriptedDialogs : public Dialogs {
  public:
    MessageAnswer message(const MessageRequest& request) override;
    std::optional<std::string> input(const InputRequest& request) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    void beep() override { ++beeps; }

    std::deque<MessageAnswer> messageAnswers;
    std::deque<std::optional<std::string>> inputAnswers;
    std::vector<MessageRequest> messages;
    // Runs while a message box is up: what else the screen shows then.
    std::function<void()> whileShown;
    std::vector<InputRequest> inputs;
    std::deque<std::optional<std::string>> fileAnswers;
    std::vector<FileRequest> files;
    int beeps = 0;
};

}  // namespace kolt
