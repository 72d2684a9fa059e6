// A whole session on the simulated bench: "Find Device", then "Flash Device" when it is offered,
// for a device of any row of the type table (or any type byte), any installed version, on any
// box. From the first exchange on, the input decides which exchanges are changed and how: reply
// lost, cut short, split with a pause, late as a whole, one byte changed, duplicated, an extra
// byte, wrong letters, a write refused, a write acknowledged but not stored or stored with a
// changed byte, a read reporting a driver status, the box unplugged.
//
// Invariants:
// - "Flash Complete!" only when the device memory equals the image of the device's true type
//   where its family writes and its own bytes everywhere else, and then with no message;
// - every failed "Find Device" and every failed flash shows exactly one message;
// - the session ends within a bound of exchanges.
#include "Support.h"

#include "devices/DeviceTypeTable.h"
#include "sim/ExpectedMemory.h"

#include <cstdio>
#include <cstdlib>

namespace
{

using namespace updater;
using namespace updater::fuzz;

constexpr int kExchangeBound = 8000;

// The input after the device set-up is a list of faults: two bytes giving the number of
// exchanges passed over before the next fault, a byte naming the fault, and its parameters.
class Faults
{
public:
    Faults(Reader& in, sim::SimBox& box) : in_(in), box_(box) { Next(0); }

    void Apply(sim::Exchange& ex)
    {
        while (!in_.Empty() && ex.index == at_)
        {
            Change(ex);
            Next(ex.index);
        }
    }

private:
    void Next(int from) { at_ = from + 1 + in_.U16() % 3000; }

    void Change(sim::Exchange& ex)
    {
        auto& r = ex.reply;
        const bool write = ex.command == "WM";
        switch (in_.Byte() % 14)
        {
        case 0:
            r.clear();
            break;
        case 1:
            r.resize(r.empty() ? 0 : in_.Byte() % r.size());
            break;
        case 2: // in two pieces, the second after up to twice the read time-out
            ex.splitAt = r.empty() ? 0 : in_.Byte() % r.size();
            ex.splitDelayUs = in_.Byte() * 2000u;
            break;
        case 3: // the whole reply after the read gave up on it
            ex.splitAt = 0;
            ex.splitDelayUs = 250'000u + in_.Byte() * 2000u;
            break;
        case 4:
            if (!r.empty()) r[in_.Byte() % r.size()] ^= static_cast<std::uint8_t>(in_.Byte() | 1);
            break;
        case 5: // the device stores a changed byte but acknowledges the frame
            if (write && ex.request.size() > 5)
                ex.request[4 + in_.Byte() % (ex.request.size() - 5)] ^=
                    static_cast<std::uint8_t>(in_.Byte() | 1);
            break;
        case 6: // acknowledged, not stored
            if (write) ex.store = false;
            break;
        case 7:
            r.insert(r.end(), r.begin(), r.end());
            break;
        case 8:
            r.push_back(in_.Byte());
            break;
        case 9:
            if (write && r.size() == 3) r[2] = 0x00, ex.store = false;
            break;
        case 10:
            if (!r.empty()) r[0] = static_cast<std::uint8_t>(r[0] | 0x20);
            break;
        case 11: // the next read reports a status, delivering what it has
            box_.readStatuses.push_back(in_.Byte() % 19);
            break;
        case 12:
            if (in_.Byte() == 0x55) ex.unplug = true, r.clear(); // rare: it ends the session
            break;
        case 13:
            r = in_.Bytes(in_.Byte() % 24);
            break;
        }
    }

    Reader& in_;
    sim::SimBox& box_;
    int at_ = 0;
};

// With UPDATER_FUZZ_REPORT set (replaying a corpus), one line per session: the device, the box
// and how the session ended.
void Report(const sim::DeviceSetup& setup, BoxKind kind, const std::string& outcome)
{
    static const bool on = std::getenv("UPDATER_FUZZ_REPORT") != nullptr;
    if (on)
        std::printf("session: type %u v%02X on %s: %s\n", setup.typeCode, setup.installedVersion,
                    BoxName(kind), outcome.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    const auto kind = static_cast<BoxKind>(1 + in.Byte() % 3);
    sim::DeviceSetup setup;
    const std::uint8_t pick = in.Byte();
    const auto rows = DeviceTypeRows();
    setup.typeCode =
        pick < 0xF0
            ? static_cast<std::uint8_t>(rows[pick % rows.size()].key | (pick & 0x80 ? 0x40 : 0))
            : in.Byte();
    const std::uint8_t version = in.Byte();
    setup.installedVersion = version < 0x80 ? 0x17 + (version & 1) : version; // around 1.7 / 1.8
    const auto row = FindDeviceType(setup.typeCode);
    setup.hardwareCode = sim::HardwareCodeFor(row);
    if (in.Byte() == 0xFF) setup.hardwareCode = in.Byte();

    workbench::SimulatedUpdater b(kind, setup);
    if (!b.form.StartUp()) Violation("the simulated box did not open");
    const auto before = b.box.device->memory;
    Faults faults(in, b.box);
    sim::FaultPlan plan;
    plan.hook = [&](sim::Exchange& ex) { faults.Apply(ex); };
    b.box.device->SetFaults(plan);

    b.form.Press(0);
    const bool offered =
        b.ui.buttonVisible[1] && b.ui.buttonEnabled[1] && b.f.AbortFlag == Abort::None;
    if (!offered)
    {
        Report(setup, kind, "refused: " + (b.ui.messages.empty() ? "" : b.ui.messages[0].text));
        FUZZ_CHECK(b.ui.messages.size() == 1, "\"Find Device\" failed with %zu messages",
                   b.ui.messages.size());
        return 0;
    }
    FUZZ_CHECK(b.ui.messages.empty(), "\"Flash Device\" offered after a message");
    b.form.Press(1);

    const int exchanges = b.box.device->ExchangeCount();
    Report(setup, kind, b.ui.messages.empty() ? b.ui.statusText : b.ui.messages[0].text);
    FUZZ_CHECK(exchanges <= kExchangeBound, "%d exchanges in one session", exchanges);
    if (b.ui.statusText == "Flash Complete!")
    {
        FUZZ_CHECK(b.ui.messages.empty(), "\"Flash Complete!\" after the message \"%s\"",
                   b.ui.messages.front().text.c_str());
        const auto want = sim::ExpectedMemory(b.store, setup, before);
        FUZZ_CHECK(want.has_value(), "\"Flash Complete!\" for type %u, which has no firmware",
                   setup.typeCode);
        if (b.box.device->memory != *want)
        {
            std::size_t first = 0;
            while (b.box.device->memory[first] == (*want)[first]) ++first;
            Violation("\"Flash Complete!\" for type %u (found as %u) on %s, but memory byte %zu "
                      "is %02X, not %02X",
                      setup.typeCode, b.f.TypeCode, BoxName(kind), first,
                      b.box.device->memory[first], (*want)[first]);
        }
    }
    else
        FUZZ_CHECK(b.ui.messages.size() == 1, "a failed flash showed %zu messages",
                   b.ui.messages.size());
    return 0;
}
