#include "mib/readers/BinMibSpecWriter.h"

#include "core/EncryptedWriter.h"
#include "core/MonitorType.h"
#include "mib/RuleSpec.h"

#include <QStringList>

namespace ovd {

QByteArray WriteBinMibSpec(const TIMibSpec& spec, int formatVersion, const std::function<bool(const TMibType&)>& keepType)
{
    QByteArray bytes;
    TEncryptedWriter writer(bytes);
    // The interface files' scrambler starts with its first mix, unlike the program's other streams.
    writer.SCoder().SetSkipFirstMix(false);
    writer.WriteString(QStringLiteral("MIB specification"));
    writer.WriteInteger(formatVersion);
    writer.WriteInteger(spec.MajorVersion);
    writer.WriteInteger(spec.MinorVersion);
    writer.WriteInteger(Ord(spec.MonitorType));
    const QStringList names{"mibTypes", "mibComponents", "configurationComponents", "mibTableColumns", "ruleSpecs"};
    const int counts[] = {spec.GetMibTypeCount(), spec.GetMibComponentCount(), spec.GetConfigurationComponentCount(),
                          spec.GetMibTableColumnCount(), spec.GetRuleSpecCount()};
    writer.WriteListBegin();
    for (int i = 0; i < names.size(); ++i) {
        writer.WriteString(names[i]);
        writer.WriteInteger(counts[i]);
    }
    writer.WriteListEnd();
    writer.WriteListBegin();
    writer.WriteString(names[0]);
    writer.WriteListBegin();
    for (int i = 0; i < spec.GetMibTypeCount(); ++i)
        if (!keepType || keepType(*spec.GetMibType(i)))
            spec.GetMibType(i)->Write(writer);
    writer.WriteListEnd();
    writer.WriteString(names[1]);
    writer.WriteListBegin();
    for (int i = 0; i < spec.GetMibComponentCount(); ++i)
        spec.GetMibComponent(i)->Write(writer);
    writer.WriteListEnd();
    writer.WriteString(names[2]);
    writer.WriteListBegin();
    for (int i = 0; i < spec.GetConfigurationComponentCount(); ++i)
        writer.WriteString(spec.GetConfigurationComponent(i)->ComponentName);
    writer.WriteListEnd();
    writer.WriteString(names[3]);
    writer.WriteListBegin();
    for (int i = 0; i < spec.GetMibTableColumnCount(); ++i)
        spec.GetMibTableColumn(i)->Write(writer);
    writer.WriteListEnd();
    writer.WriteString(names[4]);
    writer.WriteListBegin();
    for (int i = 0; i < spec.GetRuleSpecCount(); ++i) {
        if (spec.GetRuleSpec(i))
            spec.GetRuleSpec(i)->Write(writer);
        else
            writer.WriteString(QStringLiteral("TRuleSpec"));
    }
    writer.WriteListEnd();
    writer.WriteListEnd();
    return bytes;
}

}  // namespace ovd
