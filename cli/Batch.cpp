// updater-cli flash --repeat: one device after another on the same box, and the summary of
// the batch.
#include "cli/CommandSession.h"
#include "devices/DeviceCoding.h"

#include <map>
#include <thread>

namespace updater::cli
{

// Sleeps one poll interval; false when a signal asks the batch to end.
bool Session::WaitPoll()
{
    // --poll gives the interval, 1 second by default. Sleeping in 20 ms steps lets a signal end
    // the wait within about 20 ms; --poll 0.5, for example, takes about 25 steps.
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
    // In the Waiting scope a signal is counted instead of ending the program, so the loop below
    // can stop and still print the summary; older counts are cleared first.
    SetSignalScope(SignalScope::Waiting);
    ResetInterrupts();
    std::vector<DeviceRow> rows;
    bool first = true, interrupted = false;
    int boxLost = 0;
    while (!StopRequested())
    {
        Found found = Found::NoDevice;
        // With a person at the terminal, each next device waits for Enter. Without one, the device
        // is found by polling.
        if (stdinTerminal_)
        {
            if (!first)
            {
                out_.ClearProgress();
                std::fprintf(stderr, "Connect the next device, put it in programming mode and "
                                     "press Enter (q to stop) ");
                std::fflush(stderr);
                char answer[64] = {};
                // fgets returns null at end of input and also when Ctrl-C breaks the read, since
                // the handler is installed without SA_RESTART; both end the batch like q does.
                if (std::fgets(answer, sizeof answer, stdin) == nullptr || answer[0] == 'q' ||
                    answer[0] == 'Q')
                    break;
            }
            first = false;
            found = LookForDevice(false);
            // Going back to the top checks StopRequested first, so a signal still ends the batch.
            if (found == Found::NoDevice) continue; // its message is shown; ask again
        }
        else
        {
            // The device just done must go before the next one counts: otherwise a device
            // left connected (a refused one, say) would be taken again and again.
            bool stop = false;
            // As long as LookForDevice still reports a device or a refusal, the earlier device is
            // taken to be connected; this waits until it reports nothing or the box is gone.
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
                // The loop leaves on a found device, a refusal or box loss, or on a signal from
                // WaitPoll.
                if (found != Found::NoDevice || !WaitPoll()) break;
            }
            // Only WaitPoll's false can leave found at NoDevice, because box loss also breaks the
            // loop.
            if (found == Found::NoDevice) break; // stopped while waiting
            ui_.PrintMessages();
        }
        // Losing the box ends the batch, but the devices done so far are still summarised.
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
        // The After column is filled only for a completed flash; the summary shows "-" for the
        // others.
        rows.push_back({f_.TypeCode, DeviceName(), FormatVersion(f_.InstalledVersion),
                        outcome.exit == kExitOk ? FormatVersion(f_.ImageVersion) : "", outcome});
        // A flash stopped by Ctrl-C ends the whole batch and marks the summary as interrupted.
        if (outcome.exit == kExitInterrupted)
        {
            interrupted = true;
            break;
        }
    }
    // From here on, a signal ends the program at once again.
    SetSignalScope(SignalScope::EndAtOnce);
    const int code = Summary(rows, interrupted);
    // A device's failure code wins over box loss: if every device completed and the box was then
    // lost, the batch exits with kExitNoBox.
    return code != kExitOk ? code : boxLost;
}

int Session::Summary(const std::vector<DeviceRow>& rows, bool interrupted)
{
    // The status is the exit of the first row that failed. With rows exiting 0, 5 and 7, for
    // example, code is 5, complete is 1 and failed is 2; an interruption overrides the status with
    // kExitInterrupted.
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
        // The numbering starts at 1. Rows with no name are shown as "(unknown)", both here and in
        // the per-name counts below.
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
    // std::map keeps the names sorted; each pair counts the devices with that name and how many of
    // them completed.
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

} // namespace updater::cli
