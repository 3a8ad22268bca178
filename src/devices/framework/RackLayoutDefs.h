#pragma once
// The rectifier sizes of a rack layout, the size codes the device stores for them, and the copy of
// a layout that the rack-layout page edits.

#include "core/Exception.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace ovd {

enum class TRectifierSize : std::uint8_t { rsMedium, rsLarge, rsTovik, rsKremm, rsMarsuV, rsMarsuH };

constexpr int kRectifierSizeCount = 6;
constexpr int kMaxRackCount = 18;
// Size codes 0..6 are stored in the layout record.
constexpr int kRackSizeCodeCount = 7;

// Untranslated display names, in enumeration order; the pages translate them.
extern const std::array<const char*, kRectifierSizeCount> kRectifierSizeNames;
// Size code read from the record -> size; codes 0 and 2 are both medium.
extern const std::array<TRectifierSize, kRackSizeCodeCount> kSizeCodeToRectifierSize;
// Size -> size code written; code 2 is never written.
extern const std::array<std::uint8_t, kRectifierSizeCount> kRectifierSizeToSizeCode;

// Raised by a model's validation of a layout, and for a layout that cannot be stored.
class ERackLayoutError : public Exception {
public:
    using Exception::Exception;
};

// Magazine counts of racks 1..18 at indexes 0..17.
using TMagazinesPerRack = std::array<int, kMaxRackCount>;

struct TRackLayoutProperties {
    QString Name;
    TRectifierSize RectifierSize = TRectifierSize::rsMedium;
    int RackCount = 1;
    int MagazineWidth = 0;
    TMagazinesPerRack MagazinesPerRack{};
    bool RightToLeft = false;
    std::vector<TRectifierSize> AllowedSizes;
};

}  // namespace ovd
