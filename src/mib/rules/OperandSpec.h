#pragma once
// The parsed sides of a Compare rule: constants, item names (object ids once resolved) and the four
// arithmetic operations over two operands.

#include "mib/RuleSpec.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ovd {

// Receives "v-" + the name of each item read.
using TVariableNameSink = std::function<void(const QString& name)>;
// The text shown for the item with the given object id.
using TOperandTextSource = std::function<QString(const QString& objectId)>;

class TOperandSpec {
public:
    virtual ~TOperandSpec() = default;
    TOperandSpec(const TOperandSpec&) = delete;
    TOperandSpec& operator=(const TOperandSpec&) = delete;

    virtual void AddObjectIds(QStringList& /*ids*/) const {}
    // The class name, then the fields.
    virtual void Write(TWriter& writer) const = 0;
    // ENumericComparisonError when an item name is not among the components.
    virtual void ResolveObjectIds(const TMibComponentLookup& /*components*/) {}
    virtual void AddVariableNames(const TVariableNameSink& /*sink*/) const {}
    virtual QString GetDisplayText(const TOperandTextSource& source) const = 0;
    virtual QString GetSourceText() const = 0;
    // Appends the source text: an expression builds its whole text in one string, in linear time.
    virtual void AppendSourceText(QString& text) const { text += GetSourceText(); }

    // The operand of a stored class name with its fields; none for any other name.
    static std::unique_ptr<TOperandSpec> CreateFromReader(TReader& reader);
    // An absent operand as an empty class name, which reads back as none.
    static void WriteOperand(TWriter& writer, const TOperandSpec* operand);

protected:
    TOperandSpec() = default;
};

class TConstantSpec : public TOperandSpec {
public:
    explicit TConstantSpec(QString text) : Text(std::move(text)) {}

    void Write(TWriter& writer) const override;
    QString GetDisplayText(const TOperandTextSource& /*source*/) const override { return Text; }
    QString GetSourceText() const override { return Text; }

    QString Text;
};

class TMibOperandSpec : public TOperandSpec {
public:
    explicit TMibOperandSpec(QString objectId) : ObjectId(std::move(objectId)) {}

    void AddObjectIds(QStringList& ids) const override { ids.append(ObjectId); }
    void Write(TWriter& writer) const override;
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void AddVariableNames(const TVariableNameSink& sink) const override { sink(QStringLiteral("v-") + ObjectId); }
    QString GetDisplayText(const TOperandTextSource& source) const override { return source(ObjectId); }
    QString GetSourceText() const override { return ObjectId; }

    // The item's name until resolved.
    QString ObjectId;
};

class TExpressionSpec : public TOperandSpec {
public:
    // Operator "+", "-", "*" or "/".
    TExpressionSpec(QString op, std::unique_ptr<TOperandSpec> left, std::unique_ptr<TOperandSpec> right)
        : Operator(std::move(op)), Left(std::move(left)), Right(std::move(right))
    {
    }

    void AddObjectIds(QStringList& ids) const override;
    void Write(TWriter& writer) const override;
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void AddVariableNames(const TVariableNameSink& sink) const override;
    // A right operand of "0" is left out.
    QString GetDisplayText(const TOperandTextSource& source) const override;
    QString GetSourceText() const override;
    void AppendSourceText(QString& text) const override;

    QString Operator;
    // Either may be none after reading a stream that names an unknown operand class.
    std::unique_ptr<TOperandSpec> Left;
    std::unique_ptr<TOperandSpec> Right;
};

}  // namespace ovd
