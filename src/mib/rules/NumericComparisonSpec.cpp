/*
 * Resolves and collects the object ids of a Compare rule's operands, and writes and reads the rule
 * as a fixed sequence of fields. Reading depends on position alone, so each ReadFields must follow
 * the order of its WriteFields exactly. The table variant runs the base method first and then
 * handles its own fields.
 */
#include "mib/rules/NumericComparisonSpec.h"

#include "core/Reader.h"
#include "core/Writer.h"

namespace ovd {

namespace {

const QString kLeftTag = QStringLiteral("LOB");
const QString kOperatorTag = QStringLiteral("OP");
const QString kRightTag = QStringLiteral("ROB");
const QString kTableTag = QStringLiteral("TableData");

}  // namespace

void TNumericComparisonSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    // A side that is not set is skipped here; it raises only when the run-time rule is built from
    // this specification.
    for (auto* operand : {Left.get(), Right.get()})
        if (operand)
            operand->ResolveObjectIds(components);
}

void TNumericComparisonSpec::GetOperandObjectIds(QStringList& ids) const
{
    for (const auto* operand : {Left.get(), Right.get()})
        if (operand)
            operand->AddObjectIds(ids);
}

void TNumericComparisonSpec::WriteFields(TWriter& writer) const
{
    // Only the operator and the two operand trees are stored. LeftText and RightText are not
    // written, so reading does not restore them.
    writer.WriteListBegin();
    writer.WriteString(kLeftTag);
    TOperandSpec::WriteOperand(writer, Left.get());
    writer.WriteString(kOperatorTag);
    writer.WriteString(Operator);
    writer.WriteString(kRightTag);
    TOperandSpec::WriteOperand(writer, Right.get());
    writer.WriteListEnd();
}

void TNumericComparisonSpec::ReadFields(TReader& reader)
{
    // The tags only mark the fields; they are not checked.
    reader.ReadListBegin();
    reader.ReadString();
    Left = TOperandSpec::CreateFromReader(reader);
    reader.ReadString();
    Operator = reader.ReadString();
    reader.ReadString();
    Right = TOperandSpec::CreateFromReader(reader);
    reader.ReadListEnd();
}

void TNumericComparisonTableSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    TNumericComparisonSpec::ResolveObjectIds(components);
    // The enable column must resolve as well, or the rule raises. TableData and TableName are not
    // looked up here.
    if (!ResolveObjectId(EnableColumn, components))
        throw ENumericComparisonError(QStringLiteral("Cannot find the ObjectIds for the TableCompare rule : ")
                                      + EnableColumn);
}

void TNumericComparisonTableSpec::WriteFields(TWriter& writer) const
{
    // The base class closes its list before returning, so the table tag and its three strings
    // follow after the list and not inside it.
    TNumericComparisonSpec::WriteFields(writer);
    writer.WriteString(kTableTag);
    for (const QString* field : {&TableData, &TableName, &EnableColumn})
        writer.WriteString(*field);
}

void TNumericComparisonTableSpec::ReadFields(TReader& reader)
{
    TNumericComparisonSpec::ReadFields(reader);
    reader.ReadString();
    // Same three fields in the same order as in WriteFields. All of them are plain strings, so a
    // swapped order would go unnoticed while reading.
    for (QString* field : {&TableData, &TableName, &EnableColumn})
        *field = reader.ReadString();
}

}  // namespace ovd
