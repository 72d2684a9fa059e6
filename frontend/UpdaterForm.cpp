/*
 * Runs the updater's start-up, its four buttons and its shutdown on the shared state `f`, which
 * holds the link to the box, the window's controls and the abort flag. Form_Load opens the link,
 * then either sets up the idle window or reports that no box opened and returns false.
 * Button_Click runs one button's action with busy_ set throughout. ShowIdle restores the idle
 * layout after a failure or on buttons 2 and 3, and Form_Unload closes the link.
 */
#include "frontend/UpdaterForm.h"

#include "Version.h"
#include "advice/BoxAdvice.h"
#include "identify/CheckDevice.h"
#include "protocol/Messages.h"
#include "sequences/FlashDevice.h"

#include <ostream>

#include <chrono>

namespace updater
{

std::string WindowCaption()
{
    // ShownCaption only translates a caption that begins with this same prefix, so the two must
    // stay in step.
    return "Talvora\u00AE Firmware Updater v" + std::to_string(kVersionMajor) + "." +
           std::to_string(kVersionMinor);
}

bool UpdaterForm::Form_Load()
{
    f.PromptText = kPromptText;
    f.Ui.SetStatusText(f.PromptText);
    f.Ui.SetCaption(WindowCaption());
    f.Link.OpenLink();
    if (f.Link.Log().On())
    {
        // The driver, and the library it was loaded from where that tells more (Windows).
        std::string driver = f.Link.Driver().Name();
        if (const std::string at = f.Link.Driver().Location(); !at.empty())
            driver += " (" + at + ")";
        LogLine(f.Link.Log(), "start: Updater v%d.%d, driver %s, box %s", kVersionMajor,
                kVersionMinor, driver.c_str(),
                f.Link.LinkStatus == 0 ? kAdapterDescriptions[f.Link.AdapterKind] : "none found");
    }
    // A nonzero LinkStatus means no box opened. The window is unloaded before the message, so the
    // message box opens without it as parent.
    if (f.Link.LinkStatus != 0)
    {
        // What was seen on the bus and why no box opened: in the report and in the message's
        // details.
        const std::string details = NoBoxDetails(f.Link);
        if (Report)
            *Report << "Updater: " << msg::kHardwareNotPresent << "\n" << details << std::flush;
        f.Ui.UnloadWindow();
        f.Ui.MessageBoxWithDetails(msg::kHardwareNotPresentTitle, msg::kHardwareNotPresent,
                                   details);
        return false;
    }
    if (Report) *Report << "Updater: " << OpenedBoxLine(f.Link) << std::endl;
    f.Ui.SetProgressVisible(false);
    f.Ui.ShowPicture(kIdlePicture);
    f.Ui.SetButtonVisible(0, true);
    f.Ui.SetButtonVisible(1, false);
    f.Ui.SetButtonVisible(2, false);
    f.Ui.SetButtonVisible(3, false);
    return true;
}

void UpdaterForm::Button_Click(int index)
{
    // AbortFlag is cleared so that only a failure in this action leaves it set.
    busy_ = true;
    f.AbortFlag = 0;
    switch (index)
    {
    case 0:
        CheckDevice(f);
        if (f.AbortFlag != 0) ShowIdle();
        break;
    case 1:
    {
        flashing_ = true;
        const auto start = std::chrono::steady_clock::now();
        // Sampled before the flash so that the log counts this flash's exchanges alone: 1200
        // before and 1500 after gives 300.
        const std::uint32_t frames = f.Link.FramesSent;
        FlashDevice(f);
        flashing_ = false;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        LogLine(f.Link.Log(), "flash end: %s, %u exchanges, %.2f s",
                f.AbortFlag == 0 ? msg::kFlashComplete : "failed", f.Link.FramesSent - frames,
                took.count());
        if (f.AbortFlag != 0)
        {
            ShowIdle();
            break;
        }
        // After a successful flash only button 3 is left shown; pressing it (case 3) returns to
        // idle.
        f.Ui.SetButtonVisible(3, true);
        f.Ui.SetButtonVisible(1, false);
        f.Ui.SetButtonVisible(2, false);
        f.Ui.SetProgressVisible(false);
        f.Ui.SetStatusText(msg::kFlashComplete);
        break;
    }
    case 2:
    case 3:
        ShowIdle();
        break;
    default:
        break;
    }
    busy_ = false;
}

void UpdaterForm::ShowIdle()
{
    f.Ui.ShowPicture(kIdlePicture);
    f.Ui.SetButtonVisible(0, true);
    f.Ui.SetButtonVisible(1, false);
    f.Ui.SetButtonVisible(2, false);
    f.Ui.SetButtonVisible(3, false);
    f.Ui.SetProgressVisible(false);
    f.Ui.SetStatusText(f.PromptText);
    f.Ui.SetDeviceName("");
}

void UpdaterForm::Form_Unload()
{
    f.Link.CloseLink();
}

} // namespace updater
