// The window's procedures, free of any toolkit: start-up, the four buttons, the idle state and
// shut-down. The Qt window (UpdaterWindow) forwards its events here and implements the controls.
//
// States: Idle (picture 100, the prompt, "Find Device") -> Identifying -> Identified (device
// picture, name and versions; "Flash Device" and "Abort Flash") -> Flashing (progress bar) ->
// Flash complete ("Ok!") -> Idle. A failure returns to Idle after its message.
#pragma once

#include "identify/FindDevice.h"
#include "protocol/FormState.h"
#include "texts/Translatable.h"

#include <iosfwd>
#include <string>

namespace updater
{

constexpr const char* kPromptText =
    UPDATER_TEXT("Status", "Put device in programming mode and click button below");

// "Talvora® Firmware Updater v5.8", from the program's version.
std::string WindowCaption();

// The procedures of the form frmStart in the system's documents, without the toolkit.
class UpdaterActions
{
public:
    UpdaterActions(BoxLink& link, Controls& ui, const ImageStore& store) : state(link, ui, store) {}

    // What the actions share: the link, the controls, the built-in data and what was found.
    FormState state;
    // Where start-up says which driver opened the box, or what was seen on the bus when none
    // opened (the window: standard error). Null: nowhere.
    std::ostream* Report = nullptr;

    // Start-up after the running-instance check: caption, prompt, the link, the idle state.
    // False when no interface box opened: the window has been unloaded and the "Hardware Not
    // Present" message shown, with details of what was seen on the bus (also written to
    // Report); the program ends. Report names the driver that opened the box.
    bool StartUp(); // Form_Load in the system's documents
    // Runs the action of button `index` (kFindDevice, ...): Button_Click in the documents.
    void Press(int index);
    void ShowIdle();
    // The window closes: close the link, without waiting for an action in progress. Form_Unload
    // in the documents.
    void ShutDown();

    // What the last "Find Device" found.
    const Finding& Found() const { return found_; }
    // How the last action ended, in a word for a trace: "found", "no device", "unreadable",
    // "refused", "box lost"; "Flash Complete!", "failed", "stopped"; "idle".
    const std::string& Result() const { return result_; }

    // True while a button's action runs.
    bool Busy() const { return busy_; }
    // True while "Flash Device" runs: closing the window now would leave the device partly
    // written.
    bool Flashing() const { return flashing_; }

private:
    Finding found_;
    std::string result_;
    bool busy_ = false;
    bool flashing_ = false;
};

} // namespace updater
