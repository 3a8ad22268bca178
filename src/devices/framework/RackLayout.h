#pragma once
// The rack layout that a Fyrna controller keeps in one configuration object: a 24-byte record
// (format 6) guarded by a CRC-16, or one of the older text formats 1 to 5, which are only read.

#include "devices/framework/RackLayoutDefs.h"

#include <array>
#include <cstdint>

namespace ovd {

class TMibObject;

constexpr int kRackLayoutRecordSize = 24;
using TRackLayoutRecord = std::array<std::uint8_t, kRackLayoutRecordSize>;

// Stands in when the object holds no valid record.
extern const TRackLayoutRecord kDefaultRackLayoutRecord;

// The fields a layout record carries. SizeCode is the stored code (0..6), not a TRectifierSize.
struct TRackLayout {
    std::uint8_t SizeCode = 0;
    int RackCount = 1;
    int MagazineWidth = 0;
    TMagazinesPerRack MagazinesPerRack{};
    bool RightToLeft = false;
    // Option B only goes with size code 2, option C only with size codes 0 and 1.
    bool OptionB = false;
    bool OptionC = false;
};

// The object's value laid over the default record. True only for a complete record of length 24
// with no zero byte and a matching CRC; record keeps the copied bytes either way.
bool ReadRackLayoutRecord(const TMibObject& layoutObject, TRackLayoutRecord& record);

// False, and layout untouched, when the object holds no layout this program can read.
bool DecodeRackLayout(const TMibObject& layoutObject, TRackLayout& layout);

// Writes a format-6 record into the object's value, over the object's own record when it holds a
// valid one (its kept bits and bytes stay). A layout that could not be read back (a rack count
// outside 1..18, or a field that comes out as a zero byte) raises ERackLayoutError and leaves the
// object as it was.
void EncodeRackLayout(TMibObject& layoutObject, const TRackLayout& layout);

}  // namespace ovd
