#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/FormControls.h"
#include "hub/forms/AntennaWindow.h"
#include "platform/Dialogs.h"

namespace kolt {

// The hub's boxes and dialog windows in front of the antenna window: while
// one is up the window no longer stays on top, where it would hide it, and
// once the last one is gone it stays on top again if "Always active" says so.
class BoxesOverAntenna : public Dialogs {
  public:
    BoxesOverAntenna(Dialogs& inner, AntennaWindow& antenna) : inner_(inner), antenna_(antenna) {}
    // The views take the window down before the box appears.
    Handler beforeBox;

    MessageAnswer message(const MessageRequest& request) override;
    std::optional<std::string> input(const InputRequest& request) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    void beep() override { inner_.beep(); }
    void showWindow(FormState& form) override;
    void hideWindow(FormState& form) override;

  private:
    template <typename Box>
    auto inFront(Box box);
    void drop();
    void restore();

    Dialogs& inner_;
    AntennaWindow& antenna_;
    // The boxes up now, one inside another while a box runs the loop.
    int boxesUp_ = 0;
    // Every dialog window shown through here; a visible one keeps the
    // antenna window down, however it was hidden before.
    std::vector<const FormState*> windows_;
};

}  // namespace kolt
