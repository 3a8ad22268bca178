// The Fyrna rack layouts without a line: the stored form of each list version, the rules of
// releases 2 and 3 with their messages, and the properties the rack-layout page gets.

#include "FyrnaWorld.h"

#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/fyrna/FyrnaPendingChangeElement.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaSystem.h"
#include "devices/fyrna/FyrnaSystemAnalogs.h"
#include "devices/fyrna/Fyrnar3RackLayout.h"
#include "devices/fyrna/Fyrnar3Rectifiers.h"

#include <gtest/gtest.h>
#include <optional>
#include <typeinfo>

namespace ovd::test {
namespace {

using enum TRectifierSize;
// Written straight after a layout's fields. Reading it back shows that the layout took exactly its
// own fields from the stream, since one integer too few or too many would put another value, or
// the end of the data, in its place.
constexpr std::int32_t kSentinel = 4711;

// Turns plain numbers into the two inputs a layout takes, a stored stream and a property record,
// and reduces a validation to the text it showed, so that each test can be a table of cases.
class FyrnaRackLayouts : public FyrnaWorld {
protected:
    // The layout's fields as an older list stored them, followed by the sentinel.
    static QByteArray Stored(const std::vector<std::int32_t>& integers, std::optional<bool> rightToLeft)
    {
        QByteArray bytes;
        {
            // The writer's scope ends before the array is returned, so no writer is still attached
            // to the bytes the caller gets.
            TWriter writer(bytes);
            for (std::int32_t value : integers)
                writer.WriteInteger(value);
            // Only the list version 11 cases pass a direction. For 9 and 10 no boolean is written,
            // and the sentinel follows the integers directly.
            if (rightToLeft)
                writer.WriteBoolean(*rightToLeft);
            writer.WriteInteger(kSentinel);
        }
        return bytes;
    }
    static TRackLayoutProperties Props(TRectifierSize size, int width, std::vector<int> racks)
    {
        TRackLayoutProperties props;
        props.RectifierSize = size;
        props.RackCount = static_cast<int>(racks.size());
        props.MagazineWidth = width;
        // RackCount keeps the full number asked for, while the copy stops at the end of the fixed
        // array. The release 3 case of nineteen racks can thus carry a count that is too high
        // without writing past the array.
        for (size_t i = 0; i < racks.size() && i < props.MagazinesPerRack.size(); ++i)
            props.MagazinesPerRack[i] = racks[i];
        return props;
    }
    // The one information box the validation showed; empty when it accepted.
    QString Refusal(TFyrnaRackLayout& layout, const TRackLayoutProperties& props)
    {
        // Entries of an earlier case would otherwise be counted below as messages of this one.
        Messages.Entries.clear();
        const bool accepted = layout.ValidateProperties(props);
        // Both directions are checked: a refusal shows exactly one message, even when two rules
        // are joined in it, and an accepted layout shows none.
        EXPECT_EQ(Messages.Entries.size(), accepted ? 0u : 1u);
        if (accepted)
            return {};
        EXPECT_EQ(Messages.Entries.front().Kind, TUserMessageKind::Information);
        return Messages.Entries.front().Text;
    }
};

TEST_F(FyrnaRackLayouts, EachListVersionIsReadInStepAndNormalised)
{
    // Integers holds the fields in stored order. Versions 10 and 11 have size, rack count, width,
    // then one integer per rack. Version 9 has no width and always three racks: {1, 2, 4, 0, 7} is
    // size 1, two racks, then 4, 0 and 7. The 0 becomes 6, and the 7 is read but dropped, because
    // the third rack is not in use.
    struct TCase {
        int ListVersion;
        std::vector<std::int32_t> Integers;
        std::optional<bool> RightToLeft;
        TRectifierSize Size;
        int RackCount;
        int Width;
        TMagazinesPerRack Racks;
    };
    TMagazinesPerRack eighteen{};
    eighteen.fill(2);
    // Size 2, a count of 25 and width 0, followed by 25 racks of 2. A reader that stopped after
    // the 18 racks it keeps would find a 2 where the sentinel is expected.
    std::vector<std::int32_t> damaged{2, 25, 0};
    for (int rack = 0; rack < 25; ++rack)
        damaged.push_back(2);
    const TCase cases[] = {
        // Before 10: three racks, the width keeps its default; an empty rack in use gets 6.
        {9, {1, 2, 4, 0, 7}, std::nullopt, rsLarge, 2, 3, {4, 6}},
        // 10: no rack count becomes one rack of 6; width 0 is 3 for medium rectifiers.
        {10, {0, 0, 0}, std::nullopt, rsMedium, 1, 3, {6}},
        {11, {4, 3, 0, 5, 0, 9}, true, rsMarsuV, 3, 1, {5, 6, 9}},
        // A damaged count: all 25 are read, 18 racks kept.
        {11, damaged, false, rsTovik, 18, 1, eighteen},
    };
    TFyrna& rps = Bound(50, 38);
    for (const TCase& c : cases) {
        // A layout of its own for each case, apart from the one the device holds, so no field is
        // left over from the case before.
        TFyrnaRackLayout layout(rps);
        const QByteArray bytes = Stored(c.Integers, c.RightToLeft);
        TReader reader(bytes);
        layout.ReadFromStream(reader, c.ListVersion);
        EXPECT_EQ(reader.ReadInteger(), kSentinel) << c.ListVersion;
        EXPECT_EQ(layout.RectifierSize, c.Size) << c.ListVersion;
        EXPECT_EQ(layout.RackCount, c.RackCount) << c.ListVersion;
        EXPECT_EQ(layout.MagazineWidth, c.Width) << c.ListVersion;
        EXPECT_EQ(layout.MagazinesPerRack, c.Racks) << c.ListVersion;
        // A version that stores no direction must leave the layout left to right.
        EXPECT_EQ(layout.RightToLeft, c.RightToLeft.value_or(false)) << c.ListVersion;

        // Written and read back as the current version: the same layout.
        QByteArray written;
        {
            TWriter writer(written);
            layout.WriteToStream(writer);
        }
        TReader again(written);
        // WriteToStream puts the class name before the fields, but ReadFromStream starts at the
        // fields. The name has to be taken off first, as the loader of a list would do.
        EXPECT_EQ(again.ReadIdent(), QStringLiteral("TFyrnaRackLayout"));
        TFyrnaRackLayout copy(rps);
        copy.ReadFromStream(again, TRpsList::kFileVersion);
        // The copy is compared with the normalised layout, not with the stored integers: a 0 that
        // became 6 has to come back as 6.
        EXPECT_EQ(copy.GetProperties().MagazinesPerRack, layout.MagazinesPerRack);
        EXPECT_EQ(copy.RackCount, layout.RackCount);
        EXPECT_EQ(copy.RightToLeft, layout.RightToLeft);
    }

    TFyrnaRackLayout layout(rps);
    // A first integer of 6 is no accepted rectifier size. The reader must throw instead of falling
    // back to a default, as it does for a zero width or rack count.
    const QByteArray bad = Stored({6, 1}, std::nullopt);
    TReader reader(bad);
    try {
        layout.ReadFromStream(reader, 11);
        // Reached only if nothing was thrown. FAIL returns from the test without throwing, so the
        // handler below does not see it.
        FAIL() << "read";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("RackLayout RectifierSize stored with incorrect value."));
    }
}

TEST_F(FyrnaRackLayouts, DefaultsAndWhatThePageIsOffered)
{
    TFyrna& rps = Bound(50, 38);
    rps.Name = QStringLiteral("Site 7");
    ASSERT_NE(rps.RackLayout, nullptr);
    const TFyrnaRackLayout& layout = *rps.RackLayout;
    const TRackLayoutProperties props = layout.GetProperties();
    EXPECT_EQ(props.Name, QStringLiteral("Site 7"));
    EXPECT_EQ(props.RectifierSize, rsMedium);
    EXPECT_EQ(props.RackCount, 1);
    EXPECT_EQ(props.MagazineWidth, 3);
    // The braces set the first rack to 6 and the rest of the array to zero, so the comparison also
    // proves that the unused racks are empty.
    EXPECT_EQ(props.MagazinesPerRack, TMagazinesPerRack{6});
    EXPECT_EQ(props.AllowedSizes, (std::vector{rsMedium, rsLarge, rsTovik, rsMarsuV, rsMarsuH}));
    EXPECT_EQ(layout.GetMaxMagazinesPerRack(), 6);
    // A rack beyond the single one in use counts as having no magazines; asking for it is no
    // error.
    EXPECT_EQ(layout.GetMagazineCount(19), 0);
    // The first release's layout is not edited.
    EXPECT_FALSE(layout.CanEdit());
    // These are the layout's own unchanged values, so the refusal comes from the release and not
    // from a bad value.
    EXPECT_FALSE(rps.RackLayout->ValidateProperties(props));
}

TEST_F(FyrnaRackLayouts, Release2RulesInOrderWithTheJoinedPair)
{
    const QString perRack = QStringLiteral("The rack layout for medium rectifiers can only contain 6 magazines per rack.");
    const QString total = QStringLiteral("Fyrna Release 2 only supports a total of 16 magazines.");
    struct TCase {
        TRackLayoutProperties Props;
        QString Text;
    };
    // The first rows break several rules at once to fix the order: large, width 4 and no racks
    // reports only the size, and medium, width 4 and no racks only the width. The last two rules
    // are both tested: {7, 6, 6} has a rack above 6 and a total of 19, so both sentences appear,
    // joined by a space. {6, 6, 5} makes 17 and fails the total alone, while {6, 6, 4} makes
    // exactly 16 and passes.
    const TCase cases[] = {
        {Props(rsLarge, 4, {}), QStringLiteral("Fyrna Release 2 only supports medium rectifiers.")},
        {Props(rsMedium, 4, {}), QStringLiteral("Fyrna Release 2 only supports a magazine width of 3.")},
        {Props(rsMedium, 3, {}), QStringLiteral("The rack count must be greater than 0.")},
        {Props(rsMedium, 3, {1, 1, 1, 1}), QStringLiteral("Fyrna Release 2 does not support more than 3 racks.")},
        {Props(rsMedium, 3, {6, 6, 5}), total},
        {Props(rsMedium, 3, {7, 1}), perRack},
        {Props(rsMedium, 3, {7, 6, 6}), perRack + QLatin1Char(' ') + total},
        {Props(rsMedium, 3, {6, 6, 4}), QString()},
    };
    TFyrna& rps = Bound(60, 40);
    TFyrnaRackLayout& layout = *rps.RackLayout;
    // Release 2 can be edited without a connection, unlike release 3 in the next test.
    EXPECT_TRUE(layout.CanEdit());
    for (const TCase& c : cases)
        EXPECT_EQ(Refusal(layout, c.Props), c.Text) << c.Text.toStdString();
}

TEST_F(FyrnaRackLayouts, Release3RulesFirstFailureShown)
{
    // PerUnit is the rectifiers per unit the controller is taken to report, which some limits
    // depend on. An empty Text means the layout is accepted.
    struct TCase {
        int PerUnit;
        TRackLayoutProperties Props;
        const char* Text;
    };
    // The general rules come first: racks {2, 0} with width 0 report the empty rack, not the
    // width. Within a size the fixed limit precedes the one from PerUnit: width 5 with PerUnit 1
    // breaks both and reports 4, and 16 large magazines with PerUnit 1 report 15. Totals are
    // tested one above the limit for Tovik (6+6+1 = 13), Marsu vertical (9+9+4 = 22) and Marsu
    // horizontal (5*12+4 = 64). Kremm has no limits of its own, so 99 by 99 passes.
    const TCase cases[] = {
        {3, Props(rsMedium, 3, {}), "The rack count must be greater than 0."},
        {3, Props(rsMedium, 3, std::vector<int>(19, 1)), "The rack count cannot be greater than 18."},
        {3, Props(rsMedium, 0, {2, 0}), "The magazines per rack must be greater than 0."},
        {3, Props(rsMedium, 0, {2}), "The magazine width must be greater than 0."},
        {2, Props(rsMedium, 3, {2}), "The magazine width for medium rectifiers cannot be greater than the value of rectifiers per unit (2)."},
        {1, Props(rsMedium, 5, {2}), "The magazine width for medium rectifiers cannot be greater than 4."},
        {3, Props(rsMedium, 3, {7}), "The magazines per rack for medium rectifiers cannot be greater than 6."},
        // 96 rectifiers, width 3: at most Trunc(48 / 3 + 0.9) = 16 magazines.
        {3, Props(rsMedium, 3, {6, 6, 5}),
         "The total number of magazines for medium rectifiers cannot be greater than 16 (48 rectifiers divided by the magazine width)."},
        {3, Props(rsMedium, 3, {6, 6, 4}), ""},
        {3, Props(rsLarge, 2, {1}), "The magazine width for large rectifiers must equal 1."},
        {3, Props(rsLarge, 1, {4}), "The magazines per rack for large rectifiers cannot be greater than the value of rectifiers per unit (3)."},
        {1, Props(rsLarge, 1, {16}), "The magazines per rack for large rectifiers cannot be greater than 15."},
        {33, Props(rsLarge, 1, {15, 15, 5}), "The total number of magazines for large rectifiers cannot be greater than 33."},
        {3, Props(rsTovik, 5, {1}), "The magazine width for Tovik rectifiers must equal 6."},
        {3, Props(rsTovik, 6, {7}), "The magazines per rack for Tovik rectifiers cannot be greater than 6."},
        {3, Props(rsTovik, 6, {6, 6, 1}), "The total number of magazines for Tovik rectifiers cannot be greater than 12."},
        {3, Props(rsKremm, 99, {99}), ""},
        {3, Props(rsMarsuV, 7, {1}), "The magazine width for Marsu rectifiers cannot be greater than 6."},
        {3, Props(rsMarsuV, 6, std::vector<int>(7, 1)), "The rack count for Marsu rectifiers cannot be greater than 6."},
        {3, Props(rsMarsuV, 6, {10}), "The magazines per rack for Marsu rectifiers cannot be greater than 9."},
        {3, Props(rsMarsuV, 6, {9, 9, 4}), "The total number of magazines for Marsu vertical rectifiers cannot be greater than 21."},
        {3, Props(rsMarsuH, 3, {1}), "The magazine width for Marsu horizontal rectifiers cannot be greater than 2."},
        {3, Props(rsMarsuH, 2, std::vector<int>(7, 1)), "The rack count for Marsu rectifiers cannot be greater than 6."},
        {3, Props(rsMarsuH, 2, {13}), "The magazines per rack for Marsu horizontal rectifiers cannot be greater than 12."},
        {3, Props(rsMarsuH, 2, {12, 12, 12, 12, 12, 4}), "The total number of magazines for Marsu rectifiers cannot be greater than 63."},
    };
    TFyrna& rps = Bound(130, 40);
    // The cast throws if the device did not get the release 3 layout, which ends the test before
    // any rule is tried.
    auto& layout = dynamic_cast<TFyrnar3RackLayout&>(*rps.RackLayout);
    // Not online: not to be edited.
    EXPECT_FALSE(layout.CanEdit());
    TMibObject* perUnit = dynamic_cast<TFyrnar3Rectifiers&>(*rps.Rectifiers).PerUnitObject();
    for (const TCase& c : cases) {
        // The layout looks the value up at each validation, so changing it between cases is enough
        // and the device need not be built again.
        perUnit->SetIntegerValue(c.PerUnit);
        // An accepted layout gives a null QString, which Qt compares as equal to the empty text.
        EXPECT_EQ(Refusal(layout, c.Props), QLatin1String(c.Text)) << c.Text;
    }
}

TEST_F(FyrnaRackLayouts, ReleasesComeBackFromTheListFileWithTheirLayoutsAndElementOrder)
{
    // The identity already names the versions, so the list creates the class of the release at
    // once, with no session needed.
    TFyrna& r2 = dynamic_cast<TFyrna&>(GetRpsList().AddNewRps(Identity(60, 39)));
    r2.RackLayout->RackCount = 2;
    r2.RackLayout->MagazinesPerRack = {5, 4};
    TFyrna& r4 = dynamic_cast<TFyrna&>(GetRpsList().AddNewRps(Identity(200, 106)));
    // Size, width, racks and direction all differ from the defaults, so a field lost in the file
    // would show after loading.
    r4.RackLayout->RectifierSize = rsMarsuH;
    r4.RackLayout->MagazineWidth = 2;
    r4.RackLayout->MagazinesPerRack = {12};
    r4.RackLayout->RightToLeft = true;
    // The ids are kept because loading creates new objects; r2 and r4 must not be used after the
    // reset.
    const int id2 = r2.RpsId;
    const int id4 = r4.RpsId;
    GetRpsList().SaveToFile();
    // Empties the list in memory, so that what is found below can only have come from the file.
    ResetRpsList();
    GetRpsList().LoadFromFile();

    TFyrna& back2 = Listed(id2);
    TFyrna& back4 = Listed(id4);
    // typeid compares the exact class, where a cast to TFyrna would accept any release.
    EXPECT_EQ(typeid(back2), typeid(TFyrnar2));
    EXPECT_EQ(typeid(*back2.RackLayout), typeid(TFyrnar2RackLayout));
    EXPECT_EQ(back2.RackLayout->RackCount, 2);
    // The outer parentheses keep the macro from taking the comma between the braces as the start
    // of another argument.
    EXPECT_EQ(back2.RackLayout->MagazinesPerRack, (TMagazinesPerRack{5, 4}));
    // Release 4 has no layout class of its own and uses that of release 3.
    EXPECT_EQ(typeid(*back4.RackLayout), typeid(TFyrnar3RackLayout));
    EXPECT_EQ(back4.RackLayout->RectifierSize, rsMarsuH);
    EXPECT_EQ(back4.RackLayout->MagazineWidth, 2);
    EXPECT_EQ(back4.RackLayout->MagazinesPerRack, TMagazinesPerRack{12});
    EXPECT_TRUE(back4.RackLayout->RightToLeft);

    // The layout read with the device is the only one.
    int layouts = 0;
    // The cast also counts derived layouts, so one made by the constructor and left beside the
    // loaded one would give 2.
    for (TRpsElement* element : back4.Elements)
        layouts += dynamic_cast<TFyrnaRackLayout*>(element) ? 1 : 0;
    EXPECT_EQ(layouts, 1);

    // Made anew: releases 3 and 4 put their layout, system and rectifiers first, release 2 its
    // system first and its layout and rectifiers after the base list.
    auto position = [](const TFyrna& rps, const TRpsElement* element) { return rps.Elements.indexOf(element); };
    for (int configVersion : {130, 200}) {
        const TFyrna& rps = dynamic_cast<TFyrna&>(GetRpsList().AddNewRps(Identity(configVersion, 40)));
        // indexOf gives -1 for an element that is not in the list, so these positions prove
        // membership as well as order.
        EXPECT_EQ(position(rps, rps.RackLayout), 0);
        EXPECT_EQ(position(rps, rps.System), 1);
        // Release 4 has one more element between its system and its rectifiers, which moves them
        // from 2 to 3.
        EXPECT_EQ(position(rps, rps.Rectifiers), configVersion == 130 ? 2 : 3);
        EXPECT_GT(position(rps, rps.PendingChange), position(rps, rps.Rectifiers));
    }
    const TFyrna& r2new = dynamic_cast<TFyrna&>(GetRpsList().AddNewRps(Identity(60, 40)));
    EXPECT_EQ(position(r2new, r2new.System), 0);
    // Counted from the end, so the check holds however many elements the base list has.
    EXPECT_EQ(position(r2new, r2new.RackLayout), r2new.Elements.size() - 2);
    EXPECT_EQ(position(r2new, r2new.Rectifiers), r2new.Elements.size() - 1);
}

}  // namespace
}  // namespace ovd::test
