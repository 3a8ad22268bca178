// Feeds arbitrary device values to the rack-layout reader and decoder. A value the reader accepts
// is a full record without zero bytes; a layout the decoder gives has 1..18 racks and a size code
// of 0..6, and either encodes into a record that decodes to the same layout or is refused with
// ERackLayoutError. Anything else (a crash, a read past the value, another exception) is a finding.

#include "devices/framework/RackLayout.h"
#include "mib/MibObject.h"
#include "mib/MibTypes.h"

#include <algorithm>
#include <cstdlib>

using namespace ovd;

namespace {

// Longer than a record, so that the reader meets values it must cut.
constexpr int kLongestValue = 64;

struct TLayoutItem {
    TLayoutItem() : Spec(TMibObjectSpec::Create(QStringLiteral("ceds-Value"), QStringLiteral("1.3.6.1.4.1.32473.1.1")))
    {
        Spec->MibType = &Type;
    }
    TMibPrimitiveType Type{QStringLiteral("Layout-Record"), kLongestValue, 0, TSysType::stBinary};
    TMibSpecRef<TMibObjectSpec> Spec;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckLayout(const TRackLayout& layout)
{
    Check(layout.SizeCode <= 6);
    Check(layout.RackCount >= 1 && layout.RackCount <= kMaxRackCount);
    Check(layout.MagazineWidth >= 0 && layout.MagazineWidth <= 255);
    for (int magazines : layout.MagazinesPerRack)
        Check(magazines >= 0 && magazines <= 255);
}

// What survives the record: low nibbles, low byte of the width, the options the size allows.
void CheckEncodes(TMibObject& object, const TRackLayout& layout)
{
    try {
        EncodeRackLayout(object, layout);
    } catch (const ERackLayoutError&) {
        return;
    }
    TRackLayoutRecord record;
    Check(ReadRackLayoutRecord(object, record));
    TRackLayout back;
    Check(DecodeRackLayout(object, back));
    Check(back.SizeCode == layout.SizeCode && back.RackCount == layout.RackCount);
    Check(back.MagazineWidth == (layout.MagazineWidth & 0xFF) && back.RightToLeft == layout.RightToLeft);
    Check(back.OptionB == (layout.OptionB && layout.SizeCode == 2));
    Check(back.OptionC == (layout.OptionC && layout.SizeCode < 2));
    for (int r = 0; r < layout.RackCount; ++r)
        Check(back.MagazinesPerRack[r] == (layout.MagazinesPerRack[r] & 0x0F));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TLayoutItem item;
    TMibObject object(*item.Spec);
    object.SetRawValue(data, static_cast<int>(std::min<std::size_t>(size, kLongestValue)));

    TRackLayoutRecord record;
    if (ReadRackLayoutRecord(object, record)) {
        Check(std::find(record.begin(), record.end(), 0) == record.end());
        Check(record[0] == kRackLayoutRecordSize);
    }
    TRackLayout layout;
    if (DecodeRackLayout(object, layout)) {
        CheckLayout(layout);
        CheckEncodes(object, layout);
    }
    return 0;
}
