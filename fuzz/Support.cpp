#include "Support.h"

#include <algorithm>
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

std::optional<std::vector<std::uint8_t>> ReplyTaken(const sim::SimBox& box,
                                                    const std::vector<std::uint8_t>& request)
{
    std::optional<std::vector<std::uint8_t>> reply;
    std::size_t echo = 0;
    for (const auto& call : box.log)
    {
        if (call.name == "Write" && call.result == FT_OK)
        {
            if (reply) break;
            if (call.bytes.size() >= request.size() &&
                std::equal(request.begin(), request.end(), call.bytes.begin()))
            {
                reply.emplace();
                echo = box.kind == BoxKind::SerialLink ? call.bytes.size() : 0;
            }
        }
        else if (call.name == "Purge" && reply)
            break;
        else if (call.name == "Read" && reply)
            reply->insert(reply->end(), call.bytes.begin(), call.bytes.end());
    }
    if (reply) reply->erase(reply->begin(), reply->begin() + std::min(echo, reply->size()));
    return reply;
}

bool ReadReplyValid(const std::vector<std::uint8_t>& reply, int address, int n)
{
    if (reply.size() < static_cast<std::size_t>(3 + n) || reply[0] != 'R' || reply[1] != 'M')
        return false;
    std::uint8_t sum = 0x08 ^ (address & 0xFF) ^ ((address >> 8) & 0xFF);
    for (int i = 0; i < n; ++i) sum ^= reply[2 + i];
    return reply[2 + n] == sum;
}

} // namespace updater::fuzz
