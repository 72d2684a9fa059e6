// Marks an English text that the window shows in the user's language. The mark changes nothing
// here: the text stays the English one for the support log, the trace and updater-cli. The
// window looks it up in its context when it shows it, and the translation sources
// (translations/*.ts) are extracted from these marks and the window's own tr() calls.
//
// Contexts: "Message" (a message box's title and text), "Status" (the status line and its
// parts), "Advice" (the patterns of the details of "Hardware Not Present", see ComposedText.h),
// "Window" (the window's own texts).
#pragma once

#define UPDATER_TEXT(context, text) text
