#pragma once
// Every node's name and raw value, depth first: equal dumps mean equal trees.

#include "mib/XMLNode.h"

namespace ovd {

inline QString Dump(const TXMLNode& node)
{
    QString dump = node.Name() + QLatin1Char('=') + node.Value() + QLatin1Char('{');
    for (int i = 0; i < node.Count(); ++i)
        dump += Dump(*node.GetChild(i));
    return dump + QLatin1Char('}');
}

}  // namespace ovd
