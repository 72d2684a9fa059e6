// Reading and replaying a trace from anywhere: traces come from users, so any bytes at all.
//
// Invariants:
// - the reader ends with a trace or with an error that names a line, and never throws;
// - a trace it reads is written back line by line (HeaderLine, RecordLine) and read again to
//   the very same lines: nothing is lost or changed on the way;
// - a trace it reads replays to an end: the program makes its calls, shows its messages and
//   stops, and a replay that departs says where.
#include "Support.h"

#include "fixture/TraceReplay.h"
#include "images/BuiltInImages.h"
#include "trace/TraceFormat.h"

#include <sstream>

namespace
{

using namespace updater;

std::string Written(const trace::Trace& t)
{
    std::string text = trace::HeaderLine(t.header) + "\n";
    for (const trace::Record& r : t.records) text += trace::RecordLine(r) + "\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    trace::Trace t;
    std::string error;
    if (!trace::ReadTrace(in, t, error))
    {
        FUZZ_CHECK(error.rfind("line ", 0) == 0 || error == "the trace is empty",
                   "a refusal that names no line: %s", error.c_str());
        return 0;
    }

    const std::string once = Written(t);
    std::istringstream again(once);
    trace::Trace back;
    FUZZ_CHECK(trace::ReadTrace(again, back, error), "a trace written back is refused: %s",
               error.c_str());
    FUZZ_CHECK(Written(back) == once, "a trace read back differs from the one written");

    static const BuiltInImages store;
    const workbench::ReplayResult result = workbench::ReplayTrace(t, store);
    if (result.departure)
        FUZZ_CHECK(!result.departure->programDid.empty() && !result.departure->traceHas.empty(),
                   "a departure that does not say where");
    return 0;
}
