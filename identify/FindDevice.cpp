#include "identify/FindDevice.h"

#include "devices/DeviceCoding.h"
#include "devices/DeviceTypeTable.h"
#include "protocol/Frames.h"
#include "protocol/Messages.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace updater
{

namespace
{
constexpr std::int32_t kIdentificationAddress = 16;
constexpr std::uint8_t kNoFlashableCpu = 13;
constexpr std::uint8_t kTopVersionKept = 14;

// Decodes reply positions from..to of RxBuffer in place.
void DecodeReply(BoxLink& link, int from, int to)
{
    for (int p = from; p <= to; ++p) link.RxBuffer.at(p - 1) = DecodeDeviceByte(link.Rx(p));
}

using Kind = Finding::Kind;
using Reason = Finding::Reason;

// Failures. Each shows one message and says what was found; the caller then returns the
// window to idle whenever AbortFlag is not None.
Finding UsbFailure(FormState& f) // the link is gone: close the window, the program ends
{
    f.Ui.UnloadWindow();
    f.Ui.MessageBox(msg::kUsbErrorTitle, msg::kUsbConnectionFailure);
    return {Kind::BoxLost};
}
Finding NoDevice(FormState& f)
{
    f.Ui.MessageBox(msg::kCheckDeviceTitle, msg::kNoDeviceDetected);
    f.AbortFlag = Abort::Failed;
    return {Kind::NoDevice};
}
Finding ReadError(FormState& f)
{
    f.Ui.MessageBox(msg::kReadErrorTitle, msg::kErrorReadingDevice);
    f.AbortFlag = Abort::Failed;
    return {Kind::Unreadable};
}
Finding NoFlashableCpu(FormState& f) // leaves the checking display; "Find Device" stays
{
    f.Ui.MessageBox(msg::kCpuErrorTitle, msg::kNoFlashableCpu);
    return {Kind::Refused, Reason::NoFlashableCpu};
}
Finding RfFirmwareFailure(FormState& f)
{
    f.Ui.MessageBox(msg::kRfFirmwareFailureTitle, msg::kRfFirmwareUpgrade);
    f.AbortFlag = Abort::Failed;
    return {Kind::Refused, Reason::RfFirmware};
}
Finding NotSupported(FormState& f)
{
    f.AbortFlag = Abort::Failed;
    f.Ui.MessageBox(msg::kNotSupportedTitle, msg::kNotSupported);
    return {Kind::Refused, Reason::NotSupported};
}

// The data bytes of a read reply from the loader of this (decoded) type byte: 16 for
// byte-addressed loaders, 8 for word-addressed ones, 0 when the type has no row (its loader,
// and so the reply's layout and checksum, is unknown: such a reply is only compared with a
// second one before the device is refused).
int ReplyDataBytes(std::uint8_t typeCode)
{
    const auto row = FindDeviceType(typeCode);
    if (!row) return 0;
    return Family(row->family).byteAddressed ? 16 : 8;
}

// Collects reply positions after those already in RxBuffer, up to and including position
// `last`, and puts the whole reply back together in RxBuffer. False when the rest does not
// arrive.
bool CollectUpTo(BoxLink& link, int last)
{
    const auto first = link.RxBuffer;
    const int have = link.RxExpected;
    link.RxExpected = last - have;
    link.ReadExact();
    if (!link.LinkStatus.Ok()) return false;
    const auto rest = link.RxBuffer;
    std::copy(first.begin(), first.begin() + have, link.RxBuffer.begin());
    std::copy(rest.begin(), rest.begin() + (last - have), link.RxBuffer.begin() + have);
    return true;
}

bool Purge(FormState& f)
{
    f.Link.PurgeLink();
    return f.Link.LinkStatus.Ok();
}

// Confirming reads. A read reply's checksum is the XOR of its bytes, so two errors in the same
// bit of two bytes cancel out: the same bit of the type byte and the checksum turns one device
// into another, whose firmware would then be written and read back as "complete". A read taken
// twice with the same request and answered the same, byte for byte, needs that pair of errors
// twice over. Both reads are plain memory reads that every loader answers.
// Sends the "RM" request for `address` again, takes readBytes reply bytes as the first read did
// (12 on word-addressed loaders, trailing byte included; 19, up to the checksum, on
// byte-addressed ones), purges, and compares the first compareBytes of them: the letters, the
// data and the checksum (the trailing byte means nothing and is not compared). A second reply
// that differs or does not arrive is a read error, whatever the purge after it would say; a
// failed purge after a matching one is the link gone. Returns either after showing it, or
// nothing when the reply was confirmed.
std::optional<Finding> ConfirmRead(FormState& f, std::int32_t address, int readBytes,
                                   int compareBytes)
{
    const auto first = f.Link.RxBuffer; // the first reply, before the second overwrites it
    BoxLink& link = f.Link;
    AssignRequest(link, "RM", address);
    if (!Exchange(link, readBytes) ||
        !std::equal(first.begin(), first.begin() + compareBytes, link.RxBuffer.begin()))
        return ReadError(f);
    if (!Purge(f)) return UsbFailure(f); // also drops the reply's trailing bytes
    return std::nullopt;
}

// How far an identification got, for its support log line.
struct Identification
{
    bool read = false; // the identification read was taken
    bool rfAsked = false;
    std::uint8_t rfMajor = 0, rfMinor = 0;
    bool imageVersion = false; // the built-in image's version was read
    bool logged = false;       // its support log line is written
};

Finding Identify(FormState& f, Identification& id);

// The support log's line of what was identified, once the identification read was taken;
// written once, before any refusal it leads to, so that the log keeps the order things happened.
void LogIdentified(FormState& f, Identification& id)
{
    if (!id.read || id.logged) return;
    id.logged = true;
    char rf[16] = "not asked", image[16] = "none";
    if (id.rfAsked) std::snprintf(rf, sizeof rf, "%u.%u", id.rfMajor, id.rfMinor);
    if (id.imageVersion)
        std::snprintf(image, sizeof image, "v%s", FormatVersion(f.ImageVersion).c_str());
    const std::string name =
        f.DeviceType != 0 ? " (" + f.DeviceDisplayName + ")" : std::string(" (no such device)");
    LogLine(f.Link.Log(), "identified: type %u%s, installed v%s, image %s, hardware %u, RF %s",
            f.TypeCode, name.c_str(), FormatVersion(f.InstalledVersion).c_str(), image,
            f.HardwareCode, rf);
}

// A failure after the identification read: what was identified is logged before its message.
Finding Refuse(FormState& f, Identification& id, Finding (*failure)(FormState&))
{
    LogIdentified(f, id);
    return failure(f);
}
} // namespace

bool AcceptedRfPair(std::uint8_t major, std::uint8_t minor)
{
    return (major == 32 && (minor == 9 || minor == 19 || minor == 24)) ||
           (major == 31 && minor == 207);
}

Finding FindDevice(FormState& f)
{
    Identification id;
    const Finding found = Identify(f, id);
    LogIdentified(f, id);
    return found;
}

namespace
{
Finding Identify(FormState& f, Identification& id)
{
    BoxLink& link = f.Link;
    if (!Purge(f)) return UsbFailure(f);
    f.Ui.SetStatusText(UPDATER_TEXT("Status", "Checking Device..."));

    // Is a device there?
    AssignRequest(link, "QRV");
    if (!Exchange(link, 3) || !link.RxStartsWith("QRV")) return NoDevice(f);

    // Identification read: the coded type, version and hardware bytes.
    AssignRequest(link, "RM", kIdentificationAddress);
    if (!Exchange(link, 12)) return ReadError(f);
    // A garbled type byte would select another device's firmware, so the reply is taken only
    // with its checksum. Where that sits depends on the loader the type byte names: after 8
    // data bytes on word-addressed loaders, after 16 on byte-addressed ones, whose reply is
    // collected on to its checksum before the purge below discards the rest.
    const bool lettersOk = link.RxStartsWith("RM");
    const int dataBytes = lettersOk ? ReplyDataBytes(DecodeDeviceByte(link.Rx(3))) : 0;
    if (dataBytes > 8 && !CollectUpTo(link, 3 + dataBytes)) return ReadError(f);
    if (!Purge(f)) return UsbFailure(f); // also drops any further reply bytes
    if (!lettersOk) return ReadError(f);
    if (dataBytes > 0 && !ReplyChecksumOk(link, kIdentificationAddress, dataBytes))
        return ReadError(f);
    // The reply is read again: the same reply, or a read error. A device this updater knows is
    // compared up to its checksum. A type byte without a row has no known loader, so no known
    // checksum, and one garbled byte on the line would refuse a device that the updater could
    // flash as one it does not support: its first 11 bytes (letters and 9 more, the whole
    // reply up to the trailing byte on word-addressed loaders) must come back the same before
    // it is refused as not supported.
    const int readBytes = dataBytes > 0 ? std::max(12, 3 + dataBytes) : 12;
    const int compareBytes = dataBytes > 0 ? 3 + dataBytes : 11;
    if (auto failed = ConfirmRead(f, kIdentificationAddress, readBytes, compareBytes))
        return *failed;
    DecodeReply(link, 3, 12);
    f.TypeCode = link.Rx(3);
    f.InstalledVersion = link.Rx(5);
    f.HardwareCode = link.Rx(7);
    id.read = true;

    f.PictureId = kIdlePicture;
    f.DeviceType = 0;
    const auto row = FindDeviceType(f.TypeCode);
    if (row)
    {
        f.DeviceDisplayName = row->displayName;
        f.DeviceType = row->deviceType;
        f.PictureId = row->pictureId;
        f.ImageWords = row->imageWords;
    }

    // Top read: these devices keep their installed version at the top of the image area. All
    // of them have byte-addressed loaders: 16 data bytes, the checksum at position 19.
    if (row && row->topRead)
    {
        const std::int32_t top = 2 * f.ImageWords - 16;
        AssignRequest(link, "RM", top);
        if (!Exchange(link, 19)) return Refuse(f, id, ReadError);
        if (!link.RxStartsWith("RM") || !ReplyChecksumOk(link, top, 16))
            return Refuse(f, id, ReadError);
        if (!Purge(f)) return Refuse(f, id, UsbFailure); // the reply's trailing byte
        if (auto failed = ConfirmRead(f, top, 19, 19)) return *failed;
        DecodeReply(link, 3, 18);
        const std::uint8_t p17 = link.Rx(17), p18 = link.Rx(18);
        if (p17 != 0)
            f.InstalledVersion = p17;
        else if (p18 != kTopVersionKept)
            f.InstalledVersion = 0;
    }

    if (!Purge(f)) return Refuse(f, id, UsbFailure);
    if (f.HardwareCode == kNoFlashableCpu) return Refuse(f, id, NoFlashableCpu);
    if (!Purge(f)) return Refuse(f, id, UsbFailure);

    // RF firmware query; the expanders 32 to 34 have no RF part to ask.
    if (AsksRfFirmware(f.TypeCode))
    {
        AssignRequest(link, "IF");
        if (!Exchange(link, 6)) return Refuse(f, id, ReadError);
        // The pair has no checksum, and one flipped bit turns a refused pair into an accepted
        // one: it is asked again, and the letters and the pair must come back the same.
        const auto first = link.RxBuffer;
        AssignRequest(link, "IF");
        if (!Exchange(link, 6) ||
            !std::equal(first.begin(), first.begin() + 4, link.RxBuffer.begin()))
            return Refuse(f, id, ReadError);
        id.rfAsked = true;
        id.rfMajor = link.Rx(3);
        id.rfMinor = link.Rx(4);
        if (!AcceptedRfPair(link.Rx(3), link.Rx(4))) return Refuse(f, id, RfFirmwareFailure);
    }

    if (f.DeviceType == 0) return Refuse(f, id, NotSupported);

    // A device whose picture the program does not carry shows the idle picture instead.
    f.Ui.ShowPicture(f.Store.Bitmap(f.PictureId) ? f.PictureId : kIdlePicture);
    f.Ui.SetDeviceName(f.DeviceDisplayName);

    // The version the update installs, read from the built-in image. Without an image for the
    // device there is nothing to install: refuse it, and read no version byte.
    UnscrambleImage(f);
    if (f.AbortFlag != Abort::None) return Refuse(f, id, NotSupported);
    const std::size_t versionIndex =
        f.HardwareCode <= 14 ? 34 : 2 * static_cast<std::size_t>(f.ImageWords) - 2;
    if (versionIndex >= f.ImageData.size()) return Refuse(f, id, NotSupported);
    f.ImageVersion = DecodeDeviceByte(f.ImageData[versionIndex]);
    id.imageVersion = true;

    f.Ui.SetStatusText(std::string(CategoryLabel(f.TypeCode)) + FormatVersion(f.InstalledVersion) +
                       kUpgradingTo + FormatVersion(f.ImageVersion));

    f.Ui.SetButtonVisible(kFindDevice, false);
    f.Ui.SetButtonVisible(kFlashDevice, true);
    f.Ui.SetButtonVisible(kAbortFlash, true);
    f.Ui.SetButtonEnabled(kFlashDevice, true);
    f.Ui.SetButtonEnabled(kAbortFlash, true);
    return {Kind::Device};
}
} // namespace

} // namespace updater
