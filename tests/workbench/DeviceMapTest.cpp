// The bench's device map: how bytes the updater stored, read back or got wrong become cells,
// and how the bench learns that a byte was read back after its last write.
#include "workbench/DeviceMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace updater::workbench
{
namespace
{

using Bytes = std::vector<std::uint8_t>;
using enum CellState;

struct MapCase
{
    const char* what;
    Bytes memory, written, readBack, image;
    std::size_t cellBytes;
    std::vector<CellState> expected;
};

TEST(DeviceMap, CellsShowTheMostTellingStateOfTheirBytes)
{
    const Bytes mem{1, 2, 3, 4};
    const MapCase cases[] = {
        {"nothing stored: untouched, even where read",
         mem,
         {0, 0, 0, 0},
         {1, 1, 0, 0},
         mem,
         2,
         {Untouched, Untouched}},
        {"stored, not read back yet",
         mem,
         {1, 1, 0, 0},
         {0, 0, 0, 0},
         mem,
         2,
         {Written, Untouched}},
        {"stored and read back", mem, {1, 1, 1, 1}, {1, 1, 1, 1}, mem, 2, {Verified, Verified}},
        {"a cell half verified, half just written, shows written",
         mem,
         {1, 1, 0, 0},
         {1, 0, 0, 0},
         mem,
         4,
         {Written}},
        {"a cell half verified, half untouched, shows verified",
         mem,
         {1, 0, 0, 0},
         {1, 0, 0, 0},
         mem,
         4,
         {Verified}},
        {"one stored byte unlike the image makes the cell differ, read back or not",
         mem,
         {1, 1, 1, 0},
         {1, 1, 0, 0},
         {1, 9, 9, 4},
         2,
         {Differs, Differs}},
        {"an untouched byte unlike the image does not differ",
         mem,
         {1, 0, 0, 0},
         {1, 0, 0, 0},
         {1, 9, 9, 9},
         2,
         {Verified, Untouched}},
        {"an image of another length (a loader) is not compared",
         mem,
         {1, 1, 0, 0},
         {1, 1, 0, 0},
         {7, 7},
         2,
         {Verified, Untouched}},
        {"no image at all", mem, {1, 1, 0, 0}, {0, 0, 0, 0}, {}, 2, {Written, Untouched}},
        {"the last cell may be shorter",
         {1, 2, 3, 4, 5},
         {0, 0, 0, 0, 1},
         {0, 0, 0, 0, 0},
         {},
         2,
         {Untouched, Untouched, Written}},
        {"flags shorter than memory count as not set", mem, {1}, {}, {}, 2, {Written, Untouched}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyCells({c.memory, c.written, c.readBack}, c.image, c.cellBytes),
                  c.expected)
            << c.what;
    EXPECT_TRUE(ClassifyCells({mem, mem, mem}, mem, 0).empty());
}

// Requests as the updater sends them to a word-addressed loader.
Bytes WriteFrame(int address, std::uint8_t fill)
{
    Bytes frame{'W', 'M', static_cast<std::uint8_t>(address & 0xFF),
                static_cast<std::uint8_t>(address >> 8)};
    std::uint8_t sum = 0x08 ^ frame[2] ^ frame[3];
    for (int i = 0; i < 8; ++i)
    {
        frame.push_back(fill);
        sum ^= fill;
    }
    frame.push_back(sum);
    return frame;
}

Bytes ReadFrame(int address)
{
    return {'R', 'M', static_cast<std::uint8_t>(address & 0xFF),
            static_cast<std::uint8_t>(address >> 8)};
}

TEST(DeviceMap, AWriteMakesItsBytesUnverifiedUntilTheyAreReadAgain)
{
    sim::SimDevice device; // word-addressed: word 100 is bytes 200 to 207
    sim::FaultPlan plan;
    plan.at.push_back({5, sim::FaultKind::RefusedWrite});
    device.SetFaults(std::move(plan));

    std::vector<sim::Exchange> out;
    auto send = [&](const Bytes& frame) { device.Receive(frame.data(), frame.size(), out); };
    auto cellOfWord100 = [&]
    { return ClassifyCells(MemoryOf(device), {}, 8)[25]; }; // bytes 200..207

    send(WriteFrame(100, 0xAA));
    EXPECT_EQ(cellOfWord100(), Written);
    send(ReadFrame(100));
    EXPECT_EQ(cellOfWord100(), Verified);
    send(WriteFrame(100, 0xBB));
    EXPECT_EQ(cellOfWord100(), Written) << "stored again: the earlier read no longer counts";
    send(ReadFrame(100));
    send(WriteFrame(100, 0xCC)); // exchange 5: refused, nothing stored
    EXPECT_EQ(cellOfWord100(), Verified) << "a refused write changes nothing";
    EXPECT_EQ(device.memory[200], 0xBB);
}

} // namespace
} // namespace updater::workbench
