// The updater's start-up, shared by the product and the bench: refuse a second instance, open
// the window on the given driver, and run until it closes.
#pragma once

#include "images/ImageStore.h"
#include "link/D2xx.h"
#include "link/SessionNotes.h"
#include "link/SupportLog.h"

#include <functional>

class QApplication;

namespace updater
{

constexpr const char* kApplicationTitle = "Updater";

// Returns the program's exit status. The driver is asked for only once this copy is known to
// be the only one running. The window's link reports to `log`, and notes the session's steps in
// `notes` (a trace).
int RunUpdater(QApplication& app, const std::function<D2xx&()>& driver, const ImageStore& store,
               SupportLog& log = NullSupportLog(), SessionNotes& notes = NoSessionNotes());

} // namespace updater
