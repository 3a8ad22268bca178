#include "comms/tarsel/TarselReceiver.h"

#include "comms/tarsel/TarselFrame.h"

namespace ovd {

TTarselReceiver::TTarselReceiver(int addressWidth, bool noFlag)
    : FNoFlag(noFlag),
      FMinimumLength(TTarselFrame::MinimumLength(addressWidth, noFlag)),
      FBuffer(static_cast<std::size_t>(FMinimumLength + TTarselFrame::kMaxDataLength)),
      FPhaseLengths{-1, addressWidth, 1, 1, 0, 2, -1}
{
    Reset();
}

void TTarselReceiver::Reset()
{
    FPhase = kIdle;
    FRemaining = 0;
    FLength = 0;
    FEscapePending = false;
}

void TTarselReceiver::Store(std::uint8_t b)
{
    FBuffer[static_cast<std::size_t>(FLength++)] = b;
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
            FLength = 0;
            StartFrame();
        }
    } else if (b == TTarselFrame::kFlag) {
        FLength = 0;
        Store(b);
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
    Store(b);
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
    TByteString frame(QByteArray(reinterpret_cast<const char*>(FBuffer.data()), FLength));
    Reset();
    return frame;
}

}  // namespace ovd
