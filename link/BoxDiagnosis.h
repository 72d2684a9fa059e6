// What the program says about the interface box beyond its fixed messages, on standard error and
// in the details of "Hardware Not Present": which driver opened the box, or, when none opened,
// every FTDI device seen on the bus and why each box among them was not opened, in words the
// user can act on.
#pragma once

#include "link/TPRModule.h"

#include <string>

namespace updater
{

// The kind of box a USB product string names, or kNoAdapter.
std::uint8_t BoxKindOf(const std::optional<std::string>& product);

// Why a box that was seen on the bus is not open, and what to do about it.
std::string WhyNotOpened(const SeenDevice& seen);

// After an OpenLink: a line for each box the link found held by another program and passed
// over ("Talvora Device Programmer: busy, another program has it open; skipped."), each ending
// in a newline; empty when there was none.
std::string SkippedBoxLines(const TPRModule& link);

// After a successful OpenLink: "Talvora Serial Link opened with libftdi1."
std::string OpenedBoxLine(TPRModule& link);

// After an OpenLink that opened no box: the lines of the details, each ending in a newline.
std::string NoBoxDetails(TPRModule& link);

} // namespace updater
