// What the program says about the interface box beyond its fixed messages, on standard error and
// in the details of "Hardware Not Present": which driver opened the box, or, when none opened,
// every FTDI device seen on the bus and why each box among them was not opened, in words the
// user can act on.
#pragma once

#include "link/TPRModule.h"

#include <string>

namespace updater
{

// After a successful OpenLink: "Talvora Serial Link opened with libftdi1."
std::string OpenedBoxLine(TPRModule& link);

// After an OpenLink that opened no box: the lines of the details, each ending in a newline.
std::string NoBoxDetails(TPRModule& link);

} // namespace updater
