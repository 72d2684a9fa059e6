#include "link/SessionNotes.h"

namespace updater
{

SessionNotes& NoSessionNotes()
{
    static SessionNotes notes;
    return notes;
}

void NoteMessage(SupportLog& log, SessionNotes& notes, const std::string& title,
                 const std::string& text)
{
    LogLine(log, "message: %s: %s", title.c_str(), text.c_str());
    notes.Shown(title, text);
}

} // namespace updater
