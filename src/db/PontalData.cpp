/*
 * Supplies the SQL names of the value tables, their index statement and the storage class of each
 * channel type.
 */
#include "db/PontalData.h"

namespace ovd {

QString CreatePontalEventIndexSql(const QString& tableName)
{
    // One arg fills every %1, so table Pontal7 gets the index Pontal7_EventID.
    return QStringLiteral("CREATE INDEX %1_EventID ON %1 (EventID)").arg(tableName);
}

QString GetPontalTableName(int pontalId)
{
    return QStringLiteral("Pontal") + QString::number(pontalId);
}

bool ChannelTypeStoresFloat(int channelType)
{
    switch (channelType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 8:
        return true;
    default:
        return false;
    }
}

}  // namespace ovd
