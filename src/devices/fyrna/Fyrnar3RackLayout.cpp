/*
 * Keeps the stored rack layout and the controller's own layout record in step. On a configuration
 * poll the record is decoded, passed through Correct and copied into the element's fields, which
 * are saved only if they changed. In the other direction SetProperties and the automatic sizing
 * change the fields first and then call WriteToController, which encodes them into a clone and
 * queues a command. Proposed layouts go through Check, whose exception ValidateProperties turns
 * into a refusal.
 */
#include "devices/fyrna/Fyrnar3RackLayout.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "devices/framework/RackLayout.h"
#include "devices/framework/Rps.h"
#include "devices/fyrna/Fyrnar3Rectifiers.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "polling/OvdCommands.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ovd {
namespace {

using enum TRectifierSize;

const QString kLayoutColumn = QStringLiteral("ceds-Value");

constexpr int kMostLargePerRack = 15;
constexpr int kMostMediumWidth = 4;
constexpr int kMostMediumPerRack = 6;
constexpr int kTovikWidth = 6;
constexpr int kTovikPerRack = 6;
constexpr int kTovikMost = 12;
constexpr int kMarsuMostRacks = 6;
constexpr int kMarsuVMostWidth = 6;
constexpr int kMarsuVPerRack = 9;
constexpr int kMarsuVMost = 21;
constexpr int kMarsuHMostWidth = 2;
constexpr int kMarsuHPerRack = 12;
constexpr int kMarsuHMost = 63;

// A snapshot of the layout that can be compared as a whole, so that ReadControllerLayout can tell
// whether a poll brought anything new. A field left out here would not trigger a save when it
// changes.
struct TLayoutFields {
    TRectifierSize Size;
    int RackCount;
    int Width;
    TMagazinesPerRack Magazines;
    bool RightToLeft;
    bool operator==(const TLayoutFields&) const = default;
};

// One rack of that many magazines, the other racks empty.
void OneRack(TLayoutFields& f, int magazines)
{
    f.Magazines.fill(0);
    f.Magazines[0] = magazines;
}

// What the controller's rectifiers per unit (P) allow of a decoded layout.
void Correct(TLayoutFields& f, int perUnit)
{
    switch (f.Size) {
    case rsLarge:
        // One rectifier per unit sets no limit here. With 8 per unit and two racks of 10 and 5
        // magazines the result is 8 and 5. The loop runs over the whole array, so that entries
        // behind the last rack in use become 0.
        if (perUnit != 1) {
            for (int rack = 0; rack < kMaxRackCount; ++rack) {
                int& m = f.Magazines[static_cast<size_t>(rack)];
                if (rack >= f.RackCount)
                    m = 0;
                else if (m > perUnit)
                    m = std::min(perUnit, kMostLargePerRack);
            }
        }
        break;
    case rsMedium:
        // A magazine cannot be wider than a unit. With 2 rectifiers per unit a width of 3 becomes
        // 2, and the racks are replaced by a single one of 6 magazines, since the old distribution
        // belonged to the old width.
        if (perUnit != 1 && perUnit < f.Width) {
            f.Width = std::min(perUnit, kMostMediumWidth);
            f.RackCount = 1;
            OneRack(f, kMostMediumPerRack);
        }
        break;
    case rsTovik:
        // This size has one valid width. A record with another width is replaced by a single rack
        // of 6 magazines instead of being adjusted rack by rack.
        if (f.Width != kTovikWidth) {
            f.Width = kTovikWidth;
            f.RackCount = 1;
            OneRack(f, kTovikPerRack);
        }
        break;
    case rsMarsuV:
    case rsMarsuH: {
        const bool vertical = f.Size == rsMarsuV;
        const int mostWidth = vertical ? kMarsuVMostWidth : kMarsuHMostWidth;
        if (f.RackCount > kMarsuMostRacks || f.Width > kMarsuVMostWidth) {
            f.Width = std::min(mostWidth, f.Width);
            f.RackCount = std::min(kMarsuMostRacks, f.RackCount);
            OneRack(f, std::min(vertical ? kMarsuVPerRack : kMarsuHPerRack, f.Magazines[0]));
        }
        break;
    }
    // No limits apply to this size, so the layout is taken as decoded.
    case rsKremm:
        break;
    }
}

int Total(const TRackLayoutProperties& props)
{
    // The clamp keeps the end iterator inside the array even for a rack count that has not been
    // checked. Entries behind the last rack are ignored: 2 racks with 6, 4 and 9 in the array give
    // 10.
    const int racks = std::clamp(props.RackCount, 0, kMaxRackCount);
    return std::accumulate(props.MagazinesPerRack.begin(), props.MagazinesPerRack.begin() + racks, 0);
}

// The first rack in use above that many magazines.
bool AnyRackAbove(const TRackLayoutProperties& props, int most)
{
    const int racks = std::clamp(props.RackCount, 0, kMaxRackCount);
    return std::any_of(props.MagazinesPerRack.begin(), props.MagazinesPerRack.begin() + racks, [most](int m) { return m > most; });
}

[[noreturn]] void Fail(const char* text)
{
    // The English text is what the translation is looked up by, so changing the wording in Check
    // also means changing the translations.
    throw ERackLayoutError(TranslateText(QString::fromLatin1(text)));
}

[[noreturn]] void Fail(const char* text, const FormatArgs& args)
{
    throw ERackLayoutError(TranslateFormat(QString::fromLatin1(text), args));
}

// The rules for the size, first failure raised.
void Check(const TRackLayoutProperties& p, int perUnit, int maxRectifiers)
{
    // Both bounds of the rack count must be settled first, because the next test and the loop for
    // large rectifiers walk that many array entries without a clamp.
    if (p.RackCount < 1)
        Fail("The rack count must be greater than 0.");
    if (p.RackCount > kMaxRackCount)
        Fail("The rack count cannot be greater than 18.");
    if (std::any_of(p.MagazinesPerRack.begin(), p.MagazinesPerRack.begin() + p.RackCount, [](int m) { return m < 1; }))
        Fail("The magazines per rack must be greater than 0.");
    const int total = Total(p);
    switch (p.RectifierSize) {
    case rsMedium: {
        // This has to precede the division by the width further down.
        if (p.MagazineWidth < 1)
            Fail("The magazine width must be greater than 0.");
        // A per-unit value of 1 sets no limit on the width, as in Correct.
        if (perUnit > 1 && perUnit < p.MagazineWidth)
            Fail("The magazine width for medium rectifiers cannot be greater than the value of rectifiers per unit (%d).", {perUnit});
        if (p.MagazineWidth > kMostMediumWidth)
            Fail("The magazine width for medium rectifiers cannot be greater than 4.");
        if (AnyRackAbove(p, kMostMediumPerRack))
            Fail("The magazines per rack for medium rectifiers cannot be greater than 6.");
        const int half = maxRectifiers / 2;
        // Adding 0.9 before truncating rounds a started magazine up. With 128 rectifiers the half
        // is 64: width 3 gives 21.33 + 0.9, so 22 magazines, while width 4 gives 16.9, so 16. The
        // widths left at this point are 1 to 4, whose fractions are at least 0.25, so the result
        // is always the ceiling.
        const int most = static_cast<int>(std::trunc(static_cast<double>(half) / p.MagazineWidth + 0.9));
        if (total > most)
            Fail("The total number of magazines for medium rectifiers cannot be greater than %d (%d rectifiers divided by the magazine width).",
                 {most, half});
        break;
    }
    case rsLarge:
        if (p.MagazineWidth != 1)
            Fail("The magazine width for large rectifiers must equal 1.");
        for (int rack = 0; rack < p.RackCount; ++rack) {
            const int m = p.MagazinesPerRack[static_cast<size_t>(rack)];
            // The per-unit limit is tested before the fixed one, so with 8 per unit a rack of 16
            // is refused with the message that names 8.
            if (perUnit > 1 && m > perUnit)
                Fail("The magazines per rack for large rectifiers cannot be greater than the value of rectifiers per unit (%d).", {perUnit});
            if (m > kMostLargePerRack)
                Fail("The magazines per rack for large rectifiers cannot be greater than 15.");
        }
        if (total > maxRectifiers)
            Fail("The total number of magazines for large rectifiers cannot be greater than %d.", {maxRectifiers});
        break;
    case rsTovik:
        if (p.MagazineWidth != kTovikWidth)
            Fail("The magazine width for Tovik rectifiers must equal 6.");
        if (AnyRackAbove(p, kTovikPerRack))
            Fail("The magazines per rack for Tovik rectifiers cannot be greater than 6.");
        if (total > kTovikMost)
            Fail("The total number of magazines for Tovik rectifiers cannot be greater than 12.");
        break;
    // Only the general rules on rack count and empty racks apply to this size.
    case rsKremm:
        break;
    case rsMarsuV:
        if (p.MagazineWidth > kMarsuVMostWidth)
            Fail("The magazine width for Marsu rectifiers cannot be greater than 6.");
        if (p.RackCount > kMarsuMostRacks)
            Fail("The rack count for Marsu rectifiers cannot be greater than 6.");
        if (AnyRackAbove(p, kMarsuVPerRack))
            Fail("The magazines per rack for Marsu rectifiers cannot be greater than 9.");
        // The total binds before the racks are full: racks of 9, 9 and 3 pass, 9, 9 and 4 do not,
        // although each rack is within its own limit.
        if (total > kMarsuVMost)
            Fail("The total number of magazines for Marsu vertical rectifiers cannot be greater than 21.");
        break;
    case rsMarsuH:
        if (p.MagazineWidth > kMarsuHMostWidth)
            Fail("The magazine width for Marsu horizontal rectifiers cannot be greater than 2.");
        if (p.RackCount > kMarsuMostRacks)
            Fail("The rack count for Marsu rectifiers cannot be greater than 6.");
        if (AnyRackAbove(p, kMarsuHPerRack))
            Fail("The magazines per rack for Marsu horizontal rectifiers cannot be greater than 12.");
        if (total > kMarsuHMost)
            Fail("The total number of magazines for Marsu rectifiers cannot be greater than 63.");
        break;
    }
}

}  // namespace

TFyrnar3RackLayout::TFyrnar3RackLayout(IFyrnaDevice& device) : TFyrnaRackLayout(device, QStringLiteral("TFyrnar3RackLayout")) {}

void TFyrnar3RackLayout::MibSpecAvailable()
{
    const TIMibSpec* spec = Device().GetConfigMibSpec();
    FHasLayout = spec && spec->HasMibTableColumn(kLayoutColumn);
    static const std::array<TFyrnaObjectRow, 2> rows{{
        {.Name = "ceds-Value", .Kind = TFyrnaObjectKind::Config, .Cell = 1, .OnlyWhenPresent = true},
        {.Name = "crecta-Rectifiers-Per-Unit", .Kind = TFyrnaObjectKind::Config, .OnlyWhenPresent = true},
    }};
    std::array<TMibObject*, 2> bound{};
    // The results come back in row order, which the two assignments below rely on.
    BindObjects(rows, bound);
    FLayoutObject = bound[0];
    FPerUnit = bound[1];
}

void TFyrnar3RackLayout::DestroyMibObjects()
{
    // Clearing the flag lets the automatic sizing run again once the objects have been bound anew.
    FSizeSetAutomatically = false;
    FLayoutObject = nullptr;
    FPerUnit = nullptr;
}

bool TFyrnar3RackLayout::CanEdit() const
{
    return Rps().IsOnline();
}

int TFyrnar3RackLayout::GetRectifiersPerUnit() const
{
    return FyrnaRoundedValue(FPerUnit);
}

void TFyrnar3RackLayout::Config2Changed()
{
    // Only a change re-arms the automatic sizing. Config2Available leaves the flag alone, so an
    // unchanged poll does not repeat it.
    FSizeSetAutomatically = false;
    ReadControllerLayout();
}

void TFyrnar3RackLayout::Config2Available()
{
    ReadControllerLayout();
}

void TFyrnar3RackLayout::ReadControllerLayout()
{
    TRackLayout decoded;
    // A missing or undecodable record leaves the stored layout as it is.
    if (!FHasLayout || !FLayoutObject || !DecodeRackLayout(*FLayoutObject, decoded))
        return;
    const TLayoutFields before{RectifierSize, RackCount, MagazineWidth, MagazinesPerRack, RightToLeft};
    // A size code beyond the table is read as its last entry, which keeps the index in range.
    TLayoutFields f{kSizeCodeToRectifierSize[std::min<size_t>(decoded.SizeCode, kRackSizeCodeCount - 1)], decoded.RackCount,
                    decoded.MagazineWidth, decoded.MagazinesPerRack, decoded.RightToLeft};
    // The correction comes before the comparison, so a record that needs correcting at every poll
    // is saved once and not each time.
    Correct(f, GetRectifiersPerUnit());
    RectifierSize = f.Size;
    RackCount = f.RackCount;
    MagazineWidth = f.Width;
    MagazinesPerRack = f.Magazines;
    RightToLeft = f.RightToLeft;
    if (!(f == before))
        SaveRpsList();
}

void TFyrnar3RackLayout::SetSizeAutomatically()
{
    if (FSizeSetAutomatically)
        return;
    // Set before the work is done, so the one run is used up even when the threshold is 0 or the
    // size already fits.
    FSizeSetAutomatically = true;
    const int threshold = GetAppConfig().GetMediumLargeRectifierPowerThreshold();
    if (threshold == 0)
        return;
    bool large = false;
    if (const TFyrnaRectifiers* rectifiers = Device().GetRectifiers()) {
        for (int number = 1; number <= rectifiers->GetCount(); ++number) {
            const TFyrnaRectifier* rectifier = rectifiers->GetRectifier(number);
            if (rectifier && rectifier->IsFitted()) {
                // The first fitted rectifier decides for all. A limit equal to the threshold still
                // counts as medium, and so does finding no fitted rectifier.
                large = FyrnaNumericValue(rectifier->Value(TFyrnaRectifier::rvPowerLimit)) > static_cast<float>(threshold);
                break;
            }
        }
    }
    // A result of not large agrees with every size except rsLarge, so Tovik, Kremm and Marsu
    // layouts are left alone in that case. A large result replaces any of them.
    if (large == (RectifierSize == rsLarge))
        return;
    const int perUnit = GetRectifiersPerUnit();
    RackCount = 1;
    MagazinesPerRack.fill(0);
    if (large) {
        RectifierSize = rsLarge;
        MagazineWidth = 1;
        // One per unit allows the full 15 magazines, 8 per unit gives 8, and 20 per unit is held
        // at 15.
        MagazinesPerRack[0] = perUnit == 1 ? kMostLargePerRack : std::min(perUnit, kMostLargePerRack);
    } else {
        RectifierSize = rsMedium;
        MagazineWidth = perUnit == 1 ? 3 : std::min(perUnit, kMostMediumPerRack);
        MagazinesPerRack[0] = kMostMediumPerRack;
    }
    SaveRpsList();
    WriteToController();
}

void TFyrnar3RackLayout::WriteToController()
{
    if (!FHasLayout || !FLayoutObject)
        return;
    const TRackLayout layout{.SizeCode = kRectifierSizeToSizeCode[static_cast<size_t>(RectifierSize)],
                             .RackCount = RackCount,
                             .MagazineWidth = MagazineWidth,
                             .MagazinesPerRack = MagazinesPerRack,
                             .RightToLeft = RightToLeft,
                             .OptionB = false,
                             .OptionC = false};
    // The copy goes with the command; a layout that cannot be encoded frees it here.
    std::unique_ptr<TMibObject> copy = TMibObject::CreateClone(*FLayoutObject);
    // Encoding goes into the clone, so the bound object keeps the value last read while the
    // command waits.
    EncodeRackLayout(*copy, layout);
    auto command = std::make_unique<TCSetConfigMibObject>(FLayoutObject, std::move(copy));
    command->SessionKind = skConnectNow;
    Rps().AddCommand(std::move(command));
}

bool TFyrnar3RackLayout::ValidateProperties(const TRackLayoutProperties& props)
{
    // While the per-unit value is unread the maximum is 0, so every medium or large layout is
    // refused.
    const int perUnit = GetRectifiersPerUnit();
    try {
        Check(props, perUnit, FyrnaMaxRectifiers(perUnit));
    } catch (const ERackLayoutError& e) {
        return Refuse(e.Text());
    }
    return true;
}

void TFyrnar3RackLayout::SetProperties(const TRackLayoutProperties& props)
{
    // The base class goes first because WriteToController takes the layout from the element's
    // fields, not from the argument.
    TFyrnaRackLayout::SetProperties(props);
    WriteToController();
}

}  // namespace ovd
