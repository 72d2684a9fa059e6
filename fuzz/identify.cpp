// "Find Device" on any reply bytes: a simulated device of a type, version, hardware code and RF
// pair from the input answers, and the input changes each answer on its way (replaced by any
// bytes, one byte changed, cut short, lengthened, made a valid reply of another device, split
// with a pause).
//
// Invariants:
// - "Flash Device" is offered only when the identification reply the link took carries the
//   letters and a correct checksum for the row its type byte names (8 or 16 data bytes), the
//   type found is the one that reply names, and for a device with a top read that reply is
//   correct too; and then with no message;
// - every "Find Device" that does not offer "Flash Device" shows exactly one message;
// - a device answering faithfully, of a type the program carries firmware for, is offered
//   "Flash Device" with its own type.
#include "Support.h"

#include "devices/DeviceCoding.h"
#include "devices/DeviceTypeTable.h"
#include "identify/FindDevice.h"

namespace
{

using namespace updater;
using namespace updater::fuzz;

void Change(Reader& in, sim::Exchange& ex, bool& changed)
{
    auto& r = ex.reply;
    const std::uint8_t action = in.Byte() % 10;
    changed |= action >= 4;
    switch (action)
    {
    case 4: // any bytes
        r = in.Bytes(in.Byte() % 24);
        break;
    case 5: // one byte changed
        if (!r.empty()) r[in.Byte() % r.size()] ^= static_cast<std::uint8_t>(in.Byte() | 1);
        break;
    case 6:
        r.resize(r.empty() ? 0 : in.Byte() % r.size());
        break;
    case 7:
    {
        const auto extra = in.Bytes(1 + in.Byte() % 8);
        r.insert(r.end(), extra.begin(), extra.end());
        break;
    }
    case 8: // a valid read reply of other data: the letters, any data, its own checksum
        if (ex.command == "RM" && r.size() >= 4)
        {
            std::uint8_t sum = 0x08 ^ (ex.address & 0xFF) ^ ((ex.address >> 8) & 0xFF);
            for (std::size_t i = 2; i + 2 < r.size(); ++i) sum ^= (r[i] = in.Byte());
            r[r.size() - 2] = sum;
        }
        break;
    case 9: // in two pieces, the second after a pause of up to twice the read time-out
        ex.splitAt = r.empty() ? 0 : in.Byte() % r.size();
        ex.splitDelayUs = in.Byte() * 2000u;
        break;
    default:
        break;
    }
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
        pick < 0xC0
            ? static_cast<std::uint8_t>(rows[pick % rows.size()].key | (pick & 0x40 ? 0x40 : 0))
            : in.Byte();
    setup.installedVersion = in.Byte();
    setup.hardwareCode = in.Byte();
    if (in.Byte() < 0xC0)
        setup.rfMajor = 32, setup.rfMinor = 24;
    else
        setup.rfMajor = in.Byte(), setup.rfMinor = in.Byte();

    workbench::SimulatedUpdater b(kind, setup);
    if (!b.form.StartUp()) Violation("the simulated box did not open");
    bool changed = false;
    sim::FaultPlan plan;
    plan.hook = [&](sim::Exchange& ex) { Change(in, ex, changed); };
    b.box.device->SetFaults(plan);

    b.form.Press(0);
    const bool offered = b.ui.buttonVisible[1] && b.ui.buttonEnabled[1];
    const auto& messages = b.ui.messages;

    if (offered)
    {
        FUZZ_CHECK(messages.empty(), "\"Flash Device\" offered after the message \"%s\"",
                   messages.front().text.c_str());
        FUZZ_CHECK(b.f.AbortFlag == Abort::None, "\"Flash Device\" offered with AbortFlag %d",
                   static_cast<int>(b.f.AbortFlag));
        const auto id = ReplyTaken(b.box, {'R', 'M', 16, 0});
        FUZZ_CHECK(id && id->size() >= 3,
                   "\"Flash Device\" offered without an identification reply");
        const std::uint8_t type = DecodeDeviceByte((*id)[2]);
        const auto row = FindDeviceType(type);
        FUZZ_CHECK(row.has_value(), "offered for type %u, which has no row", type);
        const int n = IsByteAddressed(FamilyOf(row->deviceType)) ? 16 : 8;
        FUZZ_CHECK(ReadReplyValid(*id, 16, n), "offered on an identification reply %s",
                   sim::Hex(*id).c_str());
        FUZZ_CHECK(b.f.TypeCode == type && b.f.DeviceType == row->deviceType,
                   "type %u found from a reply naming %u", b.f.TypeCode, type);
        if (row->topRead)
        {
            const int top = 2 * row->imageWords - 16;
            const auto topReply =
                ReplyTaken(b.box, {'R', 'M', static_cast<std::uint8_t>(top & 0xFF),
                                   static_cast<std::uint8_t>(top >> 8)});
            FUZZ_CHECK(topReply && ReadReplyValid(*topReply, top, 16), "offered on a top reply %s",
                       topReply ? sim::Hex(*topReply).c_str() : "none");
        }
    }
    else
        FUZZ_CHECK(messages.size() == 1, "\"Find Device\" failed with %zu messages",
                   messages.size());

    if (!changed)
    {
        const auto row = FindDeviceType(setup.typeCode);
        const bool rfOk = (setup.typeCode >= 32 && setup.typeCode <= 34) ||
                          (setup.rfMajor == 32 &&
                           (setup.rfMinor == 9 || setup.rfMinor == 19 || setup.rfMinor == 24)) ||
                          (setup.rfMajor == 31 && setup.rfMinor == 207);
        if (row && setup.hardwareCode != 13 && rfOk && b.store.Jpg(row->deviceType))
            FUZZ_CHECK(offered && b.f.TypeCode == setup.typeCode,
                       "a faithful device of type %u was not offered \"Flash Device\"",
                       setup.typeCode);
    }
    return 0;
}
