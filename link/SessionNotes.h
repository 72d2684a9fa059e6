// What the user did and saw during a session, beside the driver calls: the buttons pressed, the
// box closed (the window closed, the terminal's Ctrl-C, a box that could not be configured), the
// messages shown, how each action ended. A trace keeps
// them between its calls, so that a replay can take the same steps at the same moments and
// compare what the user saw. By default nobody keeps them.
#pragma once

#include "link/SupportLog.h"

#include <string>

namespace updater
{

class SessionNotes
{
public:
    virtual ~SessionNotes() = default;
    // A button's action begins (a Button index: kFindDevice, ...).
    virtual void Pressed(int /*button*/) {}
    // The link is about to close the box.
    virtual void Closed() {}
    // A message box is shown.
    virtual void Shown(const std::string& /*title*/, const std::string& /*text*/) {}
    // A button's action has ended, with this result ("found", "Flash Complete!", ...).
    virtual void Ended(const std::string& /*result*/) {}
};

// The notes that keep nothing.
SessionNotes& NoSessionNotes();

// A message the user is shown: its support log line ("message: title: text") and its note.
void NoteMessage(SupportLog& log, SessionNotes& notes, const std::string& title,
                 const std::string& text);

} // namespace updater
