/*
 * Runs one command of the terminal program. Run checks the options, opens the optional record
 * file, installs the interrupt handlers and opens a box, then runs Find, a single flash or a
 * batch, and shuts the form down. Each step presses one of the window's buttons through form_, and
 * its result is read back from ui_ (status text and kept messages) and from f_ (type code,
 * versions, abort flag). An Outcome holds an exit code, a result word and a message; Finish turns
 * it into output, an event and a record line. The signal scope is switched around the confirmation
 * and the flash.
 */
#include "cli/Session.h"

#include "advice/BoxAdvice.h"
#include "cli/CommandSession.h"
#include "devices/DeviceCoding.h"
#include "devices/DeviceTypeTable.h"
#include "protocol/Messages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#if !defined(_WIN32)
#include <poll.h>
#include <unistd.h>
#endif

namespace updater::cli
{

namespace
{
// Each byte goes to tolower as unsigned char, so bytes above 127 are never passed as negative
// values; Expected compares device names with it.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

int Session::Run()
{
    // List needs neither the record nor a box, so it returns before either is opened.
    if (o_.command == Command::List) return List();
    // Without --yes the flash asks on standard input, so an input that is not a terminal is
    // refused before anything is opened.
    if (o_.command == Command::Flash && !o_.yes && !stdinTerminal_)
    {
        out_.Error(std::string(UPDATER_CLI_NAME) +
                   ": not flashing: standard input is not a terminal, so nobody can "
                   "confirm. Add --yes to flash without being asked.");
        return kExitUsage;
    }
    // The message requires --poll here so that each next device can still be looked for when no
    // terminal is present.
    if (o_.repeat && !stdinTerminal_ && !o_.pollSeconds)
    {
        out_.Error(std::string(UPDATER_CLI_NAME) +
                   ": --repeat without a terminal needs --poll SECONDS to look for "
                   "each next device.");
        return kExitUsage;
    }
    // The record is opened before the box, so a bad path fails before any device is touched.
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
    // Find takes precedence over --repeat; any other command flashes, either once or as a batch.
    const int code = o_.command == Command::Find ? FindOnce() : o_.repeat ? Batch() : FlashOnce();
    SetSignalScope(SignalScope::EndAtOnce);
    form_.ShutDown();
    return code;
}

bool Session::Open()
{
    // Not silent, so whatever StartUp shows is printed as it comes.
    ui_.BeginAction(false);
    const bool opened = form_.StartUp();
    // Every attempt whose status is FT_DEVICE_NOT_OPENED becomes a skipped event with the reason
    // busy.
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
    // The serial may be empty; the lines below then leave it out.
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
    // The kind is read from the form after the press has run the whole find.
    form_.Press(kFindDevice);
    return form_.Found().kind;
}

int Session::ExitOf(Found found)
{
    // Unreadable counts as no device; the return after the switch covers any value the cases do
    // not list.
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
    // An unknown type code gives an empty name, so a wrong device's description shows just its
    // type code.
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
    // Only Find passes true, so in quiet mode the status text is its result line; a flash reports
    // through Finish instead.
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
    // Without --expect any device is accepted.
    if (o_.expect.empty()) return true;
    // A number is a type code (decimal, or hex with 0x); anything else a device name.
    try
    {
        std::size_t used = 0;
        // Base 0 reads decimal, 0x hex and a leading 0 as octal, so "0x1F" matches type code 31;
        // "used" must reach the end, so "12abc" falls through to the name match, as does any text
        // stoul throws on.
        const unsigned long code = std::stoul(o_.expect, &used, 0);
        if (used == o_.expect.size()) return code == f_.TypeCode;
    }
    catch (const std::exception&)
    {
    }
    // A device with no name in the table never matches here, since --expect is not empty at this
    // point.
    return Lower(o_.expect) == Lower(DeviceName());
}

Session::Answer Session::Confirm()
{
    if (o_.yes) return Answer::Yes;
    // A signal while asked is counted, not the end of the program at once: the wait for the
    // answer ends, and the session ends the way every other ending does (the box closed). The
    // scope is set before the question shows, so that no press after it can end the program.
    const int interruptsBefore = InterruptCount();
    // The counts are taken first, so only signals that arrive during the question count as
    // interrupting it.
    const bool terminateBefore = TerminateRequested();
    const auto interrupted = [&]
    { return InterruptCount() > interruptsBefore || (TerminateRequested() && !terminateBefore); };
    SetSignalScope(SignalScope::Waiting);
    // The progress line is cleared so the question starts on a clean line.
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
        // Steps of 100 ms: a timeout and a poll broken by a signal both go back to check the
        // count.
        const int ready = ::poll(&input, 1, 100);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        // Input is ready: one line of at most 63 characters is read; end of input leaves read
        // false.
        read = std::fgets(answer, sizeof answer, stdin) != nullptr;
        break;
    }
#endif
    // In a batch the scope stays Waiting between devices; a single flash returns to ending at
    // once.
    SetSignalScope(o_.repeat ? SignalScope::Waiting : SignalScope::EndAtOnce);
    if (interrupted())
    {
        std::clearerr(stdin); // an interrupted read leaves its error mark
        // The newline ends the unanswered prompt line on the terminal.
        std::fputc('\n', stderr);
        return Answer::Interrupted;
    }
    // End of input declines; only an answer whose first character is y or Y is yes, so "yes"
    // flashes and an empty line does not.
    if (!read) return Answer::No;
    return answer[0] == 'y' || answer[0] == 'Y' ? Answer::Yes : Answer::No;
}

void Session::Finish(const Outcome& outcome, Clock::time_point started)
{
    // Success prints the message as the result and interruption or declining as a note; other
    // exits add only the event and the record line here.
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
    // The installed version is recorded only for a complete flash; every other result leaves it
    // empty.
    line.installed = outcome.exit == kExitOk ? FormatVersion(f_.ImageVersion) : "";
    line.result = outcome.result;
    line.message = outcome.message;
    // The time counts from the start passed in, which FlashOnce takes before looking for the
    // device.
    line.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // A failed record write is reported but leaves the exit code as it is.
    if (!record_.Append(line))
        out_.Error(std::string(UPDATER_CLI_NAME) + ": the record file could not be written.");
}

Outcome Session::RefusalOutcome(Found found)
{
    // The last kept message is taken as the reason; with none, the message is empty.
    const std::string message = ui_.Messages().empty() ? "" : ui_.Messages().back().text;
    // Only Refused gives "refused"; any other kind, such as Unreadable, gives "failed".
    return {ExitOf(found), found == Found::Refused ? "refused" : "failed", message};
}

Outcome Session::FlashFound()
{
    // The type is checked before the question, so a wrong device is never offered for confirmation
    // and Abort Flash leaves it unwritten.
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

    // State left from an earlier device is cleared, so only what happens during this flash can
    // mark it interrupted.
    interrupted_ = false;
    asking_ = false;
    interruptsSeen_ = 0;
    ResetInterrupts();
    // The scope to return to is taken first: the same one Confirm leaves, Waiting in a batch and
    // EndAtOnce otherwise.
    const SignalScope after = o_.repeat ? SignalScope::Waiting : SignalScope::EndAtOnce;
    SetSignalScope(SignalScope::Flashing);
    ui_.BeginAction(false);
    form_.Press(kFlashDevice);
    SetSignalScope(after);
    // Interrupts counted during the flash are cleared after it, so none carries into the next
    // device's question.
    ResetInterrupts();
    ui_.SetProgressVisible(false);

    // Success needs both no abort flag and exactly the completion status text.
    const bool complete = f_.AbortFlag == Abort::None && ui_.StatusText() == msg::kFlashComplete;
    if (complete)
    {
        form_.Press(kOkButton);
        return {kExitOk, "complete", msg::kFlashComplete};
    }
    const std::string message = ui_.Messages().empty() ? "" : ui_.Messages().back().text;
    // An interruption takes precedence over the kept message, since the device is left partly
    // written and the user must be told to flash it again.
    if (interrupted_)
        return {kExitInterrupted, "interrupted",
                "Interrupted: the flash was stopped and the device is left partly written. "
                "Flash it again before use."};
    return {kExitFlashFailed, "failed", message};
}

int Session::FindOnce()
{
    const Found found = LookForDevice(false);
    // Find writes no record line; every failed find ends in an event and its exit code.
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
    // With no device or a lost box there is nothing to record, so Finish is skipped; a refused or
    // unreadable device goes through Finish and gets a record line.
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
    // With false, quiet mode prints no status here; the result line comes from Finish.
    Describe(false);
    const Outcome outcome = FlashFound();
    Finish(outcome, started);
    return outcome.exit;
}

int RunCommand(const Options& options, Output& out, D2xx& driver, const ImageStore& store,
               SupportLog& log, SessionNotes& notes)
{
    // Session stays inside this file; the notes are attached before Run uses them.
    Session session(options, out, driver, store, log);
    session.SetNotes(notes);
    return session.Run();
}

} // namespace updater::cli
