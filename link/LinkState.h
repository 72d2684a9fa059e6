// What the last operation of the link met: a driver call's status (FT_OK when nothing failed),
// or one of the link's own failures. The link's own failures are kinds of their own, not
// numbers beside the driver's status codes: a reply that did not arrive whole is never taken
// for a driver's FT_DEVICE_NOT_OPENED_FOR_ERASE.
#pragma once

#include "link/D2xx.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace updater
{

class LinkState
{
public:
    enum class Own : std::uint8_t
    {
        None,
        ReplyIncomplete, // a read did not collect the whole reply
        SendIncomplete,  // a write took fewer bytes than the frame has, though the driver said OK
    };

    constexpr LinkState() = default;
    // A driver call's status is a state of the link: FT_OK is success.
    constexpr LinkState(FtStatus driverStatus) : driver_(driverStatus) {}
    static constexpr LinkState Of(Own own)
    {
        LinkState s;
        s.own_ = own;
        return s;
    }

    constexpr bool Ok() const { return own_ == Own::None && driver_ == FT_OK; }
    constexpr Own OwnFailure() const { return own_; }
    // The driver's status, when the state is one (FT_OK included).
    constexpr bool IsDriverStatus() const { return own_ == Own::None; }
    constexpr FtStatus DriverStatus() const { return driver_; }
    // "FT_OK", "FT_IO_ERROR", ..., "reply incomplete", "send incomplete".
    std::string Name() const;

    friend constexpr bool operator==(const LinkState&, const LinkState&) = default;

private:
    FtStatus driver_ = FT_OK;
    Own own_ = Own::None;
};
std::ostream& operator<<(std::ostream& out, const LinkState& state);

// The link's own failures.
inline constexpr LinkState kReplyIncomplete = LinkState::Of(LinkState::Own::ReplyIncomplete);
inline constexpr LinkState kSendIncomplete = LinkState::Of(LinkState::Own::SendIncomplete);

} // namespace updater
