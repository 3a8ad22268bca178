#pragma once
// The one catalogue of list columns shared by every list view: each column id's caption, width,
// sort kind and filter kind, the column layout of every query kind, the decimal places of the
// value columns per device model, and the lookup tables that turn stored codes into the names the
// lists show, with the rank tables that let those columns sort by name. Captions and names are kept
// in English and translated when shown.

#include "core/MonitorType.h"

#include <QString>
#include <array>

namespace ovd {

enum TColumnSortKind : int { skInteger = 0, skText = 1, skFloat = 2 };

// What a filter condition on the column compares.
enum TFilterKind : int {
    fkNone = -1,  // a column outside the catalogue
    fkInteger = 0,
    fkNumber = 1,
    fkTemperature = 2,
    fkText = 3,
    fkDate = 4,
    fkTime = 5,
    fkPriority = 6,
    fkState = 7,
    fkInitiatedFrom = 8,
    fkEventType = 9,
    fkAlarmKind = 10,
    fkRps = 11,
    fkModelType = 12,
    fkRegistrationState = 13,
    fkProtocol = 14,
    fkDataSource = 15,
    fkBoolean = 16,
};

struct TColumnInfo {
    QString Caption;  // untranslated
    int Width = 60;
    TColumnSortKind SortKind = skInteger;
    TFilterKind FilterKind = fkInteger;
};

constexpr int kLastColumnId = 94;
constexpr int kLastColumnIndex = 34;
constexpr int kColumnPositions = kLastColumnIndex + 1;
constexpr int kQueryKindCount = 22;
// The Date column: the default sort key and the stand-in of a saved key this kind lacks.
constexpr int kDateColumn = 1;
constexpr int kTimeColumn = 2;

// Null for 0 and for ids outside the catalogue.
const TColumnInfo* FindColumnInfo(int columnId);
// The column id at a list position of a query kind; 0 for no column.
int LayoutColumnId(int queryKind, int position);
// Decimal places of a value column for a device model.
int ColumnPrecision(int columnId, TMonitorType monitorType);
// "#########0" with that many decimals (0 to 5), and 10 to that power.
const QString& PrecisionFormat(int decimals);
int PrecisionPower(int decimals);

enum class TLookupTable : int {
    States,
    EventTypes,
    InitiatedFrom,
    Priorities,
    DataSources,
    Booleans,
    FilterOperators,
    AlarmKinds,
    ModelTypes,
    RegistrationStates,
    Protocols,
    ChannelTypes,
    ChannelStates,
    MorraLogTypes,
};

int LookupCount(TLookupTable table);
// The untranslated name; empty beyond the table's end.
QString LookupRawName(TLookupTable table, int value);
// The translated name; empty beyond the table's end.
QString LookupName(TLookupTable table, int value);
// The value's place among the table's translated names in alphabetical order, as last built by
// BuildLookupOrders (the value itself until then); -1 beyond the end. Only the enumerations that
// sort by name have ranks.
int LookupRank(TLookupTable table, int value);
// Fills every rank table from the current translations; shared by all queries.
void BuildLookupOrders();

}  // namespace ovd
