// The object-stream form of the interface specification's classes, as the ".bin" interface files
// hold them: each record is the class name followed by the fields.

#include "core/Writer.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibTableType.h"

namespace ovd {

// MinSize goes before MaxSize, the reverse of the constructor's parameters. HasNaN is left out;
// UpdateFromName can derive it again from the name and SysType.
void TMibPrimitiveType::Write(TWriter& writer) const
{
    writer.WriteString(QStringLiteral("TMibPrimitiveType"));
    writer.WriteString(Name);
    writer.WriteInteger(static_cast<int>(SysType));
    writer.WriteInteger(MinSize);
    writer.WriteInteger(MaxSize);
    writer.WriteBoolean(Signed);
    writer.WriteBoolean(IsUnicodeString());
}

void TMibEnumeratedType::Write(TWriter& writer) const
{
    writer.WriteString(QStringLiteral("TMibEnumeratedType"));
    writer.WriteString(Name);
    writer.WriteInteger(MaxSize);
    // No count is written: the begin and end marks frame the values, so an enumeration without
    // values is still a complete record.
    writer.WriteListBegin();
    for (const auto& value : FValues) {
        writer.WriteString(QStringLiteral("TEnumValue"));
        writer.WriteString(value->Name);
        writer.WriteInteger(value->Value);
    }
    writer.WriteListEnd();
}

void TMibTableType::Write(TWriter& writer) const
{
    writer.WriteString(QStringLiteral("TMibTableType"));
    writer.WriteString(Name);
    writer.WriteInteger(IndexColumnCount);
    writer.WriteInteger(RowCount);
    writer.WriteListBegin();
    // Columns go out as names in either state: before ResolveColumns this loop supplies them,
    // after it ColumnNames is empty and the next loop does.
    for (const QString& name : ColumnNames)
        writer.WriteString(name);
    for (int i = 0; i < GetColumnCount(); ++i)
        writer.WriteString(GetColumnName(i));
    writer.WriteListEnd();
}

namespace {

// Branches, items and columns share these leading fields, so a change of order here alters all
// three record forms.
void WriteComponentFields(TWriter& writer, const TMibComponentSpec& component)
{
    writer.WriteString(component.ComponentName);
    writer.WriteString(component.ObjectId);
    writer.WriteInteger(component.Depth);
}

struct TDefaultValueWriter {
    TWriter& writer;
    void operator()(std::int32_t value) const { writer.WriteInteger(value); }
    void operator()(float value) const { writer.WriteFloat(value); }
    void operator()(const QString& value) const { writer.WriteString(value); }
};

}  // namespace

void TMibBranchSpec::Write(TWriter& writer) const
{
    writer.WriteString(QStringLiteral("TMibBranchSpec"));
    WriteComponentFields(writer, *this);
}

void TMibObjectSpec::Write(TWriter& writer) const
{
    writer.WriteString(QStringLiteral("TMibObjectSpec"));
    WriteItemFields(writer);
}

// Shared by items, columns and nested access-level items. It writes no class name, so the caller
// must have written one first.
void TMibObjectSpec::WriteItemFields(TWriter& writer) const
{
    WriteComponentFields(writer, *this);
    writer.WriteInteger(DataId);
    writer.WriteInteger(Position);
    // An item may hold a type without a type name; the type's own name then stands in. With
    // neither, an empty name is written.
    writer.WriteString(TypeName.isEmpty() && MibType ? MibType->Name : TypeName);
    writer.WriteInteger(static_cast<int>(Access));
    writer.WriteString(Description);
    writer.WriteString(Units);
    writer.WriteBoolean(ProtocolFlag);
    // The optional parts form a tagged list: an absent part leaves no trace, and an item without
    // any gives an empty list.
    writer.WriteListBegin();
    if (DefaultValue) {
        writer.WriteString(QStringLiteral("defval"));
        std::visit(TDefaultValueWriter{writer}, *DefaultValue);
    }
    // The nested record is tagged as a plain item whatever its own class.
    if (AccessLevelSpec) {
        writer.WriteString(QStringLiteral("TMibObjectSpec"));
        // Write would add a column's own tag and table fields; WriteItemFields leaves them out,
        // and descends further when the nested item has an access-level item too.
        AccessLevelSpec->WriteItemFields(writer);
    }
    if (Precision) {
        writer.WriteString(QStringLiteral("TPrecision"));
        writer.WriteInteger(Precision->Decimals);
    }
    if (Range) {
        writer.WriteString(QStringLiteral("TRange"));
        writer.WriteFloat(Range->Maximum);
        writer.WriteFloat(Range->Minimum);
    }
    writer.WriteListEnd();
    // The kind the item holds, which the reader keeps as stored: a file written and read again is the same.
    writer.WriteInteger(static_cast<int>(TemperatureKind));
}

void TMibTableColumnSpec::Write(TWriter& writer) const
{
    writer.WriteString(QStringLiteral("TMibTableColumnSpec"));
    WriteItemFields(writer);
    // The name of the attached type wins over TableTypeName, which serves while no type is
    // attached.
    writer.WriteString(TableType ? TableType->Name : TableTypeName);
    writer.WriteBoolean(Block);
}

}  // namespace ovd
