/*
 * Writes a specification as one scrambled stream held in memory. A title, the versions and the
 * monitor type come first, then a list of collection names with sizes, then a list in which each
 * name is followed by its entries. The order of the values is the format itself, so a change here
 * needs the same change in the reader and a new format version.
 */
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
        // These are the full sizes, even when keepType leaves types out. The reader drops them and
        // reads each list to its end marker.
        writer.WriteInteger(counts[i]);
    }
    writer.WriteListEnd();
    writer.WriteListBegin();
    // The number k picks both the name and the size, so the two arrays must keep the same order.
    const auto collection = [&](int k, const std::function<void(int)>& writeEntry) {
        writer.WriteString(names[k]);
        writer.WriteListBegin();
        for (int i = 0; i < counts[k]; ++i)
            writeEntry(i);
        writer.WriteListEnd();
    };
    collection(0, [&](int i) {
        if (!keepType || keepType(*spec.GetMibType(i)))
            spec.GetMibType(i)->Write(writer);
    });
    collection(1, [&](int i) { spec.GetMibComponent(i)->Write(writer); });
    // Only names are written here, and the reader looks them up at once, so this collection must
    // follow the components.
    collection(2, [&](int i) { writer.WriteString(spec.GetConfigurationComponent(i)->ComponentName); });
    collection(3, [&](int i) { spec.GetMibTableColumn(i)->Write(writer); });
    // An empty rule entry is written as the bare base class name.
    collection(4, [&](int i) {
        if (spec.GetRuleSpec(i))
            spec.GetRuleSpec(i)->Write(writer);
        else
            writer.WriteString(QStringLiteral("TRuleSpec"));
    });
    writer.WriteListEnd();
    return bytes;
}

}  // namespace ovd
