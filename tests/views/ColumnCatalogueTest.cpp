/*
 * Compares the column catalogue with literal tables: the column rows, the layout of each query
 * kind, the decimals per column and model, and the lookup names with their ranks. Names are
 * translated at the moment they are asked for, but ranks come from orders that BuildLookupOrders
 * made earlier. The registered dictionary and those orders outlive a single call, so a test that
 * swaps the dictionary also has to leave the orders rebuilt for the next one.
 */
#include "core/Translations.h"
#include "views/ColumnCatalogue.h"

#include <QMap>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Translations the test chooses, registered as the main window's dictionary while it lives.
class TMapDictionary : public ITextDictionary {
public:
    // Texts is filled before the object registers itself, so a lookup finds the whole map. The
    // destructor registers no dictionary instead of an earlier one, so only one of these should
    // live at a time.
    explicit TMapDictionary(QMap<QString, QString> texts) : Texts(std::move(texts)) { SetMainWindowDictionary(this); }
    ~TMapDictionary() override { SetMainWindowDictionary(nullptr); }
    bool GetActive() const override { return true; }
    // A text without an entry comes back unchanged, so a test lists only the words it wants to
    // differ.
    QString Translate(const QString& s) const override { return Texts.value(s, s); }
    QMap<QString, QString> Texts;
};

class ColumnCatalogueTest : public ::testing::Test {
protected:
    // Runs after the test body, when a local TMapDictionary is already gone, so the orders are
    // built from the untranslated names again. Without it the ranks made with "Zzz" would stay for
    // later tests.
    void TearDown() override { BuildLookupOrders(); }
};

TEST_F(ColumnCatalogueTest, EveryIdFromOneTo94HasItsRow)
{
    EXPECT_EQ(FindColumnInfo(0), nullptr);
    EXPECT_EQ(FindColumnInfo(95), nullptr);
    for (int id = 1; id <= 94; ++id) {
        const TColumnInfo* info = FindColumnInfo(id);
        // Stops the test on a missing row, because the next line reads through the pointer. The
        // sample rows further down rely on this too and look up their ids without a check.
        ASSERT_NE(info, nullptr) << id;
        EXPECT_FALSE(info->Caption.isEmpty()) << id;
    }
    struct TRow {
        int Id;
        const char* Caption;
        int Width;
        TColumnSortKind Sort;
        TFilterKind Filter;
    };
    // A bloc column's id is 60 plus the bloc number: 61 is bloc 1 and 85 is bloc 25.
    const TRow rows[] = {
        {1, "Date", 60, skFloat, fkDate},           {2, "Time", 60, skFloat, fkTime},
        {5, "Rps", 100, skText, fkRps},             {21, "Battery Temperature", 60, skFloat, fkTemperature},
        {27, "Type", 60, skInteger, fkAlarmKind},   {28, "Type", 60, skInteger, fkModelType},
        {30, "Comms Status", 180, skText, fkText},  {38, "RpsID", 0, skInteger, fkText},
        {42, "Notes", 130, skText, fkText},         {48, "Varel Analogue", 60, skFloat, fkInteger},
        {61, "Bloc 1 (V)", 60, skFloat, fkNumber},  {85, "Bloc 25 (V)", 60, skFloat, fkNumber},
        {86, "Estimated Capacity (Ah)", 60, skInteger, fkInteger},
        {94, "Discharge Number", 60, skInteger, fkInteger},
    };
    for (const TRow& row : rows) {
        const TColumnInfo* info = FindColumnInfo(row.Id);
        EXPECT_EQ(info->Caption, QString::fromLatin1(row.Caption)) << row.Id;
        EXPECT_EQ(info->Width, row.Width) << row.Id;
        EXPECT_EQ(info->SortKind, row.Sort) << row.Id;
        EXPECT_EQ(info->FilterKind, row.Filter) << row.Id;
    }
}

TEST_F(ColumnCatalogueTest, LayoutsListTheirColumnsThenZeros)
{
    const auto layout = [](int kind) {
        QList<int> ids;
        for (int position = 0; position < kColumnPositions; ++position)
            ids << LayoutColumnId(kind, position);
        // Only zeros at the end are dropped. A zero between two columns stays in the list and
        // fails the comparison.
        while (!ids.isEmpty() && ids.last() == 0)
            ids.removeLast();
        return ids;
    };
    EXPECT_EQ(layout(0), QList<int>({1, 2, 6, 4, 5, 16, 39, 42, 56}));
    EXPECT_EQ(layout(12), QList<int>({26, 29, 28, 30, 45, 46, 32, 31, 33, 34, 35, 36, 38, 42}));
    EXPECT_EQ(layout(13), QList<int>({1, 2}));
    EXPECT_EQ(layout(21), QList<int>({1, 2, 55, 92, 4, 5, 10, 7, 9, 15, 39, 42, 56}));
    // The string analogues use every position.
    const QList<int> string = layout(16);
    ASSERT_EQ(string.size(), kColumnPositions);
    EXPECT_EQ(string.mid(0, 8), QList<int>({1, 2, 55, 57, 58, 59, 60, 61}));
    // Seven fixed columns take positions 0 to 6 and blocs 1 to 25 take 7 to 31, so the last bloc
    // and the three columns after it start at 31 and end at 34.
    EXPECT_EQ(string.mid(31), QList<int>({85, 39, 56, 94}));
    EXPECT_FALSE(string.contains(0));
    for (int kind = 0; kind < kQueryKindCount; ++kind)
        EXPECT_FALSE(layout(kind).isEmpty()) << kind;
    EXPECT_EQ(LayoutColumnId(22, 0), 0);
    // Position 35 is the first one past the end and reads as 0, like an unused position.
    EXPECT_EQ(LayoutColumnId(0, 35), 0);
}

TEST_F(ColumnCatalogueTest, PrecisionDependsOnTheModel)
{
    using enum TMonitorType;
    struct TRow {
        int Column;
        TMonitorType Model;
        int Decimals;
    };
    // The same column differs by model: column 18 has 2 decimals for Fyrna, 1 for Lisko and none
    // for Morra.
    const TRow rows[] = {{18, Fyrna, 2}, {18, Lisko, 1}, {18, Morra, 0}, {18, Eskel_100c, 2}, {19, Abrin, 1},
                         {19, Fyrna, 0}, {20, Hesta_00c, 1}, {21, Lisko, 1},  {21, Abrin, 0},      {22, Caspe, 1},
                         {23, Belko, 1}, {24, Lisko, 1},   {24, Fyrna, 0},    {17, Lisko, 0}};
    for (const TRow& row : rows)
        EXPECT_EQ(ColumnPrecision(row.Column, row.Model), row.Decimals) << row.Column << " " << Ord(row.Model);
    EXPECT_EQ(PrecisionFormat(2), QStringLiteral("#########0.00"));
    EXPECT_EQ(PrecisionPower(0), 1);
    // The power is ten raised to the number of decimals, so 5 gives 100000 and 0 gives 1.
    EXPECT_EQ(PrecisionPower(5), 100000);
}

TEST_F(ColumnCatalogueTest, LookupNamesAreTranslatedAndEmptyBeyondTheEnd)
{
    TMapDictionary dictionary({{QStringLiteral("Critical"), QStringLiteral("Kritisch")}});
    EXPECT_EQ(LookupName(TLookupTable::Priorities, 1), QStringLiteral("Kritisch"));
    // The six priorities have values 0 to 5, so 6 is the first without a name.
    EXPECT_EQ(LookupName(TLookupTable::Priorities, 6), QString());
    EXPECT_EQ(LookupName(TLookupTable::Priorities, -1), QString());
    const struct {
        TLookupTable Table;
        int Count;
        int Last;
        const char* LastName;
    } tables[] = {
        {TLookupTable::States, 15, 14, "Shutdown"},         {TLookupTable::EventTypes, 36, 35, "OS Wake-up"},
        {TLookupTable::InitiatedFrom, 5, 4, "Ovidane"},     {TLookupTable::DataSources, 3, 2, "Remote"},
        {TLookupTable::Booleans, 2, 1, "True"},             {TLookupTable::FilterOperators, 10, 9, "does not contain"},
        {TLookupTable::AlarmKinds, 5, 4, "Battery"},        {TLookupTable::ModelTypes, 22, 21, "Eskel-100C"},
        {TLookupTable::RegistrationStates, 4, 3, "Resetting"}, {TLookupTable::Protocols, 6, 5, "RCP"},
        {TLookupTable::ChannelTypes, 12, 11, "System Alarm"}, {TLookupTable::ChannelStates, 4, 3, "Disabled"},
    };
    // The last value must have its name and the value equal to the count must have none, which
    // pins both ends of each table.
    for (const auto& t : tables) {
        EXPECT_EQ(LookupCount(t.Table), t.Count);
        EXPECT_EQ(LookupName(t.Table, t.Last), QString::fromLatin1(t.LastName));
        EXPECT_EQ(LookupName(t.Table, t.Count), QString());
    }
}

TEST_F(ColumnCatalogueTest, RanksFollowTheTranslatedNames)
{
    BuildLookupOrders();
    // Priorities sort by name: Critical, Major, Minor, Non-Urgent, Unknown, Urgent.
    QList<int> byRank(6);
    // Turns value-to-rank into rank-to-value: Critical has value 1 and rank 0, so byRank[0]
    // becomes 1.
    for (int value = 0; value < 6; ++value)
        byRank[LookupRank(TLookupTable::Priorities, value)] = value;
    EXPECT_EQ(byRank, QList<int>({1, 2, 4, 5, 0, 3}));
    // Among equal names the later value ranks first.
    const int r18 = LookupRank(TLookupTable::EventTypes, 18);
    // Values 18, 12 and 11 take three ranks in a row, in that order.
    EXPECT_EQ(LookupRank(TLookupTable::EventTypes, 12), r18 + 1);
    EXPECT_EQ(LookupRank(TLookupTable::EventTypes, 11), r18 + 2);
    EXPECT_EQ(LookupRank(TLookupTable::EventTypes, 36), -1);

    // A new language changes the ranks only when they are built again.
    TMapDictionary dictionary({{QStringLiteral("Critical"), QStringLiteral("Zzz")}});
    // The order was built before the dictionary existed, so Critical still ranks first.
    EXPECT_EQ(LookupRank(TLookupTable::Priorities, 1), 0);
    BuildLookupOrders();
    // As "Zzz" it sorts behind Urgent and takes the last of the six ranks.
    EXPECT_EQ(LookupRank(TLookupTable::Priorities, 1), 5);
}

}  // namespace
}  // namespace ovd::test
