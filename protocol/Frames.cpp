/*
 * Lays out requests in the link's transmit buffer and checks the replies. Each frame starts with
 * its letters and, when it has an address, the address split by floor division. Its checksum is
 * seeded from those address bytes, and the data bytes are XORed in after them.
 */
#include "protocol/Frames.h"

#include <string>

namespace updater
{

std::uint8_t AddressLow(std::int32_t address)
{
    // Floor division also holds for negative addresses, so low stays in 0..255. For example, -1
    // gives high -1 and low 255, and 4092 gives high 15 and low 252.
    const std::int32_t high = address >= 0 ? address / 256 : -((-address + 255) / 256);
    return static_cast<std::uint8_t>(address - high * 256);
}

std::uint8_t AddressHigh(std::int32_t address)
{
    const std::int32_t high = address >= 0 ? address / 256 : -((-address + 255) / 256);
    return static_cast<std::uint8_t>(high);
}

std::uint8_t AddressChecksum(std::int32_t address)
{
    return kChecksumSeed ^ AddressLow(address) ^ AddressHigh(address);
}

void AssignRequest(BoxLink& link, std::string_view letters)
{
    link.AssignTx(letters);
    link.TxLength = static_cast<std::int32_t>(letters.size());
}

void AssignRequest(BoxLink& link, std::string_view letters, std::int32_t address)
{
    std::string leading(letters);
    leading += static_cast<char>(AddressLow(address));
    leading += static_cast<char>(AddressHigh(address));
    link.AssignTx(leading);
    link.TxLength = static_cast<std::int32_t>(leading.size());
}

void BuildWriteFrame(FormState& f, const std::uint8_t* data, int n)
{
    AssignRequest(f.Link, "WM", f.BlockAddress);
    // AssignRequest left TxLength at 4. This widens it to cover the n data bytes and the checksum
    // at 5 + n.
    f.Link.TxLength = n + 5;
    f.FrameChecksum = AddressChecksum(f.BlockAddress);
    for (int i = 0; i < n; ++i)
    {
        f.Link.Tx(5 + i) = data[i];
        f.FrameChecksum ^= data[i];
    }
    f.Link.Tx(5 + n) = f.FrameChecksum;
}

bool Exchange(BoxLink& link, std::int32_t rxExpected)
{
    link.SendFrame();
    if (!link.LinkStatus.Ok()) return false;
    // The read happens only after a send that worked. A failed send returns without reading.
    link.RxExpected = rxExpected;
    link.ReadExact();
    return link.LinkStatus.Ok();
}

bool AcknowledgeOk(const BoxLink& link)
{
    return link.Rx(3) == kWriteAcknowledge;
}

bool ReplyChecksumOk(const BoxLink& link, std::int32_t address, int n)
{
    std::uint8_t sum = AddressChecksum(address);
    for (int i = 0; i < n; ++i) sum ^= link.Rx(3 + i);
    return link.Rx(3 + n) == sum;
}

} // namespace updater
