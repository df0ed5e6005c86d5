/*
 * Answers boxes when there is no display. Each request becomes one line, prefixed with the program
 * name, written to the given stream and also to the trace sink once one is set. A message returns
 * its buttons' default answer, while input and file boxes return nothing, as if cancelled.
 */
#include "platform/HeadlessDialogs.h"

#include <algorithm>

namespace kolt {
namespace {

std::string oneLine(std::string text) {
    // Line breaks become spaces, so a message of several lines stays a single report line.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

}  // namespace

HeadlessDialogs::HeadlessDialogs(std::string programName, std::ostream& out)
    : programName_(std::move(programName)), out_(out) {}

void HeadlessDialogs::report(const std::string& line) {
    out_ << programName_ << ": " << line << std::endl;
    if (sink_) sink_(line);
}

MessageAnswer HeadlessDialogs::message(const MessageRequest& request) {
    // An empty title adds nothing; otherwise "[title] " precedes the text.
    const std::string title = request.title.empty() ? std::string() : "[" + request.title + "] ";
    report("message: " + title + oneLine(request.text));
    return defaultAnswer(request.buttons);
}

std::optional<std::string> HeadlessDialogs::input(const InputRequest& request) {
    report("input box cancelled (no display): " + oneLine(request.prompt));
    return std::nullopt;
}

std::optional<std::string> HeadlessDialogs::chooseFile(const FileRequest& request) {
    report("file dialog cancelled (no display): " + request.title);
    return std::nullopt;
}

}  // namespace kolt
