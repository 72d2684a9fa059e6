#include "cli/Session.h"

#include "actions/UpdaterActions.h"
#include "advice/BoxAdvice.h"
#include "cli/ExitCodes.h"
#include "cli/Interrupt.h"
#include "cli/Record.h"
#include "cli/TerminalControls.h"
#include "identify/DeviceCoding.h"
#include "identify/DeviceTypeTable.h"
#include "protocol/Messages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#if !defined(_WIN32)
#include <poll.h>
#include <unistd.h>
#endif

namespace updater::cli
{

namespace
{

using Clock = std::chrono::steady_clock;
constexpr auto kSecondPressWindow = std::chrono::seconds(5);

const char* BoxKeyword(BoxKind kind)
{
    switch (kind)
    {
    case BoxKind::DeviceProgrammer:
        return "programmer";
    case BoxKind::TelemetryStation:
        return "telemetry";
    case BoxKind::SerialLink:
        return "serial";
    default:
        return "";
    }
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// How a device ended, for the record, the batch summary and the exit status.
struct Outcome
{
    int exit = kExitOk;
    std::string result;  // complete, failed, refused, not expected, declined, interrupted
    std::string message; // "Flash Complete!" or the message that ended it
};

// A device of a batch as the summary lists it.
struct DeviceRow
{
    int typeCode = 0;
    std::string name, before, installed;
    Outcome outcome;
};

class Session
{
public:
    Session(const Options& options, Output& out, D2xx& driver, const ImageStore& store,
            SupportLog& log)
        : o_(options), out_(out), link_(driver), ui_(out), form_(link_, ui_, store)
    {
        link_.SetLog(log);
        link_.Choice = {options.box, options.serial};
        ui_.form = &form_.state;
        ui_.onYield = [this] { OnYield(); };
        stdinTerminal_ = IsTerminal(stdin);
    }

    int Run();

private:
    // What "Find Device" found; the exit status follows from it, never from a message's text.
    using Found = Finding::Kind;

    int List();
    bool Open();
    Found LookForDevice(bool silent);
    static int ExitOf(Found found);
    void Describe(bool asResult);
    bool Expected() const;
    enum class Answer
    {
        Yes,
        No,
        Interrupted, // Ctrl-C or SIGTERM while asked
    };
    Answer Confirm();
    Outcome FlashFound();
    Outcome RefusalOutcome(Found found);
    void Finish(const Outcome& outcome, Clock::time_point started);
    int FindOnce();
    int FlashOnce();
    int Batch();
    bool WaitPoll();
    bool StopRequested() const { return InterruptCount() > 0 || TerminateRequested(); }
    void OnYield();
    void Abandon();
    std::string DeviceName() const;
    int Summary(const std::vector<DeviceRow>& rows, bool interrupted);

    const Options& o_;
    Output& out_;
    BoxLink link_;
    TerminalControls ui_;
    UpdaterActions form_;
    FormState& f_ = form_.state;
    RecordFile record_;
    std::string boxSerial_;
    bool stdinTerminal_ = false;

    // Interruption of a running flash.
    bool interrupted_ = false;
    bool asking_ = false;
    int interruptsSeen_ = 0;
    Clock::time_point askedAt_{};
};

int Session::Run()
{
    if (o_.command == Command::List) return List();
    if (o_.command == Command::Flash && !o_.yes && !stdinTerminal_)
    {
        out_.Error(std::string(UPDATER_CLI_NAME) +
                   ": not flashing: standard input is not a terminal, so nobody can "
                   "confirm. Add --yes to flash without being asked.");
        return kExitUsage;
    }
    if (o_.repeat && !stdinTerminal_ && !o_.pollSeconds)
    {
        out_.Error(std::string(UPDATER_CLI_NAME) +
                   ": --repeat without a terminal needs --poll SECONDS to look for "
                   "each next device.");
        return kExitUsage;
    }
    if (!o_.record.empty())
    {
        std::string error;
        if (!record_.Open(o_.record, o_.json, error))
        {
            out_.Error(std::string(UPDATER_CLI_NAME) + ": cannot open the record file " + error);
            return kExitError;
        }
    }
    InstallInterruptHandlers();
    if (!Open()) return kExitNoBox;
    const int code = o_.command == Command::Find ? FindOnce() : o_.repeat ? Batch() : FlashOnce();
    SetSignalScope(SignalScope::EndAtOnce);
    form_.ShutDown();
    return code;
}

int Session::List()
{
    const BusSurvey survey = link_.Driver().Survey();
    bool anyOpens = false;
    if (!survey.looked)
        out_.Error("The driver " + link_.Driver().Name() + " cannot list the USB devices.");
    else if (!survey.error.empty())
        out_.Error("The USB devices could not be listed (" + survey.error + ").");
    else if (survey.devices.empty())
        out_.Error(kNoFtdiDeviceAdvice);
    for (const SeenDevice& seen : survey.devices)
    {
        const BoxKind kind = BoxKindOf(seen.product);
        const bool opens = seen.access == DeviceAccess::Openable;
        anyOpens |= kind != BoxKind::None && opens;
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04x:%04x", seen.vendorId, seen.productId);
        std::string line =
            "- " + (seen.product ? "\"" + *seen.product + "\"" : "(no product string)");
        line += std::string(" (") + ids + (seen.location.empty() ? "" : ", " + seen.location) + ")";
        line += ", serial " + (seen.serial.empty() ? std::string("unknown") : seen.serial);
        line += ", chip " + (seen.chip.empty() ? std::string("unknown") : seen.chip) + ": ";
        const std::string why = opens ? "" : WhyNotOpened(seen);
        if (kind == BoxKind::None)
            line += "not a Talvora interface box.";
        else
            line += std::string(BoxDescription(kind)) + " (--box " + BoxKeyword(kind) +
                    "): " + (opens ? "opens." : why);
        out_.Info(line);
        out_.Event({{"event", "usb device"},
                    {"product", seen.product ? Json(*seen.product) : Json()},
                    {"serial", seen.serial},
                    {"chip", seen.chip},
                    {"usb_id", ids},
                    {"location", seen.location},
                    {"box", kind == BoxKind::None ? Json() : Json(BoxKeyword(kind))},
                    {"opens", opens},
                    {"why", why}});
    }
    const int code = anyOpens ? kExitOk : kExitNoBox;
    if (out_.quiet && !out_.json)
        out_.Result(anyOpens ? "A Talvora interface box opens."
                             : "No Talvora interface box opens.");
    out_.Event(
        {{"event", "result"}, {"result", anyOpens ? "box opens" : "no box"}, {"exit", code}});
    return code;
}

bool Session::Open()
{
    ui_.BeginAction(false);
    const bool opened = form_.StartUp();
    for (const OpenAttempt& attempt : link_.OpenAttempts)
        if (attempt.status == FT_DEVICE_NOT_OPENED)
            out_.Event(
                {{"event", "skipped"}, {"box", BoxDescription(attempt.kind)}, {"reason", "busy"}});
    std::string skipped = SkippedBoxLines(link_);
    while (!skipped.empty() && skipped.back() == '\n') skipped.pop_back();
    if (!skipped.empty()) out_.Note(skipped);
    if (!opened)
    {
        // StartUp has shown "Hardware Not Present" with what was seen on the bus.
        if (o_.box != BoxKind::None || !o_.serial.empty())
            out_.Error(std::string("Looked only for ") +
                       (o_.box != BoxKind::None ? BoxDescription(o_.box) : "a box") +
                       (o_.serial.empty() ? "" : " with serial number " + o_.serial) + ".");
        out_.Event({{"event", "result"}, {"result", "no box"}, {"exit", kExitNoBox}});
        return false;
    }
    boxSerial_ = link_.Driver().SerialNumber(link_.LinkHandle);
    std::string line = BoxDescription(link_.Box);
    if (!boxSerial_.empty()) line += ", serial " + boxSerial_;
    line += ", opened with " + link_.Driver().Name() + ".";
    out_.Note("Box: " + line);
    out_.Event({{"event", "box"},
                {"box", BoxDescription(link_.Box)},
                {"serial", boxSerial_},
                {"driver", link_.Driver().Name()}});
    return true;
}

Session::Found Session::LookForDevice(bool silent)
{
    ui_.BeginAction(silent);
    form_.Press(kFindDevice);
    return form_.Found().kind;
}

int Session::ExitOf(Found found)
{
    switch (found)
    {
    case Found::Device:
        return kExitOk;
    case Found::NoDevice:
    case Found::Unreadable:
        return kExitNoDevice;
    case Found::Refused:
        return kExitRefused;
    case Found::BoxLost:
        return kExitNoBox;
    }
    return kExitNoDevice;
}

std::string Session::DeviceName() const
{
    const auto row = FindDeviceType(f_.TypeCode);
    return row ? row->displayName : "";
}

void Session::Describe(bool asResult)
{
    const std::string name = DeviceName();
    out_.Info("Device:    " + name + " (type code " + std::to_string(f_.TypeCode) + ")");
    out_.Info("Installed: v" + FormatVersion(f_.InstalledVersion));
    out_.Info("Installs:  v" + FormatVersion(f_.ImageVersion));
    out_.Info(std::string("Box:       ") + BoxDescription(link_.Box) +
              (boxSerial_.empty() ? "" : ", serial " + boxSerial_) + ", driver " +
              link_.Driver().Name());
    if (asResult && out_.quiet) out_.Result(ui_.StatusText());
    out_.Event({{"event", "device"},
                {"name", name},
                {"type", f_.TypeCode},
                {"installed", FormatVersion(f_.InstalledVersion)},
                {"installs", FormatVersion(f_.ImageVersion)},
                {"status", ui_.StatusText()}});
}

bool Session::Expected() const
{
    if (o_.expect.empty()) return true;
    // A number is a type code (decimal, or hex with 0x); anything else a device name.
    try
    {
        std::size_t used = 0;
        const unsigned long code = std::stoul(o_.expect, &used, 0);
        if (used == o_.expect.size()) return code == f_.TypeCode;
    }
    catch (const std::exception&)
    {
    }
    return Lower(o_.expect) == Lower(DeviceName());
}

Session::Answer Session::Confirm()
{
    if (o_.yes) return Answer::Yes;
    // A signal while asked is counted, not the end of the program at once: the wait for the
    // answer ends, and the session ends the way every other ending does (the box closed). The
    // scope is set before the question shows, so that no press after it can end the program.
    const int interruptsBefore = InterruptCount();
    const bool terminateBefore = TerminateRequested();
    const auto interrupted = [&]
    { return InterruptCount() > interruptsBefore || (TerminateRequested() && !terminateBefore); };
    SetSignalScope(SignalScope::Waiting);
    out_.ClearProgress();
    std::fprintf(stderr, "Flash %s now (%s)? [y/N] ", DeviceName().c_str(),
                 ui_.StatusText().c_str());
    std::fflush(stderr);
    char answer[64] = {};
    bool read = false;
#if defined(_WIN32)
    read = std::fgets(answer, sizeof answer, stdin) != nullptr;
    // Windows runs the handler on a thread of its own, which may count the Ctrl-C only after
    // the console's read has returned for it.
    for (int i = 0; !read && i < 10 && !interrupted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
#else
    // The answer is waited for in short steps: a signal that comes between the look at the
    // count and the wait is seen at the next step, not after the next Enter.
    while (!interrupted())
    {
        pollfd input{0, POLLIN, 0};
        const int ready = ::poll(&input, 1, 100);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        read = std::fgets(answer, sizeof answer, stdin) != nullptr;
        break;
    }
#endif
    SetSignalScope(o_.repeat ? SignalScope::Waiting : SignalScope::EndAtOnce);
    if (interrupted())
    {
        std::clearerr(stdin); // an interrupted read leaves its error mark
        std::fputc('\n', stderr);
        return Answer::Interrupted;
    }
    if (!read) return Answer::No;
    return answer[0] == 'y' || answer[0] == 'Y' ? Answer::Yes : Answer::No;
}

void Session::Finish(const Outcome& outcome, Clock::time_point started)
{
    if (outcome.exit == kExitOk)
        out_.Result(outcome.message);
    else if (outcome.exit == kExitInterrupted || outcome.exit == kExitDeclined)
        out_.Note(outcome.message);
    out_.Event({{"event", "result"},
                {"result", outcome.result},
                {"message", outcome.message},
                {"device", DeviceName()},
                {"type", f_.TypeCode},
                {"exit", outcome.exit}});
    if (!record_.IsOpen()) return;
    RecordLine line;
    line.time = RecordFile::Now();
    line.boxSerial = boxSerial_;
    line.typeCode = f_.TypeCode;
    line.device = DeviceName();
    line.before = FormatVersion(f_.InstalledVersion);
    line.installed = outcome.exit == kExitOk ? FormatVersion(f_.ImageVersion) : "";
    line.result = outcome.result;
    line.message = outcome.message;
    line.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (!record_.Append(line))
        out_.Error(std::string(UPDATER_CLI_NAME) + ": the record file could not be written.");
}

Outcome Session::RefusalOutcome(Found found)
{
    const std::string message = ui_.Messages().empty() ? "" : ui_.Messages().back().text;
    return {ExitOf(found), found == Found::Refused ? "refused" : "failed", message};
}

Outcome Session::FlashFound()
{
    if (!Expected())
    {
        const std::string message = "Not the expected device: found " + DeviceName() +
                                    " (type code " + std::to_string(f_.TypeCode) + "), expected " +
                                    o_.expect + ". Nothing was written.";
        out_.Error(message);
        form_.Press(kAbortFlash);
        return {kExitNotExpected, "not expected", message};
    }
    switch (Confirm())
    {
    case Answer::Yes:
        break;
    case Answer::No:
        form_.Press(kAbortFlash);
        return {kExitDeclined, "declined", "Not flashed: not confirmed."};
    case Answer::Interrupted:
        form_.Press(kAbortFlash);
        return {kExitInterrupted, "interrupted", "Interrupted. Nothing was written."};
    }

    interrupted_ = false;
    asking_ = false;
    interruptsSeen_ = 0;
    ResetInterrupts();
    const SignalScope after = o_.repeat ? SignalScope::Waiting : SignalScope::EndAtOnce;
    SetSignalScope(SignalScope::Flashing);
    ui_.BeginAction(false);
    form_.Press(kFlashDevice);
    SetSignalScope(after);
    ResetInterrupts();
    ui_.SetProgressVisible(false);

    const bool complete = f_.AbortFlag == Abort::None && ui_.StatusText() == msg::kFlashComplete;
    if (complete)
    {
        form_.Press(kOkButton);
        return {kExitOk, "complete", msg::kFlashComplete};
    }
    const std::string message = ui_.Messages().empty() ? "" : ui_.Messages().back().text;
    if (interrupted_)
        return {kExitInterrupted, "interrupted",
                "Interrupted: the flash was stopped and the device is left partly written. "
                "Flash it again before use."};
    return {kExitFlashFailed, "failed", message};
}

int Session::FindOnce()
{
    const Found found = LookForDevice(false);
    if (found != Found::Device)
    {
        out_.Event({{"event", "result"},
                    {"result", found == Found::Refused ? "refused" : "failed"},
                    {"exit", ExitOf(found)}});
        return ExitOf(found);
    }
    Describe(true);
    if (!Expected())
    {
        out_.Error("Not the expected device: found " + DeviceName() + " (type code " +
                   std::to_string(f_.TypeCode) + "), expected " + o_.expect + ".");
        out_.Event({{"event", "result"}, {"result", "not expected"}, {"exit", kExitNotExpected}});
        return kExitNotExpected;
    }
    out_.Event({{"event", "result"}, {"result", "found"}, {"exit", kExitOk}});
    return kExitOk;
}

int Session::FlashOnce()
{
    const auto started = Clock::now();
    const Found found = LookForDevice(false);
    if (found == Found::NoDevice || found == Found::BoxLost)
    {
        out_.Event({{"event", "result"}, {"result", "failed"}, {"exit", ExitOf(found)}});
        return ExitOf(found);
    }
    if (found != Found::Device)
    {
        const Outcome outcome = RefusalOutcome(found);
        Finish(outcome, started);
        return outcome.exit;
    }
    Describe(false);
    const Outcome outcome = FlashFound();
    Finish(outcome, started);
    return outcome.exit;
}

// Sleeps one poll interval; false when a signal asks the batch to end.
bool Session::WaitPoll()
{
    const auto until = Clock::now() + std::chrono::duration<double>(o_.pollSeconds.value_or(1));
    while (Clock::now() < until)
    {
        if (StopRequested()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !StopRequested();
}

int Session::Batch()
{
    SetSignalScope(SignalScope::Waiting);
    ResetInterrupts();
    std::vector<DeviceRow> rows;
    bool first = true, interrupted = false;
    int boxLost = 0;
    while (!StopRequested())
    {
        Found found = Found::NoDevice;
        if (stdinTerminal_)
        {
            if (!first)
            {
                out_.ClearProgress();
                std::fprintf(stderr, "Connect the next device, put it in programming mode and "
                                     "press Enter (q to stop) ");
                std::fflush(stderr);
                char answer[64] = {};
                if (std::fgets(answer, sizeof answer, stdin) == nullptr || answer[0] == 'q' ||
                    answer[0] == 'Q')
                    break;
            }
            first = false;
            found = LookForDevice(false);
            if (found == Found::NoDevice) continue; // its message is shown; ask again
        }
        else
        {
            // The device just done must go before the next one counts: otherwise a device
            // left connected (a refused one, say) would be taken again and again.
            bool stop = false;
            if (!first)
                while (!(stop = StopRequested()))
                {
                    found = LookForDevice(true);
                    if (found == Found::NoDevice || found == Found::BoxLost) break;
                    if (!WaitPoll()) stop = true;
                }
            first = false;
            if (stop) break;
            out_.Note("Waiting for a device...");
            out_.Event({{"event", "waiting"}});
            while (found != Found::BoxLost)
            {
                found = LookForDevice(true); // no device yet is not a failure
                if (found != Found::NoDevice || !WaitPoll()) break;
            }
            if (found == Found::NoDevice) break; // stopped while waiting
            ui_.PrintMessages();
        }
        if (found == Found::BoxLost)
        {
            boxLost = kExitNoBox;
            break;
        }
        const auto started = Clock::now();
        Outcome outcome;
        if (found == Found::Device)
        {
            Describe(false);
            outcome = FlashFound();
        }
        else
            outcome = RefusalOutcome(found);
        Finish(outcome, started);
        rows.push_back({f_.TypeCode, DeviceName(), FormatVersion(f_.InstalledVersion),
                        outcome.exit == kExitOk ? FormatVersion(f_.ImageVersion) : "", outcome});
        if (outcome.exit == kExitInterrupted)
        {
            interrupted = true;
            break;
        }
    }
    SetSignalScope(SignalScope::EndAtOnce);
    const int code = Summary(rows, interrupted);
    return code != kExitOk ? code : boxLost;
}

int Session::Summary(const std::vector<DeviceRow>& rows, bool interrupted)
{
    int complete = 0, code = kExitOk;
    for (const DeviceRow& row : rows)
    {
        if (row.outcome.exit == kExitOk)
            ++complete;
        else if (code == kExitOk)
            code = row.outcome.exit;
    }
    if (interrupted) code = kExitInterrupted;
    const int failed = static_cast<int>(rows.size()) - complete;

    out_.Result("");
    out_.Result("Batch: " + std::to_string(rows.size()) +
                (rows.size() == 1 ? " device, " : " devices, ") + std::to_string(complete) +
                " complete, " + std::to_string(failed) + " not");
    char line[256];
    std::snprintf(line, sizeof line, "%3s  %-24s %5s  %-7s %-7s %s", "#", "Device", "Type",
                  "Before", "After", "Result");
    out_.Result(line);
    Json devices = Json::array();
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const DeviceRow& row = rows[i];
        std::snprintf(line, sizeof line, "%3zu  %-24s %5d  %-7s %-7s %s", i + 1,
                      row.name.empty() ? "(unknown)" : row.name.c_str(), row.typeCode,
                      ("v" + row.before).c_str(),
                      row.installed.empty() ? "-" : ("v" + row.installed).c_str(),
                      row.outcome.message.c_str());
        out_.Result(line);
        devices.push_back({{"device", row.name},
                           {"type", row.typeCode},
                           {"before", row.before},
                           {"after", row.installed},
                           {"result", row.outcome.result},
                           {"message", row.outcome.message}});
    }
    // By name: how many of each, and how many of them completed.
    std::map<std::string, std::pair<int, int>> byName;
    for (const DeviceRow& row : rows)
    {
        auto& counts = byName[row.name.empty() ? "(unknown)" : row.name];
        ++counts.first;
        counts.second += row.outcome.exit == kExitOk ? 1 : 0;
    }
    for (const auto& [name, counts] : byName)
        out_.Result("  " + name + ": " + std::to_string(counts.first) + " (" +
                    std::to_string(counts.second) + " complete, " +
                    std::to_string(counts.first - counts.second) + " not)");
    out_.Event({{"event", "summary"},
                {"devices", devices},
                {"complete", complete},
                {"failed", failed},
                {"exit", code}});
    return code;
}

void Session::OnYield()
{
    if (interrupted_) return;
    if (TerminateRequested() || (!stdinTerminal_ && InterruptCount() > 0)) return Abandon();
    const auto now = Clock::now();
    if (InterruptCount() > interruptsSeen_)
    {
        interruptsSeen_ = InterruptCount();
        if (asking_ && now - askedAt_ <= kSecondPressWindow) return Abandon();
        asking_ = true;
        askedAt_ = now;
        out_.Error("Stopping now leaves the device partly written. Press Ctrl-C again within 5 "
                   "s, or y and Enter, to stop; otherwise the flash goes on.");
        return;
    }
    if (!asking_) return;
    if (now - askedAt_ > kSecondPressWindow)
    {
        asking_ = false;
        out_.Note("The flash goes on.");
        return;
    }
#if !defined(_WIN32)
    pollfd input{0, POLLIN, 0};
    if (::poll(&input, 1, 0) == 1)
    {
        char answer[64] = {};
        const ssize_t n = ::read(0, answer, sizeof answer - 1);
        if (n > 0 && (answer[0] == 'y' || answer[0] == 'Y')) return Abandon();
        asking_ = false;
        out_.Note("The flash goes on.");
    }
#endif
}

void Session::Abandon()
{
    interrupted_ = true;
    asking_ = false;
    out_.Error("Stopping the flash.");
    // The window's close does the same: after it, every exchange fails at once without a
    // driver call, so the sequence ends with its own message at the next exchange.
    link_.CloseLink();
}

} // namespace

int RunCommand(const Options& options, Output& out, D2xx& driver, const ImageStore& store,
               SupportLog& log)
{
    Session session(options, out, driver, store, log);
    return session.Run();
}

} // namespace updater::cli
