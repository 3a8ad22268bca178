/*
 * Updates and reads columns of the Rps row that a device's id selects. A writer's constructor
 * hands its base the statement and the name of the value's parameter; the shared DoQuery prepares,
 * lets the subclass bind the value through BindValue, and executes. A reader's constructor hands
 * over a select, and the shared DoQuery passes column 0 to the ReadValue of the result's type. The
 * event log's number and time stamp together have a writer with a DoQuery of its own. The
 * statement object comes from the caller and is closed after use.
 */
#include "db/RpsColumnQI.h"

#include "db/IBSQL.h"

namespace ovd {

// The statement must hold two placeholders: the one named by parameter, without its colon, and
// :RpsID, which DoQuery binds itself.
TRpsColumnWriterQI::TRpsColumnWriterQI(int rpsId, QString statement, QString parameter)
    : RpsId(rpsId), FStatement(std::move(statement)), FParameter(std::move(parameter))
{
}

void TRpsColumnWriterQI::DoQuery(TIBSQL& sql)
{
    // A fixed text per column: the attachment keeps it prepared between items.
    sql.KeepPrepared = true;
    sql.SetSQL(FStatement);
    sql.Prepare();
    // The subclass sees just this one parameter, so a writer of two values can't be built on this
    // class.
    BindValue(sql.ParamByName(FParameter));
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ExecQuery();
    sql.Close();
}

TRpsNameWriterQI::TRpsNameWriterQI(int rpsId, QString name)
    : TRpsColumnWriterQI(rpsId, QStringLiteral("UPDATE Rps SET Name = :Name WHERE RpsID = :RpsID"),
                         QStringLiteral("Name")),
      Name(std::move(name))
{
}

void TRpsNameWriterQI::BindValue(TIBParam& param) const
{
    // Cuts at binding, so the Name member keeps the full text: of 100 characters the first 80 are
    // stored, while a shorter name goes in unchanged.
    param.SetAsString(Name.left(kRpsTextLength));
}

TRpsLocationWriterQI::TRpsLocationWriterQI(int rpsId, QString location)
    : TRpsColumnWriterQI(rpsId, QStringLiteral("UPDATE Rps SET Location = :Location WHERE RpsID = :RpsID"),
                         QStringLiteral("Location")),
      Location(std::move(location))
{
}

void TRpsLocationWriterQI::BindValue(TIBParam& param) const
{
    // Same limit as for the name; TAddRpsQI cuts by it too, so an inserted and an updated location
    // end alike.
    param.SetAsString(Location.left(kRpsTextLength));
}

TLatestEventlogNumberWriterQI::TLatestEventlogNumberWriterQI(int rpsId, int number)
    : TRpsColumnWriterQI(
          rpsId,
          QStringLiteral("UPDATE Rps SET LatestEventlogNumber = :LatestEventlogNumber WHERE Rps.RpsID = :RpsID"),
          QStringLiteral("LatestEventlogNumber")),
      Number(number)
{
}

void TLatestEventlogNumberWriterQI::BindValue(TIBParam& param) const
{
    param.SetAsInteger(Number);
}

TLatestDataLogNumberWriterQI::TLatestDataLogNumberWriterQI(int rpsId, int number)
    : TRpsColumnWriterQI(
          rpsId, QStringLiteral("UPDATE Rps SET LatestDatalogNumber = :LatestDatalogNumber WHERE Rps.RpsID = :RpsID"),
          QStringLiteral("LatestDatalogNumber")),
      Number(number)
{
}

void TLatestDataLogNumberWriterQI::BindValue(TIBParam& param) const
{
    param.SetAsInteger(Number);
}

TLatestEventlogWriterQI::TLatestEventlogWriterQI(int rpsId, int number, TDateTime timeStamp)
    : RpsId(rpsId), Number(number), TimeStamp(timeStamp)
{
}

// Binds two values, which the single BindValue of TRpsColumnWriterQI has no room for, and so
// repeats its sequence of steps.
void TLatestEventlogWriterQI::DoQuery(TIBSQL& sql)
{
    sql.KeepPrepared = true;
    // One statement sets both columns, so the row can't hold the number of one event with the time
    // stamp of another.
    sql.SetSQL(QStringLiteral("UPDATE Rps SET LatestEventlogNumber = :LatestEventlogNumber, "
                              "LatestEventlogTimeStamp = :LatestEventlogTimeStamp WHERE Rps.RpsID = :RpsID"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("LatestEventlogNumber")).SetAsInteger(Number);
    sql.ParamByName(QStringLiteral("LatestEventlogTimeStamp")).SetAsDateTime(TimeStamp);
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ExecQuery();
    sql.Close();
}

TLastRegisteredSerialNumberWriterQI::TLastRegisteredSerialNumberWriterQI(int rpsId, QString serialNumber)
    : TRpsColumnWriterQI(rpsId,
                         QStringLiteral("UPDATE Rps SET LastRegisteredSerialNumber = :LastRegisteredSerialNumber "
                                        "WHERE Rps.RpsID = :RpsID"),
                         QStringLiteral("LastRegisteredSerialNumber")),
      SerialNumber(std::move(serialNumber))
{
}

void TLastRegisteredSerialNumberWriterQI::BindValue(TIBParam& param) const
{
    param.SetAsString(SerialNumber);
}

TLastRegisteredAppVersionWriterQI::TLastRegisteredAppVersionWriterQI(int rpsId, QString appVersion)
    : TRpsColumnWriterQI(
          rpsId,
          QStringLiteral("UPDATE Rps SET LastRegisteredAppVersion = :LastRegisteredAppVersion WHERE Rps.RpsID = :RpsID"),
          QStringLiteral("LastRegisteredAppVersion")),
      AppVersion(std::move(appVersion))
{
}

void TLastRegisteredAppVersionWriterQI::BindValue(TIBParam& param) const
{
    param.SetAsString(AppVersion);
}

TRpsColumnReaderQI::TRpsColumnReaderQI(int rpsId, QString statement) : RpsId(rpsId), FStatement(std::move(statement))
{
}

// Reads the first row at most. Without a row ReadValue isn't called, and Result keeps the value it
// had, which is TValue{} on a new reader.
void TRpsColumnReaderQI::DoQuery(TIBSQL& sql)
{
    sql.SetSQL(FStatement);
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ExecQuery();
    RowFound = !sql.Eof();
    if (RowFound) {
        // The field is a local, and ReadValue gets a pointer to it: an override must copy the
        // value out and not keep the pointer.
        const TIBField field = sql.Fields(0);
        ReadValue(field.IsNull() ? nullptr : &field);
    }
    // Closes only after ReadValue has taken its copy, and also when no row was found.
    sql.Close();
}

template <>
void TRpsValueReaderQI<int>::ReadValue(const TIBField* field)
{
    // A stored 0 and a NULL both give 0 here, with RowFound true in both cases; a caller can't
    // tell them apart.
    Result = field ? field->AsInteger() : 0;
}

template <>
void TRpsValueReaderQI<TDateTime>::ReadValue(const TIBField* field)
{
    Result = field ? field->AsDateTime() : 0.0;
}

template <>
void TRpsValueReaderQI<QString>::ReadValue(const TIBField* field)
{
    Result = field ? field->AsString() : QString();
}

// The select names one column, because DoQuery reads column 0 alone; its type must suit the int of
// the base class.
TLatestEventLogNumberReaderQI::TLatestEventLogNumberReaderQI(int rpsId)
    : TRpsValueReaderQI(rpsId, QStringLiteral("SELECT LatestEventlogNumber FROM Rps WHERE Rps.RpsID = :RpsID"))
{
}

TLatestDataLogNumberReaderQI::TLatestDataLogNumberReaderQI(int rpsId)
    : TRpsValueReaderQI(rpsId, QStringLiteral("SELECT LatestDatalogNumber FROM Rps WHERE Rps.RpsID = :RpsID"))
{
}

TLatestEventLogTimeStampReaderQI::TLatestEventLogTimeStampReaderQI(int rpsId)
    : TRpsValueReaderQI(rpsId, QStringLiteral("SELECT LatestEventlogTimeStamp FROM Rps WHERE Rps.RpsID = :RpsID"))
{
}

TLastRegisteredSerialNumberReaderQI::TLastRegisteredSerialNumberReaderQI(int rpsId)
    : TRpsValueReaderQI(rpsId, QStringLiteral("SELECT LastRegisteredSerialNumber FROM Rps WHERE Rps.RpsID = :RpsID"))
{
}

TLastRegisteredAppVersionReaderQI::TLastRegisteredAppVersionReaderQI(int rpsId)
    : TRpsValueReaderQI(rpsId, QStringLiteral("SELECT LastRegisteredAppVersion FROM Rps WHERE Rps.RpsID = :RpsID"))
{
}

}  // namespace ovd
