/*
 * Turns a specification into a list of text lines, so that two specifications built by different
 * routes can be compared by one list equality and a mismatch prints readable text. DumpSpec walks
 * types, components, table columns, configuration components and rules in their stored order, so
 * that order is part of what is compared. It hands the first three kinds to narrower functions,
 * and the scope travels down with them to drop what the object-stream form would lose.
 */
#pragma once
// What the interface-reader tests compare: a specification as text lines, and the object-stream
// form of a specification written with the classes' own Write.

#include "core/EncryptedWriter.h"
#include "core/Writer.h"
#include "mib/readers/BinMibSpecReader.h"
#include "mib/readers/BinMibSpecWriter.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"

#include <QStringList>
#include <functional>

namespace ovd::test {

// What the object-stream form does not carry: communities, captions, the NaN marker, UTF-8
// encodings and the display kinds of subtypes.
enum class TDumpScope { Everything, BinForm };

inline QString DumpType(const TMibType& type, TDumpScope scope)
{
    const bool all = scope == TDumpScope::Everything;
    QString line = QStringLiteral("type %1 size %2..%3").arg(type.Name).arg(type.MinSize).arg(type.MaxSize);
    // In BinForm the kind is dropped only for names such as "Unsigned16-subtype-1"; ordinary types
    // still have theirs compared.
    if (all || !type.Name.contains(QLatin1String("-subtype-")))
        line += QStringLiteral(" kind %1").arg(static_cast<int>(type.DisplayKind));
    if (const auto* primitive = dynamic_cast<const TMibPrimitiveType*>(&type)) {
        line += QStringLiteral(" sys %1 signed %2 unicode %3").arg(static_cast<int>(primitive->SysType)).arg(primitive->Signed).arg(primitive->IsUnicodeString());
        if (all)
            line += QStringLiteral(" nan %1 utf8 %2").arg(primitive->HasNaN).arg(primitive->IsUtf8String());
    } else if (const auto* enumeration = dynamic_cast<const TMibEnumeratedType*>(&type)) {
        for (int i = 0; i < enumeration->GetValueCount(); ++i)
            line += QStringLiteral(" %1=%2").arg(enumeration->GetValue(i)->Name).arg(enumeration->GetValue(i)->Value);
    } else if (const auto* table = dynamic_cast<const TMibTableType*>(&type)) {
        // Only the names of the columns belong to the type's line; their fields come out in the
        // "column" lines of DumpSpec.
        line += QStringLiteral(" index %1 rows %2 columns").arg(table->IndexColumnCount).arg(table->RowCount);
        for (int i = 0; i < table->GetColumnCount(); ++i)
            line += QLatin1Char(' ') + table->GetColumnName(i);
    }
    return line;
}

inline QString DumpItemFields(const TMibObjectSpec& item, TDumpScope scope)
{
    QString line = QStringLiteral(" data %1 pos %2 type %3 access %4 units '%5' desc '%6' protocol %7 temp %8 layout %9/%10/%11/%12")
                       .arg(item.DataId).arg(item.Position).arg(item.MibType ? item.MibType->Name : QStringLiteral("?"))
                       .arg(static_cast<int>(item.Access)).arg(item.Units, item.Description).arg(item.ProtocolFlag)
                       .arg(static_cast<int>(item.TemperatureKind)).arg(item.ByteOffset).arg(item.BitIndex)
                       .arg(item.GroupCount).arg(item.GroupSize);
    if (item.Precision)
        line += QStringLiteral(" decimals %1").arg(item.Precision->Decimals);
    if (item.Range)
        line += QStringLiteral(" range %1..%2").arg(item.Range->Minimum).arg(item.Range->Maximum);
    // The generic lambda formats whichever alternative the variant holds, so each alternative must
    // be a type that QString::arg accepts.
    if (item.DefaultValue)
        line += std::visit([](const auto& v) { return QStringLiteral(" default %1").arg(v); }, *item.DefaultValue);
    // The guarding item goes through this same function, so a chain of guards unrolls into one
    // line. The chain must end somewhere, or the recursion would not.
    if (item.AccessLevelSpec)
        line += QStringLiteral(" guard %1").arg(item.AccessLevelSpec->ComponentName) + DumpItemFields(*item.AccessLevelSpec, scope);
    if (scope == TDumpScope::Everything)
        line += QStringLiteral(" community %1 caption '%2'").arg(static_cast<int>(item.Community)).arg(item.HasCaption ? item.Caption : QString());
    return line;
}

inline QString DumpComponent(const TMibComponentSpec& component, TDumpScope scope)
{
    QString line = QStringLiteral("%1 %2 depth %3").arg(component.ComponentName, component.ObjectId).arg(component.Depth);
    if (const auto* item = dynamic_cast<const TMibObjectSpec*>(&component))
        line += DumpItemFields(*item, scope);
    // A second if and not an else: a table column is an object item too, so it passes both casts
    // and prints its item fields first, then its table and block.
    if (const auto* column = dynamic_cast<const TMibTableColumnSpec*>(&component))
        line += QStringLiteral(" table %1 block %2").arg(column->TableType ? column->TableType->Name : QStringLiteral("?")).arg(column->Block);
    return line;
}

inline QStringList DumpSpec(const TIMibSpec& spec, TDumpScope scope = TDumpScope::Everything)
{
    // Version and model stand alone in the first line, so a caller that wants only the content
    // compared skips them with mid(1).
    QStringList lines{QStringLiteral("version %1.%2 model %3").arg(spec.MajorVersion).arg(spec.MinorVersion).arg(Ord(spec.MonitorType))};
    for (int i = 0; i < spec.GetMibTypeCount(); ++i)
        lines << DumpType(*spec.GetMibType(i), scope);
    for (int i = 0; i < spec.GetMibComponentCount(); ++i)
        lines << QStringLiteral("component ") + DumpComponent(*spec.GetMibComponent(i), scope);
    for (int i = 0; i < spec.GetMibTableColumnCount(); ++i)
        lines << QStringLiteral("column ") + DumpComponent(*spec.GetMibTableColumn(i), scope);
    for (int i = 0; i < spec.GetConfigurationComponentCount(); ++i)
        lines << QStringLiteral("configuration ") + spec.GetConfigurationComponent(i)->ComponentName;
    for (int i = 0; i < spec.GetRuleSpecCount(); ++i) {
        // Rules are compared by the bytes their own Write produces, shown in hex. Each rule gets a
        // fresh buffer, and an empty slot still gives a bare "rule " line, so the number and the
        // positions of the rules are compared as well.
        QByteArray bytes;
        TWriter writer(bytes);
        if (spec.GetRuleSpec(i))
            spec.GetRuleSpec(i)->Write(writer);
        lines << QStringLiteral("rule ") + QString::fromLatin1(bytes.toHex());
    }
    return lines;
}

// The ".bin" form of spec, as the interface tool writes it. keepType leaves types out.
using ovd::WriteBinMibSpec;

}  // namespace ovd::test
