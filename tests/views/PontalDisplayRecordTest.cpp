// The cells, captions and column states of a Pontal group's data-log list.

#include "FormatSettingsGuard.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "db/PontalDataReaderQI.h"
#include "views/PontalDisplayRecord.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <cmath>

namespace ovd::test {
namespace {

// The column name is fixed and takes no part in choosing the words: CellText passes the channel
// type separately, so a value named CT6 can be shown as type 4 or 11.
TPontalDataReadField IntegerValue(int value)
{
    return {.ColumnName = QStringLiteral("R1CT6CN1"), .Kind = TPontalDataReadField::dkInteger, .Null = false,
            .IntegerValue = value};
}

TPontalDataReadField RealValue(float value)
{
    return {.ColumnName = QStringLiteral("R1CT2CN1"), .Kind = TPontalDataReadField::dkReal, .Null = false,
            .RealValue = value};
}

// The text of one cell as a channel of the given type would show it. The field gets a pointer to
// the local config, which outlives the temporary field, and the text leaves by value.
QString CellText(const TPontalDataReadField& value, int type, const QString& units = {}, int precision = 2)
{
    // ChannelTypeID is a byte, and a braced initializer refuses to narrow an int, hence the
    // explicit cast.
    TPontalChannelConfigRecord config{.ChannelFieldName = value.ColumnName, .ChannelTypeID = std::uint8_t(type),
                                      .AlphaLabel = QStringLiteral("Battery"), .Units = units, .Precision = precision};
    return TChannelDataField(value, &config).Text();
}

// The channel type picks the word list and the logged code picks the word in it. Code 1 is
// "Inactive" for type 11, "Not Available" for type 4, "True" for type 7 and "Unknown" for type 12.
// A code outside its type's list, such as 18 for type 6, is shown as its number.
TEST(PontalDisplayRecordTest, CellTextsByChannelType)
{
    struct TRow {
        int Type;
        int Value;
        const char* Text;
    } rows[] = {
        {11, 1, "Inactive"},  {11, 2, "Active"},      {11, 3, "3"},          {4, 1, "Not Available"},
        {5, 2, "Active"},     {4, 157, "Active"},     {5, 155, "Inactive"},  {4, 9, "9"},
        {6, 0, "False"},      {7, 1, "True"},         {6, 157, "Active"},    {9, 155, "Inactive"},
        {10, 13, "Disabled"}, {10, 15, "Active-Manual"}, {6, 32, "Pending"}, {7, 33, "Failed"},
        {9, 34, "N/A"},       {10, 152, "Indeterminate"}, {6, 18, "18"},     {12, 1, "Unknown"},
        // A code no word names is what the member logged, a 0 as much as any.
        {4, 0, "0"},          {5, 0, "0"},            {11, 0, "0"},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(CellText(IntegerValue(row.Value), row.Type), QString::fromLatin1(row.Text)) << row.Type << " " << row.Value;

    // Reals with the channel's precision, general with -1, "N/A" when not finite; nulls for every type.
    EXPECT_EQ(CellText(RealValue(12.5f), 2), QStringLiteral("12.50"));
    // 12.345 has no exact float; the nearest is about 12.3450003, so the general format has to
    // round that tail away.
    EXPECT_EQ(CellText(RealValue(12.345f), 0, {}, -1), QStringLiteral("12.345"));
    // The default precision of 2 is passed here too, but a value that is not finite gives the
    // fixed text before any digits count.
    EXPECT_EQ(CellText(RealValue(std::nanf("")), 8), QStringLiteral("N/A"));
    // The flag decides, not the number: without it this 0 would be formatted as a real with two
    // decimals.
    TPontalDataReadField null = RealValue(0);
    null.Null = true;
    EXPECT_EQ(CellText(null, 2), QStringLiteral("db_null_data"));
}

// A channel its member gives no label heads its column with its kind and number.
TEST(PontalDisplayRecordTest, AnUnlabelledChannelsHeadingIsItsKindAndNumber)
{
    // The heading joins the word for type 9 with the number after CN in the field name. With no
    // units there are no brackets after it.
    const TPontalChannelConfigRecord config{.ChannelFieldName = QStringLiteral("R105CT9CN1"), .ChannelTypeID = 9,
                                            .AlphaLabel = QString(), .Units = QString(), .Precision = 0};
    EXPECT_EQ(ChannelColumnCaption(config), QStringLiteral("Digital Output 1"));
    // This value's own name says CT6 while the config says type 9, so the expected heading shows
    // that the kind is taken from the config.
    const TPontalDataReadField value = IntegerValue(1);
    QString caption;
    TChannelDataField(value, &config).GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Digital Output 1"));
}

// A plain temperature is scaled and shifted: 25 * 1.8 + 32 = 77.0. A quantity per degree is only
// divided by the size of the degree: -2 / 1.8 = -1.11. Units without a degree, such as V, leave
// the number alone, and both spellings of the degree give the same heading.
TEST(PontalDisplayRecordTest, TemperaturesAndTheirHeadingsInTheUsersScale)
{
    struct TCase {
        std::uint8_t Scale;
        const char* Units;
        double Stored;
        int Precision;
        const char* Text;
        const char* Caption;
    } cases[] = {
        {TTemperatureScale::kFahrenheit, "degrees C", 25, 1, "77.0", "Battery (\u00B0F)"},
        {TTemperatureScale::kFahrenheit, "\u00B0C", 25, 1, "77.0", "Battery (\u00B0F)"},
        {TTemperatureScale::kFahrenheit, "mV/degrees C", -2, 2, "-1.11", "Battery (mV/\u00B0F)"},
        {TTemperatureScale::kFahrenheit, "mV/\u00B0C/Cell", -2, 2, "-1.11", "Battery (mV/\u00B0F/Cell)"},
        {TTemperatureScale::kFahrenheit, "V", 25, 1, "25.0", "Battery (V)"},
        {TTemperatureScale::kCelsius, "degrees C", 25, 1, "25.0", "Battery (\u00B0C)"},
        {TTemperatureScale::kCelsius, "mV/\u00B0C/Cell", -2, 2, "-2.00", "Battery (mV/\u00B0C/Cell)"},
        // A scale without converters leaves the values as they are rather than failing.
        {7, "mV/degrees C", -2, 2, "-2.00", "Battery (mV/\u00B0C)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Units);
        // The scale is shared by the whole process, and both the cell text and the heading below
        // depend on it, so it is set before either is made.
        GetTemperatureScale().SetScale(c.Scale);
        // The degree sign takes two bytes in UTF-8, so units and captions need fromUtf8; the
        // number texts are plain ASCII and can be compared as Latin-1.
        const QString units = QString::fromUtf8(c.Units);
        EXPECT_EQ(CellText(RealValue(static_cast<float>(c.Stored)), 3, units, c.Precision), QLatin1String(c.Text));
        TPontalChannelConfigRecord config;
        config.SetDescription(QStringLiteral("Battery"), c.Precision, units);
        EXPECT_EQ(ChannelColumnCaption(config), QString::fromUtf8(c.Caption));
    }
    // A failed EXPECT does not leave the loop, so this is still reached and the last scale tried
    // does not carry over into other tests.
    ResetTemperatureScale();
}

TEST(PontalDisplayRecordTest, DateAndTimeFieldsAndTheRecordsKeyOrder)
{
    TFormatSettingsGuard guard;
    // A stamp is a day number plus a fraction of a day: 17:05:09 is 61509 of 86400 seconds, about
    // 0.712.
    const TDateTime stamp = EncodeDate(2026, 12, 14) + EncodeTime(17, 5, 9);
    TPontalDataReadField value = RealValue(1);
    // Declared before the record, so it is destroyed after the record whose channel field was
    // given its address.
    TPontalChannelConfigRecord config;
    config.ChannelFieldName = value.ColumnName;
    config.AlphaLabel = QStringLiteral("Battery");
    // The fields go in as time, channel, date, yet the date is expected at index 0: the record
    // orders them by key, not by insertion.
    TPontalDisplayRec record;
    record.AddField(std::make_unique<TTimeField>(stamp));
    record.AddField(std::make_unique<TChannelDataField>(value, &config));
    record.AddField(std::make_unique<TDateField>(stamp));
    // Fatal on failure, since the lines below index the record and dereference what FindField
    // returns.
    ASSERT_EQ(record.GetFieldCount(), 3);
    EXPECT_EQ(record.GetField(0).Key(), kDateFieldKey);
    EXPECT_EQ(record.FindField(kDateFieldKey)->Text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(record.FindField(kTimeFieldKey)->Text(), QStringLiteral("17:05:09"));
    // The time field sorts on its day as the integer and on the whole stamp as the real, so equal
    // clock times on different days do not compare as equal.
    EXPECT_EQ(record.FindField(kTimeFieldKey)->GetSortInteger(), int(EncodeDate(2026, 12, 14)));
    EXPECT_DOUBLE_EQ(record.FindField(kTimeFieldKey)->GetSortReal(), stamp);
    QString caption;
    record.FindField(value.ColumnName)->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Battery"));
    EXPECT_EQ(record.FindField(QStringLiteral("R9CT2CN1")), nullptr);
}

TEST(PontalDisplayRecordTest, ColumnCaptionsAndStates)
{
    TPontalChannelConfigRecord config;
    config.AlphaLabel = QStringLiteral("Battery");
    config.Units = QStringLiteral("V");
    EXPECT_EQ(ChannelColumnCaption(config), QStringLiteral("Battery (V)"));
    config.Units.clear();
    EXPECT_EQ(ChannelColumnCaption(config), QStringLiteral("Battery"));

    // Direction and position are kept in step: position 0 makes the column unsorted, and at the
    // end an unsorted direction puts the position back to 0.
    TColumnState state;
    EXPECT_EQ(state.Width, 60);
    state.SetSortDirection(TColumnState::sdDescending);
    state.SetSortPosition(2);
    state.SetSortPosition(0);
    EXPECT_EQ(state.GetSortDirection(), TColumnState::sdNotSorted);
    // A position set while the direction is still unsorted has to hold, as the streamed copy is
    // expected to have position 1.
    state.SetSortPosition(1);
    state.SetSortDirection(TColumnState::sdDescending);
    state.Caption = QStringLiteral("Battery (V)");
    state.Alignment = TColumnState::caRight;
    // Differs from the default of 60, so a width that was not read back would show.
    state.Width = 90;
    QByteArray bytes;
    {
        // The writer's scope closes before the reader is made on the same bytes.
        TWriter writer(bytes);
        state.SaveToWriter(writer);
    }
    TReader reader(bytes);
    TColumnState read;
    read.ReadFromReader(reader);
    EXPECT_EQ(read.Caption, state.Caption);
    EXPECT_EQ(read.Width, 90);
    EXPECT_EQ(read.Alignment, TColumnState::caRight);
    EXPECT_EQ(read.GetSortDirection(), TColumnState::sdDescending);
    EXPECT_EQ(read.GetSortPosition(), 1);
    state.SetSortDirection(TColumnState::sdNotSorted);
    EXPECT_EQ(state.GetSortPosition(), 0);
}

// In EventID order: the page finds its rows by their ids.
TEST(PontalDisplayRecordTest, TheReadersStatementWithAndWithoutADateWindow)
{
    // The id bound is exclusive, so passing the last id read, here 7, continues with the next one.
    // Rows in which every asked channel is null are filtered out by the or-chain.
    const QStringList columns{QStringLiteral("R1CT2CN1"), QStringLiteral("R1CT6CN2")};
    EXPECT_EQ(TPontalDataReaderQI(200, {.Kind = TDateRestriction::rkNone}, 7, columns).GetSql(),
              QStringLiteral("SELECT EVENTID, theTimeStamp, R1CT2CN1,R1CT6CN2 FROM Pontal200 WHERE EVENTID > 7 and ( "
                             "R1CT2CN1 is not null or R1CT6CN2 is not null  ) ORDER BY EVENTID"));
    // The window adds two exclusive bounds as the parameters :gt and :lt, so no date stands in the
    // text itself. With a single column the null test has no "or".
    EXPECT_EQ(TPontalDataReaderQI(200, {.Kind = TDateRestriction::rkPreviousDays}, 0, columns.mid(1)).GetSql(),
              QStringLiteral("SELECT EVENTID, theTimeStamp, R1CT6CN2 FROM Pontal200  WHERE EVENTID > 0 AND thetimestamp > "
                             ":gt and thetimestamp < :lt  AND ( R1CT6CN2 is not null  ) ORDER BY EVENTID"));
}

}  // namespace
}  // namespace ovd::test
