#pragma once
// Items of single columns of a device's Rps row: writers that set one column, and readers that give
// one column back. Other items (the event-log and data-log writers, the RPS-list check) also run the
// writers inside their own transaction, with their own statement.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"

#include <QString>

namespace ovd {

// Longest name and location the Rps row holds: longer ones are cut, so that a deep map path cannot
// make the row's writers fail.
constexpr int kRpsTextLength = 80;

class TIBField;
class TIBParam;

// Prepares its statement, binds the value and the device's id, executes and closes.
class TRpsColumnWriterQI : public TDBQIWriter {
public:
    const int RpsId;
    // Public: other items run it on their statement and transaction.
    void DoQuery(TIBSQL& sql) override;

protected:
    TRpsColumnWriterQI(int rpsId, QString statement, QString parameter);
    virtual void BindValue(TIBParam& param) const = 0;

private:
    const QString FStatement;
    const QString FParameter;
};

class TRpsNameWriterQI : public TRpsColumnWriterQI {
public:
    TRpsNameWriterQI(int rpsId, QString name);
    const QString Name;

protected:
    void BindValue(TIBParam& param) const override;
};

class TRpsLocationWriterQI : public TRpsColumnWriterQI {
public:
    TRpsLocationWriterQI(int rpsId, QString location);
    const QString Location;

protected:
    void BindValue(TIBParam& param) const override;
};

class TLatestEventlogNumberWriterQI : public TRpsColumnWriterQI {
public:
    TLatestEventlogNumberWriterQI(int rpsId, int number);
    const int Number;
    // Stored in the transaction of the uploaded records queued before it.
    bool SharesTransaction() const override { return true; }

protected:
    void BindValue(TIBParam& param) const override;
};

class TLatestDataLogNumberWriterQI : public TRpsColumnWriterQI {
public:
    TLatestDataLogNumberWriterQI(int rpsId, int number);
    const int Number;
    // Stored in the transaction of the uploaded records queued before it.
    bool SharesTransaction() const override { return true; }

protected:
    void BindValue(TIBParam& param) const override;
};

// The latest uploaded event's number and time stamp in one update of the device's row.
class TLatestEventlogWriterQI : public TDBQIWriter {
public:
    TLatestEventlogWriterQI(int rpsId, int number, TDateTime timeStamp);
    const int RpsId;
    const int Number;
    const TDateTime TimeStamp;
    // Public: the event writer runs it on its statement and transaction.
    void DoQuery(TIBSQL& sql) override;
};

class TLastRegisteredSerialNumberWriterQI : public TRpsColumnWriterQI {
public:
    TLastRegisteredSerialNumberWriterQI(int rpsId, QString serialNumber);
    const QString SerialNumber;

protected:
    void BindValue(TIBParam& param) const override;
};

class TLastRegisteredAppVersionWriterQI : public TRpsColumnWriterQI {
public:
    TLastRegisteredAppVersionWriterQI(int rpsId, QString appVersion);
    const QString AppVersion;

protected:
    void BindValue(TIBParam& param) const override;
};

// Executes its select and copies column 0 of the first row into Result (a NULL reads as 0, empty
// text or 0.0); RowFound tells a device without a row from one whose column is NULL.
class TRpsColumnReaderQI : public TDBQIReader {
public:
    const int RpsId;
    bool RowFound = false;

protected:
    TRpsColumnReaderQI(int rpsId, QString statement);
    void DoQuery(TIBSQL& sql) override;
    // Null for a NULL column.
    virtual void ReadValue(const TIBField* field) = 0;

private:
    const QString FStatement;
};

// A reader whose result is of the column's type.
template <class TValue>
class TRpsValueReaderQI : public TRpsColumnReaderQI {
public:
    TValue Result{};

protected:
    using TRpsColumnReaderQI::TRpsColumnReaderQI;
    void ReadValue(const TIBField* field) override;
};
template <>
void TRpsValueReaderQI<int>::ReadValue(const TIBField* field);
template <>
void TRpsValueReaderQI<TDateTime>::ReadValue(const TIBField* field);
template <>
void TRpsValueReaderQI<QString>::ReadValue(const TIBField* field);

class TLatestEventLogNumberReaderQI : public TRpsValueReaderQI<int> {
public:
    explicit TLatestEventLogNumberReaderQI(int rpsId);
};

class TLatestDataLogNumberReaderQI : public TRpsValueReaderQI<int> {
public:
    explicit TLatestDataLogNumberReaderQI(int rpsId);
};

class TLatestEventLogTimeStampReaderQI : public TRpsValueReaderQI<TDateTime> {
public:
    explicit TLatestEventLogTimeStampReaderQI(int rpsId);
};

class TLastRegisteredSerialNumberReaderQI : public TRpsValueReaderQI<QString> {
public:
    explicit TLastRegisteredSerialNumberReaderQI(int rpsId);
};

class TLastRegisteredAppVersionReaderQI : public TRpsValueReaderQI<QString> {
public:
    explicit TLastRegisteredAppVersionReaderQI(int rpsId);
};

}  // namespace ovd
