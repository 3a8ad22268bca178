#pragma once
// Reassembles one Tarsel frame at a time from single received bytes. It never fails: in flag mode
// it resynchronises on the next 0x7E, in no-flag mode (RCP) on the next byte after a reset.

#include "core/ByteString.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ovd {

class TTarselReceiver {
public:
    TTarselReceiver(int addressWidth, bool noFlag);

    void Reset();
    void AddByte(std::uint8_t b);
    bool IsComplete() const { return FPhase == kComplete; }
    // Hands the frame to the caller and starts afresh.
    TByteString TakeFrame();
    int MinimumLength() const { return FMinimumLength; }

private:
    enum TPhase { kIdle, kAddress, kControl, kLength, kData, kCrc, kComplete };

    void StartFrame();
    void Store(std::uint8_t b);

    bool FNoFlag;
    int FMinimumLength;
    int FPhase = kIdle;
    // Every received byte passes here: it is stored into room for the largest frame, made once,
    // and the frame leaves as one piece.
    std::vector<std::uint8_t> FBuffer;
    int FLength = 0;
    bool FEscapePending = false;
    int FRemaining = 0;
    std::array<int, 7> FPhaseLengths;
};

}  // namespace ovd
