#include "link/LinkState.h"

#include <ostream>

namespace updater
{

std::string LinkState::Name() const
{
    switch (own_)
    {
    case Own::ReplyIncomplete:
        return "reply incomplete";
    case Own::SendIncomplete:
        return "send incomplete";
    case Own::None:
        break;
    }
    return FtStatusName(driver_);
}

std::ostream& operator<<(std::ostream& out, const LinkState& state)
{
    return out << state.Name();
}

} // namespace updater
