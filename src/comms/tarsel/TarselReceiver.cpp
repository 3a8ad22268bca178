#include "comms/tarsel/TarselReceiver.h"

#include "comms/tarsel/TarselFrame.h"

namespace ovd {

TTarselReceiver::TTarselReceiver(int addressWidth, bool noFlag)
    : FNoFlag(noFlag),
      FMinimumLength(TTarselFrame::MinimumLength(addressWidth, noFlag)),
      FPhaseLengths{-1, addressWidth, 1, 1, 0, 2, -1}
{
    Reset();
}

void TTarselReceiver::Reset()
{
    FPhase = kIdle;
    FRemaining = 0;
    FBuffer.Clear();
    FEscapePending = false;
}

void TTarselReceiver::StartFrame()
{
    FPhase = kAddress;
    FEscapePending = false;
    FRemaining = FPhaseLengths[kAddress];
}

void TTarselReceiver::AddByte(std::uint8_t b)
{
    if (FNoFlag) {
        if (FPhase == kIdle) {
            FBuffer.Clear();
            StartFrame();
        }
    } else if (b == TTarselFrame::kFlag) {
        FBuffer.Clear();
        // The frame grows a byte at a time: room for the largest at once.
        FBuffer.Reserve(FMinimumLength + TTarselFrame::kMaxDataLength);
        FBuffer.AppendByte(b);
        StartFrame();
        return;
    }
    if (FRemaining <= 0)
        return;

    if (!FNoFlag) {
        if (FEscapePending) {
            b ^= TTarselFrame::kEscapeXor;
            FEscapePending = false;
        } else if (b == TTarselFrame::kEscape) {
            FEscapePending = true;
            return;
        }
    }
    FBuffer.AppendByte(b);
    --FRemaining;
    while (FRemaining == 0) {
        ++FPhase;
        if (FPhase == kData)
            FPhaseLengths[kData] = b;  // the length byte just ended its phase
        FRemaining = FPhaseLengths[FPhase];
    }
}

TByteString TTarselReceiver::TakeFrame()
{
    TByteString frame = std::move(FBuffer);
    FBuffer = TByteString();
    Reset();
    return frame;
}

}  // namespace ovd
