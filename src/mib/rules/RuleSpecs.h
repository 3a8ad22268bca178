#pragma once
// The rule specifications other than Compare. Field names in capitals in the messages are the
// members of the same name; the other strings and flags are carried through the stream unread.

#include "mib/MibEnumeratedType.h"
#include "mib/RuleSpec.h"

#include <QStringList>
#include <initializer_list>

namespace ovd {

// The fields that the two enable rules share: ENABLED may only be set while VALUE allows it.
class TEnableRuleSpec : public TRuleSpec {
public:
    TEnableRuleSpec() = default;
    TEnableRuleSpec(QString enabled, QString value) : Value(std::move(value)), Enabled(std::move(enabled)) {}

    void ReadFields(TReader& reader) override;

    QString Value;
    QString Enabled;

protected:
    void WriteFields(TWriter& writer) const override;
    // Both names, then the types: VALUE of one of valueTypes, ENABLED an integer.
    void ResolveEnableRule(const TMibComponentLookup& components, const char* missingFormat, const char* ruleName,
                           std::initializer_list<TSysType> valueTypes);
};

// ENABLED may only be set while the number VALUE is non-zero.
class TOnlyEnableIfNonZeroSpec : public TEnableRuleSpec {
public:
    using TEnableRuleSpec::TEnableRuleSpec;

    QString ClassName() const override { return QStringLiteral("TOnlyEnableIfNonZeroSpec"); }
    void ResolveObjectIds(const TMibComponentLookup& components) override;
};

// ENABLED may only be set while the text VALUE is not empty.
class TOnlyEnableIfNonNullSpec : public TEnableRuleSpec {
public:
    using TEnableRuleSpec::TEnableRuleSpec;

    QString ClassName() const override { return QStringLiteral("TOnlyEnableIfNonNullSpec"); }
    void ResolveObjectIds(const TMibComponentLookup& components) override;
};

// ENABLED may only be set while VALUE holds EQUALS.
class TOnlyEnableIfValueEqualsSpec : public TRuleSpec {
public:
    TOnlyEnableIfValueEqualsSpec() = default;
    TOnlyEnableIfValueEqualsSpec(QString enabled, QString equals, QString value)
        : Value(std::move(value)), Enabled(std::move(enabled)), Equals(std::move(equals))
    {
    }

    QString ClassName() const override { return QStringLiteral("TOnlyEnableIfValueEqualsSpec"); }
    // An enumerated VALUE also cuts EQUALS after its first "-", as the value names appear unprefixed.
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void ReadFields(TReader& reader) override;

    QString Value;
    QString Enabled;
    QString Equals;

protected:
    void WriteFields(TWriter& writer) const override;
};

// The named values are all zero or all non-zero.
class TAllZeroOrAllNonZeroSpec : public TRuleSpec {
public:
    TAllZeroOrAllNonZeroSpec() = default;
    explicit TAllZeroOrAllNonZeroSpec(QStringList names) : Names(std::move(names)) {}

    QString ClassName() const override { return QStringLiteral("TAllZeroOrAllNonZeroSpec"); }
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void ReadFields(TReader& reader) override;

    QStringList Names;

protected:
    void WriteFields(TWriter& writer) const override;
};

class TValidIPSpec : public TRuleSpec {
public:
    QString ClassName() const override { return QStringLiteral("TValidIPSpec"); }
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void ReadFields(TReader& reader) override;

    QString Field1;
    QString Field2;
    QString Field3;
    QString Address;

protected:
    void WriteFields(TWriter& writer) const override;
};

class TChannelUserSpec : public TRuleSpec {
public:
    QString ClassName() const override { return QStringLiteral("TChannelUserSpec"); }
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void ReadFields(TReader& reader) override;

    QString Field1;
    QString Field2;
    // May be empty.
    QString Object;
    QString Second;
    QString First;

protected:
    void WriteFields(TWriter& writer) const override;
};

class TChannelDefSpec : public TRuleSpec {
public:
    TChannelDefSpec();
    ~TChannelDefSpec() override;

    QString ClassName() const override { return QStringLiteral("TChannelDefSpec"); }
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void ReadFields(TReader& reader) override;

    QString Field1;
    QString Subject;
    std::unique_ptr<TEnumValue> EnumValue;
    bool Flag1 = false;
    QString Enable;
    bool Flag2 = false;

protected:
    void WriteFields(TWriter& writer) const override;
};

class TExChannelSingleUseSpec : public TRuleSpec {
public:
    TExChannelSingleUseSpec();
    ~TExChannelSingleUseSpec() override;

    QString ClassName() const override { return QStringLiteral("TExChannelSingleUseSpec"); }
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void ReadFields(TReader& reader) override;

    QString Module;
    QString Input;
    QString Enabled;
    std::unique_ptr<TEnumValue> EnumValue;
    QString Field1;
    QString Table;

protected:
    void WriteFields(TWriter& writer) const override;
    // The message line for an id that did not resolve.
    virtual QString ResolveErrorFormat() const;
};

class TExChannelSameTypeSpec : public TExChannelSingleUseSpec {
public:
    QString ClassName() const override { return QStringLiteral("TExChannelSameTypeSpec"); }

protected:
    QString ResolveErrorFormat() const override;
};

class TStaticIfFittedSpec : public TRuleSpec {
public:
    QString ClassName() const override { return QStringLiteral("TStaticIfFittedSpec"); }
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void ReadFields(TReader& reader) override;

    QString Value;
    QString Fitted;

protected:
    void WriteFields(TWriter& writer) const override;
};

}  // namespace ovd
