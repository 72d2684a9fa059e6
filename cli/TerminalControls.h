// The window's controls for a terminal: what "Find Device" and "Flash Device" show becomes
// lines, a progress bar and events; the message boxes become lines on standard error with the
// window's own title and text.
#pragma once

#include "cli/Output.h"
#include "protocol/Controls.h"
#include "protocol/FormState.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace updater::cli
{

class TerminalControls : public Controls
{
public:
    explicit TerminalControls(Output& out) : out_(out) {}

    struct Message
    {
        std::string title, text;
    };

    // Starts an action: forgets what the last one showed. While `silent`, messages are kept but
    // not printed (the batch looking for its next device).
    void BeginAction(bool silent);
    // Prints the messages kept during a silent action.
    void PrintMessages();

    // What the action showed.
    const std::vector<Message>& Messages() const { return messages_; }
    const std::string& StatusText() const { return status_; }
    // "Flash Device" was offered: the device was identified.
    bool Identified() const { return flashButton_; }
    // The window would have closed: the link is gone.
    bool Unloaded() const { return unloaded_; }

    // The state the procedures work on, for the range shown beside the progress.
    const FormState* form = nullptr;
    // Called at every yield of a transfer (once per exchange): interruptions are handled there.
    std::function<void()> onYield;

    // --- Controls ---
    void SetCaption(const std::string&) override {}
    void SetStatusText(const std::string& text) override { status_ = text; }
    void SetDeviceName(const std::string&) override {}
    void ShowPicture(int) override {}
    void SetButtonVisible(int index, bool visible) override;
    void SetButtonEnabled(int, bool) override {}
    void SetProgressVisible(bool visible) override;
    void SetProgressMaximum(int maximum) override { maximum_ = maximum; }
    void SetProgressValue(float value) override;
    void MessageBox(const std::string& title, const std::string& text) override;
    void MessageBoxWithDetails(const std::string& title, const std::string& text,
                               const TextLines& details) override;
    void Yield() override;
    void UnloadWindow() override { unloaded_ = true; }

private:
    void Draw(int percent, bool force);

    Output& out_;
    bool silent_ = false;
    std::vector<Message> messages_;
    std::vector<std::string> details_;
    std::string status_;
    bool flashButton_ = false;
    bool unloaded_ = false;

    FormState::RangeWork shownPass_; // the pass the progress line was last drawn for
    int maximum_ = 0;
    int percent_ = -1;
    int plainPercent_ = -1;
    std::chrono::steady_clock::time_point started_{}, drawn_{};
};

} // namespace updater::cli
