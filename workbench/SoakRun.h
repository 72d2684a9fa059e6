// One soak schedule run and held to the program's promises:
// - "Flash Complete!" only when the device holds the image of its true type in every range its
//   family writes, and its own bytes everywhere else;
// - exactly one message on every run that does not complete, none on one that does;
// - no run longer than its family's bound in requests.
#pragma once

#include "devices/DeviceTypeTable.h"
#include "images/ImageStore.h"
#include "workbench/SoakSchedule.h"

#include <functional>
#include <string>
#include <vector>

namespace updater::workbench
{

struct RunOutcome
{
    bool complete = false;             // "Flash Complete!" was shown
    bool identified = false;           // "Find Device" offered "Flash Device"
    std::vector<std::string> messages; // "Title: text"
    int requests = 0;
    std::string violation; // empty when the run kept every promise
};
// `tamper`, when given, changes the device after the updater has finished and before the
// checks: how the tests show that the checks catch a device that does not hold its image.
RunOutcome RunSchedule(const Schedule& s, const ImageStore& store,
                       const std::function<void(sim::SimDevice&)>& tamper = {});

// The most requests a "Find Device" and "Flash Device" of this row may send: every frame of the
// family, plus 49 failed attempts in each of its range calls, plus the identification's seven
// (three of them confirming reads).
int ExchangeBound(const DeviceTypeRow& row);

} // namespace updater::workbench
