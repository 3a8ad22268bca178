/*
 * Turns the time stamps and logged channel values of a Pontal list into cell texts, column
 * headings and sort values. A channel's value passes through its configuration: the channel type
 * picks either the number formatter, which also converts temperatures to the displayed scale, or
 * one of the tables of words for coded states. A display record keeps its fields ordered by key,
 * so that a cell is found by binary search. The column state at the end ties sort direction to
 * sort position and streams itself in a fixed order, which its writer and reader must share.
 */
#include "views/PontalDisplayRecord.h"

#include "core/Filer.h"
#include "core/Format.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "db/PontalData.h"
#include "devices/framework/PontalChannels.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

// The words of the digital values: inputs and outputs as the members report them, and the member
// outputs stored as 10 to 17, which stay untranslated.
QString DigitalText(int value)
{
    static const char* const kMemberOutputs[] = {"Active",   "Inactive",      "Missing",         "Disabled",
                                                 "Conflict", "Active-Manual", "Inactive-Manual", "Automatic"};
    // The range check keeps the index inside the table of eight: 10 takes entry 0, "Active", and
    // 17 takes entry 7, "Automatic".
    if (value >= 10 && value <= 17)
        return QString::fromLatin1(kMemberOutputs[value - 10]);
    switch (value) {
    case 0:
        return TranslateText(QStringLiteral("False"));
    case 1:
        return TranslateText(QStringLiteral("True"));
    case 30:
    case 150:
    case 156:
    case 157:
    case 158:
    case 171:
        return TranslateText(QStringLiteral("Active"));
    case 31:
    case 151:
    case 155:
    case 170:
        return TranslateText(QStringLiteral("Inactive"));
    case 32:
        return TranslateText(QStringLiteral("Pending"));
    case 33:
        return TranslateText(QStringLiteral("Failed"));
    case 34:
        return TranslateText(QStringLiteral("N/A"));
    case 35:
    case 152:
        return TranslateText(QStringLiteral("Indeterminate"));
    // An empty result means that no word exists for the code; TChannelDataField::GetText then
    // shows the number itself.
    default:
        return {};
    }
}

// The codes overlap with those of DigitalText but don't mean the same throughout: 1 is "Not
// Available" here and "True" there, so the channel type must choose the table.
QString StateText(int value)
{
    switch (value) {
    case 1:
        return TranslateText(QStringLiteral("Not Available"));
    case 2:
    case 156:
    case 157:
    case 158:
        return TranslateText(QStringLiteral("Active"));
    case 3:
    case 155:
        return TranslateText(QStringLiteral("Inactive"));
    default:
        return {};
    }
}

QString AlarmText(int value)
{
    switch (value) {
    case 1:
        return TranslateText(QStringLiteral("Inactive"));
    case 2:
        return TranslateText(QStringLiteral("Active"));
    default:
        return {};
    }
}

QString RealText(double value, const TPontalChannelConfigRecord& config)
{
    // Tested first, so that a NaN or an infinity reaches neither the scale conversion nor the
    // number formatting.
    if (!std::isfinite(value))
        return TranslateText(QStringLiteral("N/A"));
    // A temperature and a per-degree quantity convert differently, so the units decide which
    // applies. Without a converter to the displayed scale a per-degree value stays as logged.
    if (IsTemperatureUnits(config.Units))
        value = TemperatureToDisplay(value);
    else if (const TTemperatureScaleConverter* convert = GetTemperatureScale().ToDisplay();
             convert && IsPerDegreeUnits(config.Units))
        value = convert->ConvertPerDegree(value);
    // A precision of -1 selects the general format; other values are passed on as the precision of
    // the fixed one.
    return config.Precision == -1 ? FloatToStrGeneral(value, 5) : FloatToStrFixed(value, config.Precision);
}

// The heading of a channel's column: its label, or for one without a label its kind and number
// (the number is the field name's, "R105CT9CN1").
QString ShownLabel(const TPontalChannelConfigRecord& config)
{
    // The last "CN" counts: in "R105CT9CN1" it is at 7, so the text from 9 on, "1", gives the
    // number 1. A name without "CN", or with something other than a number after it, gives 0.
    const qsizetype at = config.ChannelFieldName.lastIndexOf(QStringLiteral("CN"));
    const int number = at < 0 ? 0 : config.ChannelFieldName.mid(at + 2).toInt();
    return ChannelShownLabel(config.AlphaLabel, config.ChannelTypeID, number);
}

}  // namespace

QString TDisplayField::Text() const
{
    QString text;
    GetText(text);
    return text;
}

QString TDisplayField::Key() const
{
    QString key;
    GetKey(key);
    return key;
}

void TDateField::GetText(QString& text) const
{
    text = DateTimeToQDateTime(TimeStamp).toString(GetFormatSettings().ShortDateFormat);
}

void TDateField::GetCaption(QString& caption) const
{
    caption = TranslateText(QStringLiteral("Date"));
}

int TDateField::GetSortInteger() const
{
    // Drops the time of day, so rows of one day compare equal: 45000.25 and 45000.75 both give
    // 45000. Unlike a plain cast, floor also rounds down below zero.
    return static_cast<int>(std::floor(TimeStamp));
}

void TTimeField::GetText(QString& text) const
{
    text = DateTimeToQDateTime(TimeStamp).toString(GetFormatSettings().LongTimeFormat);
}

void TTimeField::GetCaption(QString& caption) const
{
    caption = TranslateText(QStringLiteral("Time"));
}

void TChannelDataField::GetText(QString& text) const
{
    // Stays as the text when there is no configuration or the channel type is not handled below.
    text = TranslateText(QStringLiteral("Unknown"));
    // Comes before the configuration test, so a NULL is shown as such even for a channel without
    // one.
    if (Value.Null) {
        text = TranslateText(QStringLiteral("db_null_data"));
        return;
    }
    if (!Config)
        return;
    const int integer =
        Value.Kind == TPontalDataReadField::dkInteger ? Value.IntegerValue : static_cast<int>(Value.RealValue);
    switch (Config->ChannelTypeID) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 8:
        // Both kinds of value are widened to double, so an integer gets the same units and
        // precision handling as a real.
        text = RealText(Value.Kind == TPontalDataReadField::dkReal ? double(Value.RealValue) : double(Value.IntegerValue),
                        *Config);
        break;
    case 11:
        text = AlarmText(integer);
        break;
    case 4:
    case 5:
        text = StateText(integer);
        break;
    case 6:
    case 7:
    case 9:
    case 10:
        text = DigitalText(integer);
        break;
    // Returns rather than breaks: the number fallback after the switch is for known types only.
    default:
        return;
    }
    // A code no word names is still what the member logged: a 0 is a value, not a blank.
    if (text.isEmpty())
        text = QString::number(integer);
}

void TChannelDataField::GetCaption(QString& caption) const
{
    caption = Config ? ShownLabel(*Config) : Value.ColumnName;
}

int TChannelDataField::GetSortInteger() const
{
    return Value.Null ? 0 : Value.IntegerValue;
}

double TChannelDataField::GetSortReal() const
{
    // NULL, NaN and infinities sort as 0. A NaN let through would compare false with every number
    // and break the ordering a sort relies on.
    return !Value.Null && std::isfinite(Value.RealValue) ? Value.RealValue : 0.0;
}

void TPontalDisplayRec::AddField(std::unique_ptr<TDisplayField> field)
{
    // The key is taken while the field is still owned here, as the pointer is moved into the entry
    // below.
    QString key = field->Key();
    // Inserting at the upper bound keeps the entries sorted, as FindField requires, and puts a
    // duplicate key after the earlier ones.
    const auto place = std::upper_bound(FFields.begin(), FFields.end(), key,
                                        [](const QString& k, const auto& entry) { return k < entry.first; });
    FFields.emplace(place, std::move(key), std::move(field));
}

const TDisplayField* TPontalDisplayRec::FindField(const QString& key) const
{
    // Gives the first entry not less than the key, which may be a different key or the end; hence
    // both tests below. Of duplicates, the one added first is found. The record keeps ownership of
    // the field returned.
    const auto place = std::lower_bound(FFields.begin(), FFields.end(), key,
                                        [](const auto& entry, const QString& k) { return entry.first < k; });
    return place != FFields.end() && place->first == key ? place->second.get() : nullptr;
}

void TColumnState::SetSortDirection(std::uint8_t direction)
{
    FSortDirection = direction;
    // An unsorted column holds no place among the sort columns. A sorting direction leaves the
    // position alone, so a column at position 0 needs SetSortPosition too.
    if (direction == sdNotSorted)
        FSortPosition = 0;
}

void TColumnState::SetSortPosition(int position)
{
    FSortPosition = position;
    // The reverse of the rule in SetSortDirection: giving up the position also ends the sorting.
    if (position == 0)
        FSortDirection = sdNotSorted;
}

// The order and types written here are the format: a change must be made in ReadFromReader as
// well.
void TColumnState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(kClassName);
    writer.WriteString(Caption);
    writer.WriteInteger(Width);
    writer.WriteInteger(Alignment);
    writer.WriteInteger(FSortDirection);
    writer.WriteInteger(FSortPosition);
}

void TColumnState::ReadFromReader(TReader& reader)
{
    // The class name is checked before any member is assigned, so a wrong stream leaves the state
    // as it was.
    if (reader.ReadIdent() != kClassName)
        throw EReadError(TranslateText(QStringLiteral("Error streaming in TColumnState")));
    Caption = reader.ReadString();
    Width = reader.ReadInteger();
    Alignment = static_cast<std::uint8_t>(reader.ReadInteger());
    FSortDirection = static_cast<std::uint8_t>(reader.ReadInteger());
    FSortPosition = reader.ReadInteger();
}

QString ChannelColumnCaption(const TPontalChannelConfigRecord& config)
{
    const QString label = ShownLabel(config);
    if (config.Units.isEmpty())
        return label;
    // The heading names the scale the column's values are shown in.
    const bool converted = IsTemperatureUnits(config.Units) || IsPerDegreeUnits(config.Units);
    // The degree unit is put in before the translation, so the translated text is that of the
    // units shown. A label "Level" with units "m" that need no conversion or translation gives
    // "Level (m)".
    const QString units = converted ? WithDegreeUnit(config.Units, TemperatureUnitText()) : config.Units;
    return label + QStringLiteral(" (") + TranslateText(units) + QLatin1Char(')');
}

}  // namespace ovd
