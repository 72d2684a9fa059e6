// The programmer link: the one connection between the computer and the interface box that
// relays the device protocol. It finds, opens and configures the box, moves whole frames to and
// from it and purges its queues; it never interprets a frame and never shows a message.
//
// As everywhere in the program, buffer positions are counted from 1: position 1 is the first
// byte sent or received. Tx(p) and Rx(p) give access by position.
#pragma once

#include "link/BoxKind.h"
#include "link/D2xx.h"
#include "link/LinkState.h"
#include "link/SessionNotes.h"
#include "link/SupportLog.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater
{

// What the last failed SendFrame or ReadExact met, for the support log: the driver call that
// failed, the status it returned and how many bytes it moved of those asked for. The procedures
// look at LinkStatus only.
struct LinkFailure
{
    const char* call = "";   // "Write", "Read", or "echo Read" (the Serial Link's echo)
    FtStatus status = FT_OK; // the driver's own status for that call
    std::int32_t done = 0;   // bytes written, or received in all
    std::int32_t wanted = 0; // bytes asked for
};

constexpr std::size_t kLinkBufferSize = 256;

// Which boxes OpenLink may open: one kind only (None: the three in order), and only the
// one with this serial number (empty: any).
struct BoxChoice
{
    BoxKind kind = BoxKind::None;
    std::string serial;
};

// One box OpenLink asked a driver for, and the driver's answer.
struct OpenAttempt
{
    BoxKind kind = BoxKind::None;
    std::string driver;
    FtStatus status = FT_OK;
};

// TPRModule in the system's documents.
class BoxLink
{
public:
    explicit BoxLink(D2xx& driver) : driver_(driver) { TxBuffer.fill(' '), RxBuffer.fill(' '); }

    FtHandle LinkHandle = nullptr;
    LinkState LinkStatus;        // of the last operation
    BoxKind Box = BoxKind::None; // the box opened
    std::array<std::uint8_t, kLinkBufferSize> TxBuffer{};
    std::int32_t TxLength = 0;
    std::array<std::uint8_t, kLinkBufferSize> RxBuffer{};
    std::int32_t RxExpected = 0;
    std::int32_t RxCount = 0;
    std::int16_t RxTimedOut = 0;
    std::int16_t RxFailed = 0;

    // Tries the three boxes in order, opens the first one found and configures it for its kind.
    // When the driver opens none of them and the system has another driver, that one tries
    // the three again (Driver().NextDriver()). Choice narrows the boxes tried.
    void OpenLink();
    BoxChoice Choice;
    // What each open asked of the driver during the last OpenLink, in order.
    std::vector<OpenAttempt> OpenAttempts;
    // Drives CBUS2 high again and closes the box. After it, the link touches the driver no more:
    // every later operation fails at once with a non-zero LinkStatus.
    void CloseLink();
    // Sends the first TxLength bytes of TxBuffer; on the Serial Link it also consumes the echo.
    // A write that takes fewer bytes than that fails the send (kSendIncomplete), even when the
    // driver said OK: the frame did not go out whole, and the retry sends all of it again.
    void SendFrame();
    // Collects exactly RxExpected bytes into RxBuffer, or gives up with kReplyIncomplete.
    void ReadExact();
    // Discards the driver's receive and transmit queues.
    void PurgeLink();
    // Discards the receive queue only: whatever a device sent after its read gave up. The
    // range loops call it before they send a frame again, so a reply that arrived late is not
    // taken for the answer to the next request. Host-side only: nothing changes on the wire.
    void DiscardReceived();

    // Assigns a leading part to TxBuffer from position 1 and pads the rest with spaces (or
    // truncates at 256): the one place where this padding rule lives.
    void AssignTx(std::string_view leading);
    std::uint8_t& Tx(int position) { return TxBuffer.at(position - 1); }
    std::uint8_t Rx(int position) const { return RxBuffer.at(position - 1); }
    // True when reply positions 1.. hold exactly these letters (case included).
    bool RxStartsWith(std::string_view letters) const;

    // Frames handed to the driver since the link was made: the exchanges of the support log.
    std::uint32_t FramesSent = 0;
    // The last failure of SendFrame or ReadExact, and a sentence that tells it:
    // "Write took 3 of 13 bytes", "Read returned FT_IO_ERROR (4) with all 12 bytes", ...
    LinkFailure LastFailure;
    std::string DescribeFailure() const;

    // Where the link and the procedures above it report (the null sink unless set).
    SupportLog& Log() const { return *log_; }
    void SetLog(SupportLog& log) { log_ = &log; }
    // Where the session's steps are noted (a trace; nowhere unless set). CloseLink notes its
    // closing; the actions note each button, the front ends each message.
    SessionNotes& Notes() const { return *notes_; }
    void SetNotes(SessionNotes& notes) { notes_ = &notes; }

    // True once CloseLink has closed the box.
    bool IsClosed() const { return closed_; }
    D2xx& Driver() { return driver_; }

private:
    bool Configure(); // the configuration steps after a successful open; false on a failure
    bool Step(FtStatus status);
    void Purge(std::uint32_t mask);

    D2xx& driver_;
    SupportLog* log_ = &NullSupportLog();
    SessionNotes* notes_ = &NoSessionNotes();
    bool closed_ = false;
};

} // namespace updater
