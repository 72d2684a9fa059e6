#include "workbench/HeadlessRun.h"

#include "fixture/SimulatedUpdater.h"
#include "sim/ExpectedMemory.h"
#include "tools/DemoFirmware.h"
#include "workbench/DeviceMap.h"
#include "workbench/ParseNumber.h"

#include <array>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace updater::workbench
{

namespace
{
constexpr std::uint8_t kBenchInstalledVersion = 0x17;
constexpr std::array kBoxes{BoxKind::DeviceProgrammer, BoxKind::TelemetryStation,
                            BoxKind::SerialLink};

std::size_t StoredBytes(const sim::SimDevice& device)
{
    std::size_t n = 0;
    for (auto w : device.written) n += w;
    return n;
}

std::string Lower(std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string TableCodes()
{
    std::string codes;
    for (const auto& row : DeviceTypeRows())
    {
        if (!codes.empty()) codes += ' ';
        codes += std::to_string(row.key);
    }
    return codes;
}
} // namespace

sim::DeviceSetup BenchSetupFor(const DeviceTypeRow& row)
{
    return sim::DeviceOfType(row.key, kBenchInstalledVersion);
}

bool ExpectsFlash(const DeviceTypeRow& row, const ImageStore& store)
{
#if UPDATER_DEMO_DATA
    (void)store;
    return demo::FindDemoFirmware(row.deviceType) != nullptr;
#else
    return store.Jpg(row.deviceType).has_value();
#endif
}

CaseResult RunCase(BoxKind box, const sim::DeviceSetup& setup, bool expectFlash,
                   const ImageStore& store, const std::function<void(sim::SimBox&)>& prepare,
                   trace::TraceFile* trace)
{
    CaseResult r;
    r.typeCode = setup.typeCode;
    const auto row = FindDeviceType(setup.typeCode);
    r.device = row ? row->displayName : "unknown type " + std::to_string(setup.typeCode);
    r.box = box;
    r.expectFlash = expectFlash;

    sim::SimBox simBox(box, setup);
    std::optional<trace::TracingDriver> tracing;
    if (trace) tracing.emplace(simBox, *trace);
    HeadlessUpdater u(tracing ? static_cast<D2xx&>(*tracing) : simBox, &store);
    if (trace)
    {
        u.link.SetNotes(*trace);
        u.ui.notes = trace;
    }
    u.ui.record = false;                  // the run is judged by what the window shows at its end
    simBox.clock.timing.wireTimed = true; // what the transfers would cost, without the wait
    simBox.clock.timing.sleepReal = false;
    if (prepare) prepare(simBox);

    const RecordingControls& ui = u.ui;
    const bool flashed = u.form.StartUp() && u.FindAndFlash() &&
                         ui.statusText == msg::kFlashComplete && ui.messages.empty();
    if (trace) u.form.ShutDown(); // as a session ends

    std::string finding;
    if (flashed && simBox.device) finding = sim::MemoryFinding(*simBox.device, u.f.ImageData);
    if (!ui.messages.empty())
        r.result = ui.messages.back().text;
    else if (flashed)
        r.result = finding.empty() ? msg::kFlashComplete
                                   : std::string(msg::kFlashComplete) + " but " + finding;
    else
        r.result = "stopped at \"" + ui.statusText + "\"";

    if (expectFlash)
        r.asExpected = flashed && finding.empty();
    else
        r.asExpected =
            !flashed && ui.messages.size() == 1 && ui.messages[0].text == msg::kNotSupported &&
            !ui.buttonVisible[kFlashDevice] && (!simBox.device || StoredBytes(*simBox.device) == 0);

    r.exchanges = simBox.device ? simBox.device->ExchangeCount() : 0;
    r.wireBytes = simBox.bytesOut + simBox.bytesIn;
    r.linkUs = simBox.clock.NowUs();
    return r;
}

std::optional<HeadlessOptions> ParseHeadlessOptions(const std::vector<std::string>& args,
                                                    std::string& error)
{
    HeadlessOptions options;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        if (arg == "--headless") continue;
        if (arg != "--box" && arg != "--type" && arg != "--trace")
        {
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        }
        if (i + 1 >= args.size())
        {
            error = arg + " needs a value";
            return std::nullopt;
        }
        const std::string value = args[++i];
        if (arg == "--trace")
        {
            options.trace = value;
            continue;
        }
        if (arg == "--box")
        {
            const std::string v = Lower(value);
            if (v == "programmer")
                options.box = BoxKind::DeviceProgrammer;
            else if (v == "telemetry")
                options.box = BoxKind::TelemetryStation;
            else if (v == "serial")
                options.box = BoxKind::SerialLink;
            else
            {
                error = "unknown box \"" + value + "\": use programmer, telemetry or serial";
                return std::nullopt;
            }
            continue;
        }
        const auto code = ParseNumber(value);
        const auto row =
            code && *code <= 255 ? FindDeviceType(static_cast<std::uint8_t>(*code)) : std::nullopt;
        if (!row || row->key != *code)
        {
            error = "\"" + value + "\" is not a type code of the device type table (" +
                    TableCodes() + ")";
            return std::nullopt;
        }
        options.typeCode = static_cast<std::uint8_t>(*code);
    }
    if (!options.trace.empty() && (!options.box || !options.typeCode))
    {
        error = "--trace records one run: give --box and --type too";
        return std::nullopt;
    }
    return options;
}

int RunHeadless(const HeadlessOptions& options, const ImageStore& store, std::ostream& out)
{
    const auto row =
        [&out](auto type, auto device, auto box, auto result, auto exchanges, auto bytes, auto time)
    {
        out << std::right << std::setw(4) << type << "  " << std::left << std::setw(26) << device
            << "  " << std::setw(17) << box << "  " << std::setw(46) << result << "  " << std::right
            << std::setw(9) << exchanges << "  " << std::setw(8) << bytes << "  " << std::setw(9)
            << time;
    };
    row("Type", "Device", "Box", "Result", "Exchanges", "Bytes", "Link time");
    out << '\n';
    trace::TraceFile traceFile;
    if (!options.trace.empty())
    {
        std::string error;
        if (!traceFile.Open(options.trace, trace::kBenchProgram, error))
        {
            out << "updater-workbench: cannot write the trace " << error << "\n";
            return 2;
        }
    }
    int runs = 0, good = 0, flashes = 0, refusals = 0;
    for (const auto& type : DeviceTypeRows())
    {
        if (options.typeCode && *options.typeCode != type.key) continue;
        const bool expectFlash = ExpectsFlash(type, store);
        for (const auto box : kBoxes)
        {
            if (options.box && *options.box != box) continue;
            const CaseResult r = RunCase(box, BenchSetupFor(type), expectFlash, store, {},
                                         traceFile.IsOpen() ? &traceFile : nullptr);
            ++runs;
            good += r.asExpected;
            (expectFlash ? flashes : refusals) += r.asExpected;
            std::ostringstream time;
            time << std::fixed << std::setprecision(2) << r.linkUs / 1e6 << " s";
            row(static_cast<unsigned>(r.typeCode), r.device, BoxName(r.box), r.result, r.exchanges,
                r.wireBytes, time.str());
            if (!r.asExpected)
                out << "  <-- expected "
                    << (expectFlash ? msg::kFlashComplete : msg::kNotSupported);
            out << '\n';
        }
    }
    out << '\n'
        << runs << (runs == 1 ? " run: " : " runs: ") << good << " as expected (" << flashes
        << " flashed, " << refusals
        << " refused at \"Find Device\": the program carries no firmware for them)";
    if (good != runs) out << "; " << runs - good << " NOT as expected";
    out << ".\n";
    return good == runs ? 0 : 1;
}

} // namespace updater::workbench
