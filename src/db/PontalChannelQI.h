#pragma once
// The Pontal's channel rows as the database keeps them, and the writers that maintain them outside
// adding and deleting a Pontal: a channel's removal, a channel group's name, and the removal of every
// channel of member devices that left the Pontal.

#include "db/DBQueueItem.h"

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovd {

// One logged channel: its column in the Pontal's value table and where it comes from.
struct TPontalChannelCompleteRecord {
    QString ChannelFieldName;
    int PontalID = 0;
    int RpsID = 0;
    int ChannelNumber = 0;
    int ChannelGroupID = 0;
    QString AlphaLabel;
    QString Units;
    int Precision = 0;
    std::uint8_t ChannelStatusID = 0;
    std::uint8_t ChannelTypeID = 0;
};

// What an update of a logged channel's row writes.
struct TPontalChannelUpdateRecord {
    QString ChannelFieldName;
    int ChannelGroupID = 0;
    QString AlphaLabel;
    QString Units;
    int Precision = 0;
    std::uint8_t ChannelStatusID = 0;
};

struct TPontalChannelStatusRecord {
    QString ChannelFieldName;
    std::uint8_t ChannelStatusID = 0;
};

// The channel's row, then its column in the Pontal's value table (FLOAT or INTEGER by its type).
class TPontalAddChannelQI : public TDBQIWriter {
public:
    explicit TPontalAddChannelQI(TPontalChannelCompleteRecord record) : Record(std::move(record)) {}
    const TPontalChannelCompleteRecord Record;
    void DoQuery(TIBSQL& sql) override;
};

class TPontalUpdateChannelQI : public TDBQIWriter {
public:
    explicit TPontalUpdateChannelQI(TPontalChannelUpdateRecord record) : Record(std::move(record)) {}
    const TPontalChannelUpdateRecord Record;
    void DoQuery(TIBSQL& sql) override;
};

class TPontalUpdateChannelStatusQI : public TDBQIWriter {
public:
    explicit TPontalUpdateChannelStatusQI(TPontalChannelStatusRecord record) : Record(std::move(record)) {}
    const TPontalChannelStatusRecord Record;
    void DoQuery(TIBSQL& sql) override;
};

// What a group's page needs of a logged channel's row; the three editable values change in place.
struct TPontalChannelConfigRecord {
    QString ChannelFieldName;
    std::uint8_t ChannelTypeID = 0;
    QString AlphaLabel;
    QString Units;
    int Precision = 0;
    void SetDescription(const QString& alphaLabel, int precision, const QString& units)
    {
        AlphaLabel = alphaLabel;
        Precision = precision;
        Units = units;
    }
};

// The logged channels of one group of a Pontal, read until the end or until cancelled; what was
// read is kept either way.
class TPontalChannelConfigReaderQI : public TDBQIReader {
public:
    TPontalChannelConfigReaderQI(int pontalId, int groupNumber) : PontalId(pontalId), GroupNumber(groupNumber) {}
    const int PontalId;
    const int GroupNumber;

    // The statement as it is run.
    QString GetSql() const;
    int GetCount() const { return static_cast<int>(FRecords.size()); }
    // The caller owns the record from then on; its place stays empty.
    std::unique_ptr<TPontalChannelConfigRecord> TakeRecord(int index);

protected:
    void DoQuery(TIBSQL& sql) override;

private:
    std::vector<std::unique_ptr<TPontalChannelConfigRecord>> FRecords;
};

// Every channel row of one Pontal, sorted by field name.
class TPontalChannelCompleteReadQI : public TDBQIReader {
public:
    explicit TPontalChannelCompleteReadQI(int pontalId) : PontalId(pontalId) {}
    const int PontalId;

    int GetCount() const { return static_cast<int>(FRecords.size()); }
    const TPontalChannelCompleteRecord& GetRecord(int index) const { return FRecords.at(std::size_t(index)); }
    // Null when the Pontal logs no such channel.
    const TPontalChannelCompleteRecord* FindRecord(const QString& fieldName) const;

    // Also on another item's statement and transaction.
    void DoQuery(TIBSQL& sql) override;

private:
    std::vector<TPontalChannelCompleteRecord> FRecords;
};

// Drops the channel's column from the Pontal's value table and deletes its row.
class TPontalRemoveChannelQI : public TDBQIWriter {
public:
    TPontalRemoveChannelQI(int pontalId, QString fieldName) : PontalId(pontalId), FieldName(std::move(fieldName)) {}
    const int PontalId;
    const QString FieldName;
    void DoQuery(TIBSQL& sql) override;
};

class TPontalGroupNameWriterQI : public TDBQIWriter {
public:
    TPontalGroupNameWriterQI(int groupId, QString groupName) : GroupName(std::move(groupName)), GroupId(groupId) {}
    const QString GroupName;
    const int GroupId;

protected:
    void DoQuery(TIBSQL& sql) override;
};

// Removes every channel of the listed member devices (ids as decimal text) in one transaction.
class TSyncChannels : public TDBQIWriter {
public:
    TSyncChannels(int pontalId, QStringList rpsIds) : PontalId(pontalId), RpsIds(std::move(rpsIds)) {}
    const int PontalId;
    const QStringList RpsIds;

protected:
    void DoQuery(TIBSQL& sql) override;
};

}  // namespace ovd
