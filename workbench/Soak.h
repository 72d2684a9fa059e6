// The soak: many seeded schedules of faults, each a whole "Find Device" and "Flash Device" on a
// fresh simulated box and device, across every device family, every box kind and installed
// versions on both sides of the expanders' threshold, with random mixes of every fault kind at
// rates from 0 to 30 %, from the first exchange of "Find Device" on. Every run is held to the
// program's promises (SoakRun.h). A second part measures robustness: each fault kind alone at
// 0.1 % and 1 % per exchange, on each box kind, over every flashable device type.
//
// The schedules are made in SoakSchedule, run and checked in SoakRun, counted and tabled in
// SoakTally; here they are spread over threads and the whole is reported.
#pragma once

#include "images/ImageStore.h"
#include "workbench/SoakOptions.h"
#include "workbench/SoakRun.h"
#include "workbench/SoakSchedule.h"

#include <iosfwd>

namespace updater::workbench
{

// Runs the soak (or the replay), prints its tables, every violating schedule with the command
// that replays it; returns 0 when no run broke a promise, 1 otherwise.
int RunSoak(const SoakOptions& options, const ImageStore& store, std::ostream& out);

} // namespace updater::workbench
