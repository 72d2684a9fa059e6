#include "actions/UpdaterActions.h"

#include "Version.h"
#include "advice/BoxAdvice.h"
#include "identify/FindDevice.h"
#include "protocol/Messages.h"
#include "sequences/FlashDevice.h"

#include <ostream>

#include <chrono>

namespace updater
{

namespace
{
const char* FindingWord(Finding::Kind kind)
{
    switch (kind)
    {
    case Finding::Kind::Device:
        return "found";
    case Finding::Kind::NoDevice:
        return "no device";
    case Finding::Kind::Unreadable:
        return "unreadable";
    case Finding::Kind::Refused:
        return "refused";
    case Finding::Kind::BoxLost:
        break;
    }
    return "box lost";
}
} // namespace

std::string WindowCaption()
{
    return "Talvora\u00AE Firmware Updater v" + std::to_string(kVersionMajor) + "." +
           std::to_string(kVersionMinor);
}

bool UpdaterActions::StartUp()
{
    state.PromptText = kPromptText;
    state.Ui.SetStatusText(state.PromptText);
    state.Ui.SetCaption(WindowCaption());
    state.Link.OpenLink();
    if (state.Link.Log().On())
    {
        // The driver, and the library it was loaded from where that tells more (Windows).
        std::string driver = state.Link.Driver().Name();
        if (const std::string version = state.Link.Driver().Version(); !version.empty())
            driver += " " + version;
        if (const std::string at = state.Link.Driver().Location(); !at.empty())
            driver += " (" + at + ")";
        LogLine(state.Link.Log(), "start: Updater v%d.%d, driver %s, box %s", kVersionMajor,
                kVersionMinor, driver.c_str(),
                state.Link.LinkStatus.Ok() ? BoxDescription(state.Link.Box) : "none found");
    }
    if (!state.Link.LinkStatus.Ok())
    {
        // What was seen on the bus and why no box opened: in the report and in the message's
        // details.
        const TextLines details = NoBoxDetails(state.Link);
        if (Report)
            *Report << "Updater: " << msg::kHardwareNotPresent << "\n"
                    << English(details) << std::flush;
        state.Ui.UnloadWindow();
        state.Ui.MessageBoxWithDetails(msg::kHardwareNotPresentTitle, msg::kHardwareNotPresent,
                                       details);
        return false;
    }
    if (Report) *Report << "Updater: " << OpenedBoxLine(state.Link) << std::endl;
    state.Ui.SetProgressVisible(false);
    state.Ui.ShowPicture(kIdlePicture);
    state.Ui.SetButtonVisible(kFindDevice, true);
    state.Ui.SetButtonVisible(kFlashDevice, false);
    state.Ui.SetButtonVisible(kAbortFlash, false);
    state.Ui.SetButtonVisible(kOkButton, false);
    return true;
}

void UpdaterActions::Press(int index)
{
    busy_ = true;
    state.Link.Notes().Pressed(index);
    state.AbortFlag = Abort::None;
    switch (index)
    {
    case kFindDevice:
        found_ = FindDevice(state);
        if (state.AbortFlag != Abort::None) ShowIdle();
        result_ = FindingWord(found_.kind);
        break;
    case kFlashDevice:
    {
        flashing_ = true;
        const auto start = std::chrono::steady_clock::now();
        const double waitedBefore = state.Ui.WaitingSeconds();
        state.BoxLostLogged = false;
        const std::uint32_t frames = state.Link.FramesSent;
        FlashDevice(state);
        flashing_ = false;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double waited = state.Ui.WaitingSeconds() - waitedBefore;
        LogLine(state.Link.Log(),
                "flash end: %s, %u exchanges, %.2f s at work, %.2f s waiting for the user",
                state.AbortFlag == Abort::None ? msg::kFlashComplete
                : state.Link.IsClosed()        ? "stopped, the window was closed"
                                               : "failed",
                state.Link.FramesSent - frames, took.count() - waited, waited);
        result_ = state.AbortFlag == Abort::None ? msg::kFlashComplete
                  : state.Link.IsClosed()        ? "stopped"
                                                 : "failed";
        if (state.AbortFlag != Abort::None)
        {
            ShowIdle();
            break;
        }
        state.Ui.SetButtonVisible(kOkButton, true);
        state.Ui.SetButtonVisible(kFlashDevice, false);
        state.Ui.SetButtonVisible(kAbortFlash, false);
        state.Ui.SetProgressVisible(false);
        state.Ui.SetStatusText(msg::kFlashComplete);
        break;
    }
    case kAbortFlash:
    case kOkButton:
        ShowIdle();
        result_ = "idle";
        break;
    default:
        result_ = "idle";
        break;
    }
    busy_ = false;
    state.Link.Notes().Ended(result_);
}

void UpdaterActions::ShowIdle()
{
    state.Ui.ShowPicture(kIdlePicture);
    state.Ui.SetButtonVisible(kFindDevice, true);
    state.Ui.SetButtonVisible(kFlashDevice, false);
    state.Ui.SetButtonVisible(kAbortFlash, false);
    state.Ui.SetButtonVisible(kOkButton, false);
    state.Ui.SetProgressVisible(false);
    state.Ui.SetStatusText(state.PromptText);
    state.Ui.SetDeviceName("");
}

void UpdaterActions::ShutDown()
{
    state.Link.CloseLink();
}

} // namespace updater
