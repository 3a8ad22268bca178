#pragma once
// A validation rule as an interface file states it: the items it involves, named until
// ResolveObjectIds turns the names into object ids. The rule creator makes live rules from these.

#include "core/Exception.h"

#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TMibComponentSpec;
class TMibObjectSpec;
class TReader;
class TWriter;

// A Compare rule that does not parse or does not resolve.
class ENumericComparisonError : public Exception {
public:
    using Exception::Exception;
};

// Finds a component by name, ignoring case; none when absent.
using TMibComponentLookup = std::function<TMibComponentSpec*(const QString& name)>;

// Receives one message line of a failed resolution; it may raise to abandon the load.
using TRuleErrorHandler = std::function<void(const QString& message)>;

class TRuleSpec {
public:
    TRuleSpec() = default;
    virtual ~TRuleSpec() = default;
    TRuleSpec(const TRuleSpec&) = delete;
    TRuleSpec& operator=(const TRuleSpec&) = delete;

    // The name the class is stored under.
    virtual QString ClassName() const = 0;
    // Replaces each name by its component's object id; failures go to OnError, one call per line,
    // and the names resolved before a failure stay resolved.
    virtual void ResolveObjectIds(const TMibComponentLookup& components) = 0;
    // The class name, then the fields.
    void Write(TWriter& writer) const;
    // The fields, the class name having been read already.
    virtual void ReadFields(TReader& reader) = 0;

    // The specification of a stored class name, its fields read; none for a name of no rule class.
    static std::unique_ptr<TRuleSpec> CreateFromReader(const QString& className, TReader& reader);

    // When components hold name: name := that component's object id, and true.
    static bool ResolveObjectId(QString& name, const TMibComponentLookup& components);

    TRuleErrorHandler OnError;

protected:
    virtual void WriteFields(TWriter& writer) const = 0;
    void ReportError(const QString& message) const;
    // As ResolveObjectId; gives the component found.
    static TMibComponentSpec* Resolve(QString& name, const TMibComponentLookup& components);
    // The component when it is an item (a branch is not).
    static const TMibObjectSpec* AsItem(const TMibComponentSpec* component);
};

}  // namespace ovd
