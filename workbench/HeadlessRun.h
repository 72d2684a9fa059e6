// The bench without a display: "Find Device" and then "Flash Device" for every row of the
// device type table on every kind of box, through the window's own procedures, with a recorder
// standing in for the window. Each run is checked against what the program must do with the
// built-in data, and the whole is printed as a table.
#pragma once

#include "devices/DeviceTypeTable.h"
#include "images/ImageStore.h"
#include "protocol/Messages.h"
#include "sim/SimBox.h"
#include "trace/TraceRecorder.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace updater::workbench
{

// A device of this row as the bench connects it: installed version 0x17, RF firmware the
// updater accepts, and the hardware code its family's images are made for (10 for loaders
// counting 16-bit words, 15 for those counting bytes).
sim::DeviceSetup BenchSetupFor(const DeviceTypeRow& row);

// Whether the program must flash a device of this row: it carries firmware for it. With the
// demonstration data this is read from the list of demonstration images, independently of what
// was embedded; with product data, from the store.
bool ExpectsFlash(const DeviceTypeRow& row, const ImageStore& store);

struct CaseResult
{
    std::uint8_t typeCode = 0;
    std::string device; // the table's name, or "unknown type N"
    BoxKind box = BoxKind::None;
    bool expectFlash = false;
    std::string result; // "Flash Complete!", or the message that ended the run
    bool asExpected = false;
    int exchanges = 0;           // requests the device received
    std::uint64_t wireBytes = 0; // bytes sent and received by the box
    std::uint64_t linkUs = 0;    // simulated time on the link, wire-timed
};

// One run on a fresh box and device. `prepare` may change the box before the start-up (tests
// use it to plant faults). With a trace, the run is written to it, from the start-up to the
// closing of the box.
CaseResult RunCase(BoxKind box, const sim::DeviceSetup& setup, bool expectFlash,
                   const ImageStore& store, const std::function<void(sim::SimBox&)>& prepare = {},
                   trace::TraceFile* trace = nullptr);

struct HeadlessOptions
{
    std::optional<BoxKind> box;           // only this box
    std::optional<std::uint8_t> typeCode; // only this row
    std::string trace;                    // the trace of the one run selected
};

// Reads the options after "--headless": "--box <programmer|telemetry|serial>" and
// "--type <code>" (decimal or 0x hex, a code of the device type table), and "--trace <file>"
// with both of them. On bad input returns
// nothing and sets `error` to a message for the user.
std::optional<HeadlessOptions> ParseHeadlessOptions(const std::vector<std::string>& args,
                                                    std::string& error);

// Runs the selected cases, prints the table and a summary; returns 0 when every run came out
// as expected, 1 otherwise.
int RunHeadless(const HeadlessOptions& options, const ImageStore& store, std::ostream& out);

} // namespace updater::workbench
