#pragma once
// Reassembles one Tarsel frame at a time from single received bytes. It never fails: in flag mode
// it resynchronises on the next 0x7E, in no-flag mode (RCP) on the next byte after a reset.

#include "core/ByteString.h"

#include <array>
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace ovd {

class TTarselReceiver {
public:
    TTarselReceiver(int addressWidth, bool noFlag);

    void Reset();
    void AddByte(std::uint8_t b);
    // Adds bytes up to the end of a frame and says how many it took (all of them when none ends).
    qsizetype AddBytes(QByteArrayView bytes);
    bool IsComplete() const { return FPhase == kComplete; }
    // Hands the frame to the caller and starts afresh.
    TByteString TakeFrame();
    int MinimumLength() const { return FMinimumLength; }

private:
    enum TPhase { kIdle, kAddress, kControl, kLength, kData, kCrc, kComplete };

    void StartFrame();
    // Makes the buffer writable before a frame's first byte.
    void StartBuffer();
    void Store(std::uint8_t b);

    bool FNoFlag;
    int FMinimumLength;
    int FPhase = kIdle;
    // Every received byte passes here: it is stored into room for the largest frame, and the frame
    // leaves as one piece sharing this buffer. Once its taker has let it go the next frame is
    // written into the same buffer; while a taker still holds one, the next gets a buffer of its own.
    QByteArray FBuffer;
    std::uint8_t* FData = nullptr;
    int FLength = 0;
    bool FEscapePending = false;
    int FRemaining = 0;
    std::array<int, 7> FPhaseLengths;
};

}  // namespace ovd
