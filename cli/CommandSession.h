// The session of one updater-cli command: the link opened as the window opens it, the
// window's own actions driven through the terminal's controls, the record file, and what a
// batch and an interruption need. Its functions live in files of their own: Session.cpp (the
// find and flash of one device), ListCommand.cpp, Batch.cpp (the batch loop and its summary) and
// FlashInterruption.cpp (Ctrl-C while a flash runs).
#pragma once

#include "actions/UpdaterActions.h"
#include "cli/ExitCodes.h"
#include "cli/Interrupt.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "cli/Record.h"
#include "cli/TerminalControls.h"

#include <chrono>
#include <string>
#include <vector>

namespace updater::cli
{

using Clock = std::chrono::steady_clock;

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
    void SetNotes(SessionNotes& notes) { link_.SetNotes(notes); }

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

} // namespace updater::cli
