// The trace of a session and its replay: a flash recorded on the simulated box replays exactly,
// the replay says where a changed trace departs, a close in the middle of a flash is taken where
// it was made, texts survive the round trip, and a malformed trace is refused naming its line.
#include "fixture/SimulatedUpdater.h"
#include "fixture/TraceReplay.h"
#include "sim/ExpectedMemory.h"
#include "trace/TraceRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace updater::workbench
{
namespace
{

struct TempFolder
{
    // A new folder of its own (create_directory is false for one that exists already).
    TempFolder()
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt)
        {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("trace-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) path = candidate;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// Finds and flashes a device of this type on the simulated Device Programmer, with the trace
// written to `file` as `program` writes it. `onYield` may act between exchanges.
std::vector<Message> RecordFlash(const std::filesystem::path& file, std::uint8_t typeCode,
                                 const char* program,
                                 const std::function<void(HeadlessUpdater&)>& onYield = {})
{
    trace::TraceFile traceFile;
    std::string error;
    EXPECT_TRUE(traceFile.Open(file.string(), program, error)) << error;
    sim::SimBox box(BoxKind::DeviceProgrammer, sim::DeviceOfType(typeCode, 0x17));
    trace::TracingDriver tracing(box, traceFile);
    HeadlessUpdater u(tracing);
    u.link.SetNotes(traceFile);
    u.ui.notes = &traceFile;
    u.ui.record = false;
    if (onYield) u.ui.onYield = [&] { onYield(u); };
    if (u.form.StartUp()) u.FindAndFlash();
    u.form.ShutDown();
    return u.ui.messages;
}

trace::Trace Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    trace::Trace t;
    std::string error;
    EXPECT_TRUE(trace::ReadTrace(in, t, error)) << error;
    return t;
}

TEST(Trace, AFlashRecordedOnTheSimulatedBoxReplaysExactlyAndAChangedByteIsWhereItDeparts)
{
    TempFolder dir;
    const auto file = dir.path / "flash.jsonl";
    // The default family, with the most exchanges per image byte of the families on this box.
    RecordFlash(file, 1, trace::kTerminalProgram);
    EXPECT_LT(std::filesystem::file_size(file), 2u * 1024 * 1024);

    trace::Trace t = Read(file);
    EXPECT_EQ(t.header.program, "talvora-updater-cli");
    EXPECT_EQ(t.header.box, "Talvora Device Programmer");
    BuiltInImages store;
    const ReplayResult same = ReplayTrace(t, store);
    EXPECT_TRUE(same.Exact()) << same.departure->traceHas << " / " << same.departure->programDid;
    EXPECT_EQ(same.status, "Flash Complete!");
    EXPECT_TRUE(same.messages.empty());

    // The 600th call's frame changed by one bit: the program sends its own, and departs there.
    trace::Record* write = nullptr;
    for (auto& r : t.records)
        if (r.kind == trace::Record::Kind::Call && r.n >= 600 && r.call == "Write" &&
            r.bytes.size() > 4)
        {
            write = &r;
            break;
        }
    ASSERT_NE(write, nullptr);
    const std::uint8_t programs = write->bytes[4];
    write->bytes[4] ^= 0x01;
    const ReplayResult changed = ReplayTrace(t, store);
    ASSERT_FALSE(changed.Exact());
    EXPECT_EQ(changed.departure->call, write->n);
    EXPECT_EQ(changed.departure->line, write->line);
    char expected[8];
    std::snprintf(expected, sizeof expected, " %02x", programs ^ 0x01);
    EXPECT_NE(changed.departure->traceHas.find(expected), std::string::npos);
    std::snprintf(expected, sizeof expected, " %02x", programs);
    EXPECT_EQ(changed.departure->programDid.rfind("Write 57 4d", 0), 0u);
    EXPECT_NE(changed.departure->programDid.find(expected), std::string::npos);
    // From there the box fails every call: the flash ends with a message, never complete.
    EXPECT_FALSE(changed.messages.empty());
    EXPECT_NE(changed.status, "Flash Complete!");
    write->bytes[4] = programs;

    // The same calls and messages with another end: the trace says the flash failed, the
    // program completes it. That is where it departs, whatever the bytes.
    auto end =
        std::find_if(t.records.rbegin(), t.records.rend(),
                     [](const trace::Record& r) { return r.kind == trace::Record::Kind::End; });
    ASSERT_NE(end, t.records.rend());
    ASSERT_EQ(end->text, "Flash Complete!");
    end->text = "failed";
    const ReplayResult otherEnd = ReplayTrace(t, store);
    ASSERT_FALSE(otherEnd.Exact());
    EXPECT_EQ(otherEnd.departure->line, end->line);
    EXPECT_EQ(otherEnd.departure->traceHas, "the action ends: failed");
    EXPECT_EQ(otherEnd.departure->programDid, "the action ends: Flash Complete!");
    end->text = "Flash Complete!";

    // A button the window does not offer there is not pressed: before any device was found,
    // "Flash Device" is not on the window.
    auto press =
        std::find_if(t.records.begin(), t.records.end(),
                     [](const trace::Record& r) { return r.kind == trace::Record::Kind::Press; });
    ASSERT_NE(press, t.records.end());
    press->button = kFlashDevice;
    const ReplayResult hidden = ReplayTrace(t, store);
    ASSERT_FALSE(hidden.Exact());
    EXPECT_EQ(hidden.departure->programDid,
              "nothing: the window does not offer \"Flash Device\" there");
}

TEST(Trace, ACloseDuringAFlashIsTakenAtTheSameExchangeAndItsMessagesCompared)
{
    TempFolder dir;
    const auto file = dir.path / "closed.jsonl";
    // The terminal's Ctrl-C: the link closes between two exchanges, the flash ends with the
    // message of the next exchange.
    int yields = 0;
    const auto recorded = RecordFlash(file, 12, trace::kTerminalProgram,
                                      [&](HeadlessUpdater& u)
                                      {
                                          if (u.form.Flashing() && ++yields == 300)
                                              u.link.CloseLink();
                                      });
    ASSERT_FALSE(recorded.empty());
    const trace::Trace t = Read(file);
    BuiltInImages store;
    const ReplayResult replay = ReplayTrace(t, store);
    EXPECT_TRUE(replay.Exact()) << replay.departure->traceHas << " / "
                                << replay.departure->programDid;
    EXPECT_EQ(replay.messages, recorded);
}

TEST(Trace, TextsAndTheBusSurveyComeBackAsTheyWereWritten)
{
    trace::Trace t;
    t.header.program = "talvora-updater";
    t.header.box = "Talvora Serial Link";
    t.header.choice = BoxKind::TelemetryStation;
    t.header.choiceSerial = "TV\"1\\2";
    trace::Record message;
    message.kind = trace::Record::Kind::Message;
    message.title = "Read Error";
    message.text = "quote \" backslash \\ tab\t newline\n bell\x07 \xC2\xAE end";
    trace::Record survey;
    survey.n = 1;
    survey.call = "Survey";
    survey.survey.looked = true;
    SeenDevice seen;
    seen.productId = 0x6001;
    seen.product = std::nullopt;
    seen.access = DeviceAccess::KernelDriver;
    seen.kernelDriver = "ftdi_sio";
    seen.serialPort = "/dev/ttyUSB0";
    survey.survey.devices = {seen};
    survey.survey.driversTried = {"libftd2xx", "libftdi1"};

    std::stringstream text;
    text << trace::HeaderLine(t.header) << "\n"
         << trace::RecordLine(survey) << "\n"
         << trace::RecordLine(message) << "\n";
    trace::Trace back;
    std::string error;
    ASSERT_TRUE(trace::ReadTrace(text, back, error)) << error;
    EXPECT_EQ(back.header.choice, BoxKind::TelemetryStation);
    EXPECT_EQ(back.header.choiceSerial, "TV\"1\\2");
    ASSERT_EQ(back.records.size(), 2u);
    const BusSurvey& s = back.records[0].survey;
    ASSERT_EQ(s.devices.size(), 1u);
    EXPECT_EQ(s.devices[0].productId, 0x6001);
    EXPECT_FALSE(s.devices[0].product.has_value());
    EXPECT_EQ(s.devices[0].access, DeviceAccess::KernelDriver);
    EXPECT_EQ(s.devices[0].serialPort, "/dev/ttyUSB0");
    EXPECT_EQ(s.driversTried, (std::vector<std::string>{"libftd2xx", "libftdi1"}));
    EXPECT_EQ(back.records[1].text, message.text);
    EXPECT_EQ(back.records[1].line, 3u);
    // Shown in a report, a text from a trace cannot move the terminal's cursor or change its
    // colours: an escape sequence comes out as letters.
    trace::Record hostile = message;
    hostile.title = "\x1b[2J\x1b]0;owned\x07";
    EXPECT_EQ(trace::Describe(hostile).find('\x1b'), std::string::npos);
    EXPECT_EQ(trace::Describe(hostile).rfind("message \"\\x1b[2J\\x1b]0;owned\\x07: quote", 0), 0u)
        << trace::Describe(hostile);
}

TEST(Trace, ATraceIsANewFileOfItsOwnAndNeverEmptiesOneThatExists)
{
    TempFolder dir;
    const auto file = dir.path / "t.jsonl";
    {
        std::ofstream(file) << "the user's notes\n";
    }
    trace::TraceFile trace;
    std::string error;
    EXPECT_FALSE(trace.Open(file.string(), trace::kTerminalProgram, error));
    EXPECT_NE(error.find("exists already"), std::string::npos) << error;
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "the user's notes");

    const auto fresh = dir.path / "fresh.jsonl";
    ASSERT_TRUE(trace.Open(fresh.string(), trace::kTerminalProgram, error)) << error;
#if !defined(_WIN32)
    EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

TEST(Trace, AMalformedTraceIsRefusedNamingItsLineAndFault)
{
    const std::string header = R"({"trace":"talvora-updater-trace","format":1,"program":"x"})";
    const auto withHeader = [&](const std::string& rest) { return header + "\n" + rest; };
    const struct
    {
        std::string text, error;
    } cases[] = {
        {"", "the trace is empty"},
        {R"({"trace":"something else","format":1,"program":"x"})", "line 1: this is no trace"},
        {R"({"trace":"talvora-updater-trace","format":2,"program":"x"})",
         "line 1: a trace of format 2; this program reads format 1"},
        {withHeader(R"({"n":2,"call":"Close","status":0})"),
         "line 2: call number 2 where 1 comes next"},
        {withHeader(R"({"n":1,"call":"Read","args":[2],"bytes":"414243","status":0})"),
         "line 2: a Read whose bytes are more than it asked for"},
        {withHeader(R"({"n":1,"call":"Write","bytes":"41424","count":2,"status":0})"),
         "line 2: \"bytes\" has an odd length"},
        {withHeader(R"({"n":1,"call":"Write","bytes":"4142","count":3,"status":0})"),
         "line 2: a Write that took more bytes than it was handed"},
        {withHeader(R"({"n":1,"call":"Read","args":[99999],"bytes":"","status":0})"),
         "line 2: a Read of more than 4096 bytes"},
        {withHeader(R"({"n":1,"call":"EraseEverything","status":0})"),
         "line 2: \"call\" names no driver call"},
        {withHeader(R"({"n":1,"call":"SetBaudRate","args":[1,2],"status":0})"),
         "line 2: SetBaudRate takes 1 arguments, not 2"},
        {withHeader(R"({"n":1,"call":"Purge","args":[4294967296],"status":0})"),
         "line 2: an argument is not a whole number below 2^32"},
        {withHeader(R"({"n":1,"t":0,"call":"Re)"), "line 2: a string without its closing quote"},
        {withHeader(R"({"n":1,"t":99999999999999999999,"call":"Close"})"),
         "line 2: a number too large"},
        {withHeader(R"({"n":1,"t":-1,"call":"Close"})"), "line 2: a negative number"},
        {withHeader(R"({"event":"press","button":"Format Device"})"),
         "line 2: \"button\" names no button of the window"},
        {withHeader(R"({"event":"message","title":"A","text":"B","title":"C"})"),
         "line 2: a field named twice"},
        {withHeader(std::string(20, '[') + std::string(20, ']')), "line 2: values nested too deep"},
        {withHeader("{\"event\":\"message\",\"title\":\"a\x01\",\"text\":\"\"}"),
         "line 2: a control character in a string"},
        {withHeader(std::string("\n") + R"({"event":"close"})"), "line 2: an empty line"},
        {withHeader("[1,2]"), "line 2: the line is not a JSON object"},
        {withHeader(R"({"event":"close"} x)"), "line 2: text after the end of the value"},
        {withHeader(std::string(70000, ' ')), "line 2: longer than 65536 characters"},
        {withHeader(
             []
             {
                 std::string line = R"({"n":1,"call":"Survey","survey":{"looked":true,)"
                                    R"("devices":[{})";
                 for (int i = 0; i < 64; ++i) line += ",{}";
                 return line + "]}}";
             }()),
         "line 2: \"survey\" lists more than 64 devices"},
        {withHeader(R"({"event":"end"})"), "line 2: no \"result\""},
    };
    for (const auto& c : cases)
    {
        std::istringstream in(c.text);
        trace::Trace t;
        std::string error;
        EXPECT_FALSE(trace::ReadTrace(in, t, error)) << c.text.substr(0, 120);
        EXPECT_EQ(error.rfind(c.error, 0), 0u)
            << "got \"" << error << "\" for " << c.text.substr(0, 120);
    }
}

} // namespace
} // namespace updater::workbench
