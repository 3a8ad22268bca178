#pragma once
// What the data-log list of a Pontal channel group shows: one display record per row of the
// Pontal's value table, its cells as display fields (Date, Time, one per channel), and the column
// definitions with their saved state (caption, width, alignment, sort).

#include "core/DateTime.h"
#include "db/PontalChannelQI.h"
#include "db/PontalDataReaderQI.h"
#include "views/ColumnCatalogue.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovd {

class TReader;
class TWriter;

inline const QString kDateFieldKey = QStringLiteral("DateField_Key");
inline const QString kTimeFieldKey = QStringLiteral("TimeField_Key");
// A column that is never shown.
inline const QString kNoteFieldKey = QStringLiteral("NoteField_Key");

class TDisplayField {
public:
    virtual ~TDisplayField() = default;
    virtual void GetText(QString& text) const = 0;
    virtual void GetCaption(QString& caption) const = 0;
    virtual int GetSortInteger() const = 0;
    virtual double GetSortReal() const = 0;
    virtual void GetKey(QString& key) const = 0;

    QString Text() const;
    QString Key() const;
};

// The row's time stamp as its date.
class TDateField : public TDisplayField {
public:
    explicit TDateField(TDateTime timeStamp) : TimeStamp(timeStamp) {}
    void GetText(QString& text) const override;
    void GetCaption(QString& caption) const override;
    int GetSortInteger() const override;
    double GetSortReal() const override { return TimeStamp; }
    void GetKey(QString& key) const override { key = kDateFieldKey; }
    const TDateTime TimeStamp;
};

class TTimeField : public TDateField {
public:
    using TDateField::TDateField;
    void GetText(QString& text) const override;
    void GetCaption(QString& caption) const override;
    void GetKey(QString& key) const override { key = kTimeFieldKey; }
};

// A channel's value in a row, shown by the channel's type, units and precision.
class TChannelDataField : public TDisplayField {
public:
    // Both kept by the caller for the field's life; config is null when the channel's
    // configuration is not known.
    TChannelDataField(const TPontalDataReadField& value, const TPontalChannelConfigRecord* config)
        : Value(value), Config(config)
    {
    }
    void GetText(QString& text) const override;
    void GetCaption(QString& caption) const override;
    int GetSortInteger() const override;
    double GetSortReal() const override;
    void GetKey(QString& key) const override { key = Value.ColumnName; }
    const TPontalDataReadField& Value;
    const TPontalChannelConfigRecord* const Config;
};

class TPontalDisplayRec {
public:
    int EventID = 0;
    QString TableName;

    // Kept in key order; a second field of a key follows the first.
    void AddField(std::unique_ptr<TDisplayField> field);
    // Null when the record has no field of that key.
    const TDisplayField* FindField(const QString& key) const;
    int GetFieldCount() const { return static_cast<int>(FFields.size()); }
    const TDisplayField& GetField(int index) const { return *FFields.at(std::size_t(index)).second; }

private:
    std::vector<std::pair<QString, std::unique_ptr<TDisplayField>>> FFields;
};

// The saved look of a list column: no sort position means no sort direction and back.
class TColumnState {
public:
    static inline const QString kClassName = QStringLiteral("TColumnState");
    enum TAlignment : std::uint8_t { caLeft = 0, caRight = 1, caCentre = 2 };
    enum TSortDirection : std::uint8_t { sdAscending = 0, sdDescending = 1, sdNotSorted = 2 };

    QString Caption;
    int Width = 60;
    std::uint8_t Alignment = caLeft;

    std::uint8_t GetSortDirection() const { return FSortDirection; }
    int GetSortPosition() const { return FSortPosition; }
    void SetSortDirection(std::uint8_t direction);
    // 0: not sorted; otherwise the column's rank among the sort columns.
    void SetSortPosition(int position);

    // The identifier, then the fields.
    void SaveToWriter(TWriter& writer) const;
    // Raises EReadError for another identifier.
    void ReadFromReader(TReader& reader);

private:
    std::uint8_t FSortDirection = sdNotSorted;
    int FSortPosition = 0;
};

struct TColumnDef {
    TColumnState State;
    QString Key;
    TColumnSortKind SortKind = skFloat;
};

// The caption of a channel's column: "Battery (V)", or the label alone without units.
QString ChannelColumnCaption(const TPontalChannelConfigRecord& config);

}  // namespace ovd
