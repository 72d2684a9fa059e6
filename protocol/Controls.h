// The window's controls as the procedures below the window see them: the only way they change
// what the user sees. The window implements it with real widgets; tests record every call.
#pragma once

#include "texts/ComposedText.h"

#include <string>

namespace updater
{

// The window's four buttons, by the index their click handler takes.
enum Button : int
{
    kFindDevice = 0,
    kFlashDevice = 1,
    kAbortFlash = 2,
    kOkButton = 3,
};

// The bitmap shown while idle, and in place of a device picture the program does not carry.
constexpr int kIdlePicture = 100;

class Controls
{
public:
    virtual ~Controls() = default;
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetDeviceName(const std::string& text) = 0;
    // Shows bitmap resource id in the picture box.
    virtual void ShowPicture(int bitmapId) = 0;
    // `index`: a Button ("Find Device", "Flash Device", "Abort Flash", "Ok!").
    virtual void SetButtonVisible(int index, bool visible) = 0;
    virtual void SetButtonEnabled(int index, bool enabled) = 0;
    virtual void SetProgressVisible(bool visible) = 0;
    virtual void SetProgressMaximum(int maximum) = 0;
    virtual void SetProgressValue(float value) = 0;
    // A modal message box with an OK button only and no icon.
    virtual void MessageBox(const std::string& title, const std::string& text) = 0;
    // The same message box with details the user can unfold: lines that help them act on the
    // message, which the window shows in the user's language. Controls that cannot show details
    // show the message alone.
    virtual void MessageBoxWithDetails(const std::string& title, const std::string& text,
                                       const TextLines& /*details*/)
    {
        MessageBox(title, text);
    }
    // One pass of the event loop, so the window repaints and takes input during a transfer.
    virtual void Yield() = 0;
    // Closes the window (which closes the link); the program ends once the action unwinds.
    virtual void UnloadWindow() = 0;
    // Seconds spent so far waiting for the user to answer a message or a question, for the
    // support log: a flash's work time leaves them out.
    virtual double WaitingSeconds() const { return 0; }
};

} // namespace updater
