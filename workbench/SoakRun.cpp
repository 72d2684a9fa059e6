#include "workbench/SoakRun.h"

#include "fixture/SimulatedUpdater.h"
#include "sim/ExpectedMemory.h"
#include "workbench/HeadlessRun.h"

#include <algorithm>

namespace updater::workbench
{

namespace
{
// "QRV", then the identification read, the top read and "IF", each with its confirmation.
constexpr int kIdentificationRequests = 7;
constexpr int kTolerated = 49; // failed attempts one range call survives
} // namespace

int ExchangeBound(const DeviceTypeRow& row)
{
    const FlashPlan plan = PlanFor(row, 0); // the bound is that of the family's longest run
    return kIdentificationRequests + plan.longestRunExchanges + kTolerated * plan.rangePasses;
}

RunOutcome RunSchedule(const Schedule& s, const ImageStore& store,
                       const std::function<void(sim::SimDevice&)>& tamper)
{
    RunOutcome out;
    SimulatedUpdater u(s.box, s.device, &store);
    sim::SimBox& box = u.box;
    const RecordingControls& ui = u.ui;
    box.keepLog = false;
    u.ui.record = false;
    if (!u.form.StartUp())
    {
        out.violation = "the box did not open";
        return out;
    }
    const auto row = FindDeviceType(s.device.typeCode);
    // A run past the bound of the device it was taken for is a fault of its own; pulling the
    // box out then ends it.
    u.ui.onYield = [&]
    {
        const auto taken = FindDeviceType(u.f.TypeCode);
        const int bound = taken ? ExchangeBound(*taken) : 4;
        if (box.device->ExchangeCount() > bound && !box.unplugged)
        {
            out.violation = "more than " + std::to_string(bound) + " requests";
            box.Unplug();
        }
    };
    const std::vector<std::uint8_t> before = box.device->memory;
    box.device->SetFaults(s.faults);
    box.unplugAfterExchanges = s.unplugAfter;

    out.identified = u.FindAndFlash();
    out.complete = out.identified && ui.statusText == msg::kFlashComplete;
    out.requests = box.device->ExchangeCount();
    if (tamper) tamper(*box.device);
    for (const auto& m : ui.messages) out.messages.push_back(m.title + ": " + m.text);
    if (!out.violation.empty()) return out;

    if (out.complete)
    {
        if (!ui.messages.empty())
            out.violation = "\"Flash Complete!\" after a message";
        else if (!row || !store.Jpg(row->deviceType))
            out.violation = "\"Flash Complete!\" for a device without firmware";
        else
        {
            const auto want = sim::ExpectedMemory(store, s.device, before);
            const auto& have = box.device->memory;
            const auto differs =
                want ? std::mismatch(have.begin(), have.end(), want->begin(), want->end()).first
                     : have.begin();
            if (!want || differs != have.end())
                out.violation = "false \"Flash Complete!\": device byte " +
                                std::to_string(differs - have.begin()) +
                                " differs from the image of its true type";
        }
    }
    else if (ui.messages.size() != 1)
        out.violation = std::to_string(ui.messages.size()) + " messages on a run that failed";
    return out;
}

} // namespace updater::workbench
