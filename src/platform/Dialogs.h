#pragma once

#include <optional>
#include <string>

#include "common/FormControls.h"

namespace kolt {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageRequest {
    std::string text;
    std::string title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

// A file to open or to save, chosen by the operator. The filter is the
// Windows form, pairs of a description and its patterns joined by "|":
// "KOLT-USB Configuration files (*.KOLT)|*.kolt|All files (*.*)|*.*".
struct FileRequest {
    std::string title;
    std::string filter;
    bool save = false;
};

struct InputRequest {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

// The answer a box gives when nobody is there to press a button: its first
// (default) button.
MessageAnswer defaultAnswer(MessageButtons buttons);

// Message and input boxes. Modal: the call returns the operator's answer.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual MessageAnswer message(const MessageRequest& request) = 0;
    // Empty when cancelled.
    virtual std::optional<std::string> input(const InputRequest& request) = 0;
    // The path chosen; empty when cancelled. A save dialog does not ask
    // about an existing file: the caller does.
    virtual std::optional<std::string> chooseFile(const FileRequest& request) = 0;
    // The short sound that tells the operator something has finished.
    virtual void beep() {}
    // One of the program's own dialog windows, its model shown and made the
    // active window, and hidden again; its view draws it. Through here so
    // that whatever stands around the boxes stands around these too.
    virtual void showWindow(FormState& form);
    virtual void hideWindow(FormState& form);
};

}  // namespace kolt
