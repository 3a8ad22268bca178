/*
 * Keeps a device's rack layout (rectifier size, racks, magazines per rack, width and direction)
 * and stores it in the RPS list's stream. Reading accepts older list versions and then normalises
 * the members; writing normalises copies, so stored layouts follow the same limits without
 * changing the object. Checking and applying a change are separate: ValidateProperties only judges
 * and SetProperties only stores and saves. The base class turns every change down, and the release
 * 2 class accepts those within its limits.
 */
#include "devices/fyrna/FyrnaRackLayout.h"

#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/Writer.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"

#include <algorithm>
#include <numeric>

namespace ovd {
namespace {

using enum TRectifierSize;

// List versions from which the layout stores its magazine width and racks, and its direction.
constexpr int kFirstListWithWidth = 10;
constexpr int kFirstListWithDirection = 11;
// Older lists stored the magazines of three racks.
constexpr int kOldListRacks = 3;
constexpr int kDefaultMagazines = 6;
constexpr int kMediumWidth = 3;

// Release 2's limits.
constexpr int kR2Width = 3;
constexpr int kR2MostRacks = 3;
constexpr int kR2MostMagazinesPerRack = 6;
// Less than the 18 that three racks of 6 would hold, so the total needs a check of its own.
constexpr int kR2MostMagazines = 16;

// Rack count 1..18 (a damaged file may hold any count); width 0 becomes 3 for medium rectifiers
// and 1 for the others; an empty rack in use gets 6 magazines.
void NormaliseLayout(TRectifierSize size, int& rackCount, int& width, TMagazinesPerRack& magazines)
{
    // Clamped first because the loop below uses the count to index the array: 0 becomes 1 and 40
    // becomes 18.
    rackCount = std::clamp(rackCount, 1, kMaxRackCount);
    if (width == 0)
        width = size == rsMedium ? kMediumWidth : 1;
    // Only racks in use are filled: two racks with 0 and 4 magazines become 6 and 4, and a third
    // stays as it was.
    for (int rack = 0; rack < rackCount; ++rack) {
        if (magazines[static_cast<size_t>(rack)] == 0)
            magazines[static_cast<size_t>(rack)] = kDefaultMagazines;
    }
}

}  // namespace

TFyrnaRackLayout::TFyrnaRackLayout(IFyrnaDevice& device, QString className)
    : TFyrnaElement(device), FClassName(std::move(className))
{
}

TRackLayoutProperties TFyrnaRackLayout::GetProperties() const
{
    return {.Name = Rps().Name,
            .RectifierSize = RectifierSize,
            .RackCount = RackCount,
            .MagazineWidth = MagazineWidth,
            .MagazinesPerRack = MagazinesPerRack,
            .RightToLeft = RightToLeft,
            .AllowedSizes = {rsMedium, rsLarge, rsTovik, rsMarsuV, rsMarsuH}};
}

bool TFyrnaRackLayout::ValidateProperties(const TRackLayoutProperties& props)
{
    (void)props;
    // A layout without rules of its own accepts no change, and no message is shown.
    return false;
}

void TFyrnaRackLayout::SetProperties(const TRackLayoutProperties& props)
{
    // Taken over as given, with neither validation nor normalising, so the members may differ from
    // what WriteToStream stores.
    RectifierSize = props.RectifierSize;
    RackCount = props.RackCount;
    MagazineWidth = props.MagazineWidth;
    MagazinesPerRack = props.MagazinesPerRack;
    RightToLeft = props.RightToLeft;
    SaveRpsList();
}

void TFyrnaRackLayout::SaveRpsList() const
{
    // Nothing is saved during start-up, and a device that belongs to no list has no file to save
    // to.
    if (IsStartingUp())
        return;
    if (TRpsList* list = Rps().OwnerList())
        list->SaveToFile();
}

bool TFyrnaRackLayout::Refuse(const QString& text)
{
    // The fixed result lets a validator show the reason and refuse in a single return.
    ShowInformationBox(text);
    return false;
}

int TFyrnaRackLayout::GetMagazineCount(int rack) const
{
    // Racks count from 1 and the array from 0, so rack 1 reads entry 0. Rack 0 or 19 gives 0
    // magazines.
    return rack >= 1 && rack <= kMaxRackCount ? MagazinesPerRack[static_cast<size_t>(rack - 1)] : 0;
}

int TFyrnaRackLayout::GetMaxMagazinesPerRack() const
{
    // Without racks the range below would be empty and have no largest element to read, so -1 is
    // returned.
    if (RackCount <= 0)
        return -1;
    // RackCount can be set without normalising, so the range is kept inside the array here as
    // well.
    const int racks = std::min(RackCount, kMaxRackCount);
    return *std::max_element(MagazinesPerRack.begin(), MagazinesPerRack.begin() + racks);
}

void TFyrnaRackLayout::Normalise()
{
    NormaliseLayout(RectifierSize, RackCount, MagazineWidth, MagazinesPerRack);
}

void TFyrnaRackLayout::ReadFromStream(TReader& reader, int listVersion)
{
    const std::int32_t size = reader.ReadInteger();
    // Checked before the cast, so a damaged number never becomes an enum value outside the known
    // sizes.
    if (size < 0 || size >= kRectifierSizeCount)
        throw EReadError(TranslateText(QStringLiteral("RackLayout RectifierSize stored with incorrect value.")));
    RectifierSize = static_cast<TRectifierSize>(size);
    RackCount = reader.ReadInteger();
    // The stream may hold fewer racks than the object did, and counts left from before must not
    // survive.
    MagazinesPerRack.fill(0);
    // Old lists hold three counts whatever the rack count says, and no width. MagazineWidth then
    // keeps its value, and Normalise replaces it if that is 0.
    if (listVersion < kFirstListWithWidth) {
        for (int rack = 0; rack < kOldListRacks; ++rack)
            MagazinesPerRack[static_cast<size_t>(rack)] = reader.ReadInteger();
    } else {
        MagazineWidth = reader.ReadInteger();
        // Every stored count is read, so the stream stays in step; racks beyond 18 are dropped.
        for (int rack = 0; rack < RackCount; ++rack) {
            const std::int32_t magazines = reader.ReadInteger();
            if (rack < kMaxRackCount)
                MagazinesPerRack[static_cast<size_t>(rack)] = magazines;
        }
    }
    if (listVersion >= kFirstListWithDirection)
        RightToLeft = reader.ReadBoolean();
    // Must come before the loop below, which uses RackCount as an index and relies on it being 1
    // to 18.
    Normalise();
    // Clears counts of racks not in use. An old list with one rack and the counts 6, 4, 2 keeps
    // the 6 and drops the others.
    for (int rack = RackCount; rack < kMaxRackCount; ++rack)
        MagazinesPerRack[static_cast<size_t>(rack)] = 0;
}

void TFyrnaRackLayout::WriteToStream(TWriter& writer) const
{
    int rackCount = RackCount;
    int width = MagazineWidth;
    TMagazinesPerRack magazines = MagazinesPerRack;
    NormaliseLayout(RectifierSize, rackCount, width, magazines);
    // ReadFromStream begins with the rectifier size, so this name has to be consumed before it is
    // called.
    writer.WriteIdent(FClassName);
    writer.WriteInteger(static_cast<std::int32_t>(RectifierSize));
    writer.WriteInteger(rackCount);
    writer.WriteInteger(width);
    // Writes as many counts as the number stored above, which is what the reading loop expects.
    // The order is the one read for list versions from 11 on.
    for (int rack = 0; rack < rackCount; ++rack)
        writer.WriteInteger(magazines[static_cast<size_t>(rack)]);
    writer.WriteBoolean(RightToLeft);
}

TFyrnar2RackLayout::TFyrnar2RackLayout(IFyrnaDevice& device) : TFyrnaRackLayout(device, QStringLiteral("TFyrnar2RackLayout")) {}

bool TFyrnar2RackLayout::ValidateProperties(const TRackLayoutProperties& props)
{
    // The first broken rule jumps to the handler below, so a refusal ends in a message box and a
    // false result, not in an exception for the caller.
    try {
        if (props.RectifierSize != rsMedium)
            throw ERackLayoutError(TranslateText(QStringLiteral("Fyrna Release 2 only supports medium rectifiers.")));
        if (props.MagazineWidth != kR2Width)
            throw ERackLayoutError(TranslateFormat(QStringLiteral("Fyrna Release 2 only supports a magazine width of %d."), {kR2Width}));
        if (props.RackCount < 1)
            throw ERackLayoutError(TranslateText(QStringLiteral("The rack count must be greater than 0.")));
        if (props.RackCount > kR2MostRacks)
            throw ERackLayoutError(TranslateFormat(QStringLiteral("Fyrna Release 2 does not support more than %d racks."), {kR2MostRacks}));
        // Formed only after the count is known to be 1 to 3, so the end stays inside the array.
        const auto racks = props.MagazinesPerRack.begin() + props.RackCount;
        const bool rackTooFull = std::any_of(props.MagazinesPerRack.begin(), racks, [](int m) { return m > kR2MostMagazinesPerRack; });
        // Racks of 6, 6 and 5 pass the limit per rack but total 17 and are refused; 6, 6 and 4
        // make 16 and pass.
        const bool tooMany = std::accumulate(props.MagazinesPerRack.begin(), racks, 0) > kR2MostMagazines;
        // Both magazine rules are tested before refusing, so 7, 6 and 6 (19 in total) shows both
        // texts in one message.
        QStringList texts;
        if (rackTooFull)
            texts << TranslateText(QStringLiteral("The rack layout for medium rectifiers can only contain 6 magazines per rack."));
        if (tooMany)
            texts << TranslateText(QStringLiteral("Fyrna Release 2 only supports a total of 16 magazines."));
        if (!texts.isEmpty())
            throw ERackLayoutError(texts.join(QLatin1Char(' ')));
    } catch (const ERackLayoutError& e) {
        return Refuse(e.Text());
    }
    return true;
}

}  // namespace ovd
