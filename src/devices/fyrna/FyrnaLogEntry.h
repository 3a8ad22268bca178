#pragma once
// One record of a Fyrna controller's event log or data log, as the upload command reads it: the
// record's cells of the log's real-time table, indexed by its record number and owned by the entry.

#include "core/DateTime.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovd {

class TMibObject;
class TMibObjectList;
class TMibSpec;

class TFyrnaLogEntry {
public:
    explicit TFyrnaLogEntry(int recordNumber) : RecordNumber(recordNumber) {}
    virtual ~TFyrnaLogEntry();
    TFyrnaLogEntry(const TFyrnaLogEntry&) = delete;
    TFyrnaLogEntry& operator=(const TFyrnaLogEntry&) = delete;

    // Every cell read.
    virtual bool IsValid() const;
    // The record's cells in the order a request reads them.
    void AddRequestObjects(TMibObjectList& objects) const;
    // The first cell, seconds since 1970-01-01.
    TDateTime GetTimeStamp() const;

    const int RecordNumber;

protected:
    TMibObject* Cell(std::size_t index) const { return FCells.at(index).get(); }
    // The cells of those columns of the record, in that order, the time stamp first.
    void CreateCells(const TMibSpec& realTimeSpec, std::initializer_list<const char*> columns);

private:
    std::vector<std::unique_ptr<TMibObject>> FCells;
};

class TFyrnaEventLogEntry : public TFyrnaLogEntry {
public:
    TFyrnaEventLogEntry(const TMibSpec& realTimeSpec, int recordNumber);

    int GetEventCode() const;
    // The event data, read big-endian; bytes past the end of a short record count as 0.
    int GetData16(int offset) const;
    std::uint32_t GetData32(int offset) const;

private:
    int DataByte(const QByteArray& data, int index) const;
};

class TFyrnaDatalogEntry : public TFyrnaLogEntry {
public:
    TFyrnaDatalogEntry(const TMibSpec& realTimeSpec, int recordNumber);

    // The six measured values in record order: AC voltage, bus voltage, load current, battery
    // current, battery temperature, capacity remaining.
    float GetValue(int index) const;
    static constexpr int kValueCount = 6;
};

}  // namespace ovd
