#pragma once
// What the database needs of a Pontal's logged channel values: the name of its value table and one
// value of a row, with the channel type that decides how the column stores it.

#include <QString>

namespace ovd {

// "Pontal" followed by the Pontal's RPS id.
QString GetPontalTableName(int pontalId);

// The index of a value table's EventIDs: the page asks for the rows newer than those it holds,
// and for the rows it shows by their ids.
QString CreatePontalEventIndexSql(const QString& tableName);

// Channel types 0, 1, 2, 3 and 8 are stored as floating-point numbers, the others as integers.
bool ChannelTypeStoresFloat(int channelType);

struct TPontalDataWrittenField {
    enum TStorageKind { skInteger = 0, skFloat = 1 };

    QString ColumnName;
    int StorageKind = skFloat;
    bool Set = false;
    double FloatValue = 0;
    int IntegerValue = 0;
    int ChannelType = 0;
};

}  // namespace ovd
