// A trace: every driver call of a session with its arguments, the bytes written and read, its
// status and the time it returned, and between the calls what the user did and saw (the buttons
// pressed, the box closed, the messages shown). JSON lines: a first line that says what made
// the trace, then one object per record. docs/trace-format.md describes each field.
#pragma once

#include "link/BoxKind.h"
#include "link/BusSurvey.h"
#include "link/D2xx.h"

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace updater::trace
{

constexpr const char* kTraceName = "talvora-updater-trace";
// The programs that write traces, as their headers name them.
constexpr const char* kWindowProgram = "talvora-updater";
constexpr const char* kTerminalProgram = "talvora-updater-cli";
constexpr const char* kBenchProgram = "updater-workbench";
// The format's version: a reader refuses a trace of another one.
constexpr std::uint64_t kFormat = 1;

// The limits a reader holds a trace to, so that a trace from anywhere is read in bounded time
// and memory; far above what a session writes (a find and flash takes up to about 9,300
// records, its longest line a few hundred characters, its frames at most 256 bytes). The
// recorder ends a trace before it reaches kMaxRecords.
constexpr std::size_t kMaxLineLength = 64 * 1024;
constexpr std::size_t kMaxRecords = 500'000;
constexpr std::size_t kMaxCallBytes = 4096;
constexpr std::size_t kMaxSurveyDevices = 64;
constexpr std::size_t kMaxSurveyDrivers = 8;
// What the records read may take in memory, roughly (each record's size with its texts and
// bytes).
constexpr std::size_t kMaxTraceMemory = 256u * 1024 * 1024;

struct Header
{
    std::string program; // "talvora-updater", "talvora-updater-cli", "updater-workbench"
    std::string version; // the program's, "5.8"
    std::string driver;  // the driver library at the start ("libftdi1", "libftd2xx", ...)
    std::string driverVersion, driverLocation;
    std::string box; // the description of the box opened first; empty: none opened
    // The boxes the program was told to look at (updater-cli's --box and --serial).
    BoxKind choice = BoxKind::None;
    std::string choiceSerial;
};

struct Record
{
    enum class Kind
    {
        Call,    // a driver call, compared and answered in order
        Query,   // a driver's answer about itself (SerialNumber): answered, never compared
        Press,   // a button's action begins
        Close,   // the link closes the box
        Message, // a message box is shown
        End,     // a button's action has ended, with its result (in `text`)
    };
    Kind kind = Kind::Call;
    std::size_t line = 0;            // in the trace file, from 1 (the header is line 1)
    std::uint64_t n = 0;             // Call: its number in the session, from 1
    std::uint64_t t = 0;             // microseconds since the trace began, when it returned
    std::string call;                // Call, Query: the driver function ("OpenEx", "Read", ...)
    std::vector<std::uint32_t> args; // the numeric arguments after the handle, in order
    std::string text;                // OpenEx, OpenBySerial: the description; Query: the answer;
                                     // Message: its text; End: the action's result
    std::string serial;              // OpenBySerial: the serial number asked for
    std::vector<std::uint8_t> bytes; // Write: the bytes handed over; Read: the bytes delivered
    FtStatus status = FT_OK;
    std::uint32_t count = 0; // Write: the bytes the driver took
    bool result = false;     // NextDriver: there was another driver
    std::string driver;      // NextDriver: the driver now in use
    BusSurvey survey;        // Survey: what the driver saw on the bus
    int button = 0;          // Press: the Button index
    std::string title;       // Message: its title
};

struct Trace
{
    Header header;
    std::vector<Record> records;
};

// "Find Device", "Flash Device", "Abort Flash", "Ok!"; empty for another index.
std::string_view ButtonName(int button);

// One line of a trace, without its newline.
std::string HeaderLine(const Header& header);
std::string RecordLine(const Record& record);

// Reads a whole trace. On a fault, false and `error` names the line and the fault
// ("line 12: a Read whose bytes are more than it asked for"); nothing else is ever thrown.
bool ReadTrace(std::istream& in, Trace& trace, std::string& error);

// A text of a trace as a terminal may show it: control characters (an escape sequence in a
// trace from elsewhere, say) as \xNN, the rest as it is.
std::string Printable(std::string_view text);

// A record as a report shows it (its texts Printable): `Write 51 52 56 ...`, `Read of 17 bytes`,
// `press "Find Device"`, `message "Read Error: Error reading device!"`.
std::string Describe(const Record& record);

} // namespace updater::trace
