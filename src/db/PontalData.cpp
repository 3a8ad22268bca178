#include "db/PontalData.h"

namespace ovd {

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
