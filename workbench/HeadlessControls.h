// The window as the runs without a display see it: what it shows now, and every message box.
#pragma once

#include "protocol/Controls.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace updater::bench
{

class HeadlessControls : public Controls
{
public:
    struct Message
    {
        std::string title, text;
    };
    std::vector<Message> messages;
    std::string statusText;
    std::array<bool, 4> buttonVisible{};
    bool unloaded = false;
    std::function<void()> onYield; // the soak watches each run's length here

    void SetCaption(const std::string&) override {}
    void SetStatusText(const std::string& text) override { statusText = text; }
    void SetDeviceName(const std::string&) override {}
    void ShowPicture(int) override {}
    void SetButtonVisible(int index, bool visible) override { buttonVisible.at(index) = visible; }
    void SetButtonEnabled(int, bool) override {}
    void SetProgressVisible(bool) override {}
    void SetProgressMaximum(int) override {}
    void SetProgressValue(float) override {}
    void MessageBox(const std::string& title, const std::string& text) override
    {
        messages.push_back({title, text});
    }
    void Yield() override
    {
        if (onYield) onYield();
    }
    void UnloadWindow() override { unloaded = true; }
};

} // namespace updater::bench
