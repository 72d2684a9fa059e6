// Writing a trace while the program runs: TraceFile keeps the file and notes the user's steps;
// TracingDriver stands between the link and the real driver and writes down every call.
// A trace that cannot be written never stops a flash: the first failure is said once on
// standard error and the trace stops there.
#pragma once

#include "link/D2xx.h"
#include "link/SessionNotes.h"
#include "trace/TraceFormat.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace updater::trace
{

class TraceFile : public SessionNotes
{
public:
    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile() override;

    // Creates the file, new and readable by this user only, for a session of `program`
    // (kWindowProgram, ...). False, with the reason, when it cannot (an existing file is left
    // as it is).
    bool Open(const std::string& path, const std::string& program, std::string& error);
    bool IsOpen() const { return out_ != nullptr; }

    // What the header says. It is written once the first box opens (so that it can name the
    // box), or when the trace ends without one; the records before it wait in memory.
    Header header;

    void Pressed(int button) override;
    void Closed() override;
    void Shown(const std::string& title, const std::string& text) override;
    void Ended(const std::string& result) override;

    // Numbers (calls only), times and writes one record.
    void Add(Record record);
    // Writes the header and whatever waits, and closes the file.
    void Finish();
    // Writes the header now (once), and the records that waited for it.
    void WriteHeader();

private:
    void Put(const std::string& line);

    std::FILE* out_ = nullptr;
    std::string path_;
    bool headerWritten_ = false;
    bool failed_ = false;
    bool full_ = false;
    std::size_t records_ = 0;
    std::vector<std::string> waiting_;
    std::uint64_t calls_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// A driver that passes every call to `inner` and writes it to the trace.
class TracingDriver : public D2xx
{
public:
    TracingDriver(D2xx& inner, TraceFile& file);

    FtStatus OpenEx(const void* arg, std::uint32_t flags, FtHandle* handle) override;
    FtStatus SetBitMode(FtHandle h, std::uint8_t mask, std::uint8_t mode) override;
    FtStatus SetBaudRate(FtHandle h, std::uint32_t baud) override;
    FtStatus SetFlowControl(FtHandle h, std::uint16_t flow, std::uint8_t xon,
                            std::uint8_t xoff) override;
    FtStatus SetLatencyTimer(FtHandle h, std::uint8_t ms) override;
    FtStatus SetUSBParameters(FtHandle h, std::uint32_t inSize, std::uint32_t outSize) override;
    FtStatus SetDataCharacteristics(FtHandle h, std::uint8_t bits, std::uint8_t stop,
                                    std::uint8_t parity) override;
    FtStatus SetChars(FtHandle h, std::uint8_t event, std::uint8_t eventOn, std::uint8_t error,
                      std::uint8_t errorOn) override;
    FtStatus SetTimeouts(FtHandle h, std::uint32_t readMs, std::uint32_t writeMs) override;
    FtStatus Write(FtHandle h, const void* buf, std::uint32_t n, std::uint32_t* written) override;
    FtStatus Read(FtHandle h, void* buf, std::uint32_t n, std::uint32_t* got) override;
    FtStatus Purge(FtHandle h, std::uint32_t mask) override;
    FtStatus Close(FtHandle h) override;

    std::string Name() const override { return inner_.Name(); }
    std::string Location() const override { return inner_.Location(); }
    std::string Version() const override { return inner_.Version(); }
    bool NextDriver() override;
    BusSurvey Survey() override;
    FtStatus OpenBySerial(const char* description, const char* serial, FtHandle* handle) override;
    std::string SerialNumber(FtHandle h) override;

private:
    FtStatus Plain(const char* call, std::vector<std::uint32_t> args, FtStatus status);
    void Opened(FtStatus status, const char* description);

    D2xx& inner_;
    TraceFile& file_;
};

} // namespace updater::trace
