// The stand-in for the window wherever the updater runs without one (tests, fuzzers, the headless
// run, the soak, the benchmarks): keeps the state the window would show, every message box, and
// (unless told not to) every call on the controls, in order.
#pragma once

#include "protocol/Controls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace updater::workbench
{

struct Message
{
    std::string title, text;
    bool operator==(const Message&) const = default;
};

class RecordingControls : public Controls
{
public:
    // false: only the state and the messages are kept, not the calls nor the progress values (the
    // soak and the benchmarks, whose runs are long and many).
    bool record = true;
    std::vector<std::string> calls; // "StatusText=...", "Button1.Visible=1", "Yield", ...
    std::vector<Message> messages;
    std::vector<std::string> details; // each message's details ("" for a plain message box)
    std::vector<float> progressValues;

    std::string caption, statusText, deviceName;
    int picture = 0;
    std::array<bool, 4> buttonVisible{true, true, true, true};
    std::array<bool, 4> buttonEnabled{true, true, true, true};
    bool progressVisible = true;
    int progressMaximum = 100;
    float progressValue = 0;
    int yields = 0;
    bool unloaded = false;
    std::function<void()> onYield;           // lets a test (or the soak) act between exchanges
    const std::int16_t* abortFlag = nullptr; // when set, its value is kept with each message
    std::vector<int> abortFlagAtMessage;

    void SetCaption(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void SetDeviceName(const std::string& text) override;
    void ShowPicture(int bitmapId) override;
    void SetButtonVisible(int index, bool visible) override;
    void SetButtonEnabled(int index, bool enabled) override;
    void SetProgressVisible(bool visible) override;
    void SetProgressMaximum(int maximum) override;
    void SetProgressValue(float value) override;
    void MessageBox(const std::string& title, const std::string& text) override;
    void MessageBoxWithDetails(const std::string& title, const std::string& text,
                               const std::string& details) override;
    void Yield() override;
    void UnloadWindow() override;

    // The buttons shown, as indexes: {0}, {1, 2}, ...
    std::vector<int> ShownButtons() const;
    // The calls without the yields and progress values: the window's visible story.
    std::vector<std::string> Story() const;
};

} // namespace updater::workbench
