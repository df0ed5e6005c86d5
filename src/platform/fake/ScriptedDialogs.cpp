/*
 * Each request is recorded before its answer is taken from the front of its queue. An empty queue
 * gives the default button's answer for a message, and no value for an input or a file choice.
 */
#include "platform/fake/ScriptedDialogs.h"

namespace kolt {

MessageAnswer ScriptedDialogs::message(const MessageRequest& request) {
    messages.push_back(request);
    // whileShown runs after the message is recorded and before the answer is chosen.
    if (whileShown) whileShown();
    if (messageAnswers.empty()) return defaultAnswer(request.buttons);
    const MessageAnswer a = messageAnswers.front();
    messageAnswers.pop_front();
    return a;
}

std::optional<std::string> ScriptedDialogs::input(const InputRequest& request) {
    inputs.push_back(request);
    if (inputAnswers.empty()) return std::nullopt;
    auto a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

std::optional<std::string> ScriptedDialogs::chooseFile(const FileRequest& request) {
    files.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    auto a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

}  // namespace kolt
