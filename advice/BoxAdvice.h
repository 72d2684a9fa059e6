// What the program says about the interface box beyond its fixed messages, on standard error and
// in the details of "Hardware Not Present": which driver opened the box, or, when none opened,
// every FTDI device seen on the bus and why each box among them was not opened, in words the
// user can act on. The window and updater-cli both say it, the window in the user's language;
// the facts come from the link (BoxLink's open attempts, the driver's BusSurvey).
#pragma once

#include "link/BoxLink.h"
#include "texts/ComposedText.h"

#include <string>

namespace updater
{

// Said when the driver looked at the USB bus and found no FTDI device at all.
constexpr const char* kNoFtdiDeviceAdvice = UPDATER_TEXT(
    "Advice",
    "No FTDI device is connected: plug the interface box into a USB port of this computer (if it "
    "is plugged in, try another cable or port).");

// Why a box that was seen on the bus is not open, and what to do about it.
ComposedText WhyNotOpened(const SeenDevice& seen);

// After an OpenLink: a line for each box the link found held by another program and passed
// over ("Talvora Device Programmer: busy, another program has it open; skipped."), each ending
// in a newline; empty when there was none.
std::string SkippedBoxLines(const BoxLink& link);

// After a successful OpenLink: "Talvora Serial Link opened with libftdi1."
std::string OpenedBoxLine(BoxLink& link);

// After an OpenLink that opened no box: the lines of the details.
TextLines NoBoxDetails(BoxLink& link);

} // namespace updater
