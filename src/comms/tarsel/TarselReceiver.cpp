/*
 * Builds frames from received bytes by phase: FPhase says which field is being filled and
 * FRemaining how many of its bytes are still to come. A completed frame waits for TakeFrame; until
 * then no-flag mode ignores further bytes, while a flag byte in flag mode starts over.
 */
#include "comms/tarsel/TarselReceiver.h"

#include "comms/tarsel/TarselFrame.h"

namespace ovd {

TTarselReceiver::TTarselReceiver(int addressWidth, bool noFlag)
    : FNoFlag(noFlag),
      FMinimumLength(TTarselFrame::MinimumLength(addressWidth, noFlag)),
      FBuffer(FMinimumLength + TTarselFrame::kMaxDataLength, Qt::Uninitialized),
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

void TTarselReceiver::StartBuffer()
{
    const qsizetype room = FMinimumLength + TTarselFrame::kMaxDataLength;
    // TakeFrame truncated the buffer, so its full size is restored here. A shared buffer is
    // replaced, as data() would otherwise copy the old frame.
    if (!FBuffer.isDetached())
        FBuffer = QByteArray(room, Qt::Uninitialized);
    else
        FBuffer.resize(room);  // within its capacity: no allocation
    FData = reinterpret_cast<std::uint8_t*>(FBuffer.data());
    FLength = 0;
}

void TTarselReceiver::Store(std::uint8_t b)
{
    FData[FLength++] = b;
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
            StartBuffer();
            StartFrame();
        }
    } else if (b == TTarselFrame::kFlag) {
        // An unescaped flag restarts reception even in mid-frame. It is stored ahead of the
        // counted phases.
        StartBuffer();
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
    // A length byte of 0 passes through kData to kCrc within one call; the -1 of kComplete ends
    // the loop.
    while (FRemaining == 0) {
        ++FPhase;
        if (FPhase == kData)
            FPhaseLengths[kData] = b;  // the length byte just ended its phase
        FRemaining = FPhaseLengths[FPhase];
    }
}

qsizetype TTarselReceiver::AddBytes(QByteArrayView bytes)
{
    qsizetype taken = 0;
    while (taken < bytes.size()) {
        AddByte(static_cast<std::uint8_t>(bytes[taken++]));
        if (FPhase == kComplete)
            break;
    }
    return taken;
}

TByteString TTarselReceiver::TakeFrame()
{
    FBuffer.truncate(FLength);
    TByteString frame(FBuffer);
    Reset();
    return frame;
}

}  // namespace ovd
