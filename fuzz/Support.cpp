#include "Support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace updater::fuzz
{

void Violation(const char* format, ...)
{
    std::fprintf(stderr, "\n*** invariant broken: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    std::abort();
}

} // namespace updater::fuzz
