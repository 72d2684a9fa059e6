// A driver that answers each call as a trace says, and holds the program to the trace: every
// call must be the trace's next one with the same arguments and, for a write, the same bytes.
// The first call that is not departs from the trace; from then on every call fails with
// FT_IO_ERROR, so the program ends the way it ends when a box stops answering.
#pragma once

#include "link/D2xx.h"
#include "trace/TraceFormat.h"

#include <optional>
#include <string>

namespace updater::trace
{

// Where a replay first left its trace.
struct Departure
{
    std::size_t line = 0;   // the trace's line it expected (0: the trace had ended)
    std::uint64_t call = 0; // the number of the program's call there (0: no call, a step)
    std::string traceHas;   // what the trace has there
    std::string programDid; // what the program did instead
};

class ReplayingDriver : public D2xx
{
public:
    explicit ReplayingDriver(const Trace& trace);

    // The trace's next record to compare (queries are answered apart), or null at its end.
    const Record* Next() const;
    // Takes the next record: the program did what it says.
    void Take();
    // The program did `what` where the trace has Next(): the replay departs (the first time).
    void Depart(const std::string& what, std::uint64_t call = 0);
    const std::optional<Departure>& Departed() const { return departure_; }
    // The calls the program has made so far.
    std::uint64_t Calls() const { return calls_; }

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

    std::string Name() const override { return driver_; }
    std::string Version() const override { return version_; }
    std::string Location() const override { return location_; }
    bool NextDriver() override;
    BusSurvey Survey() override;
    FtStatus OpenBySerial(const char* description, const char* serial, FtHandle* handle) override;
    std::string SerialNumber(FtHandle h) override;

private:
    // The trace's record for the program's call `did`, or null when the replay departs here
    // (or had departed before).
    const Record* Match(const Record& did);
    FtStatus Plain(const char* call, std::vector<std::uint32_t> args);
    FtStatus Opened(const Record* answer, FtHandle* handle);

    const Trace& trace_;
    std::size_t next_ = 0;
    std::uint64_t calls_ = 0;
    std::optional<Departure> departure_;
    std::string driver_, version_, location_;
    int handleTag_ = 0;
};

} // namespace updater::trace
