#pragma once
// The saved view settings of one device page (the tab shown, a panel option, a scroll position),
// kept by the browser while the page is closed and written into the window-layout file. A state is
// written as its class name (an identifier) followed by its fields; it is read back by that name
// through the table that the model pages fill.

#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TReader;
class TWriter;

class TRpsFormState {
public:
    virtual ~TRpsFormState() = default;
    virtual std::unique_ptr<TRpsFormState> Clone() const = 0;
    // The class name as an identifier, then the fields; the name is the one the state is registered
    // under.
    void SaveToWriter(TWriter& writer) const;
    // The name under which the state class is registered and written.
    virtual QString ClassName() const = 0;

protected:
    // The descendant's fields, in order, after the identifier.
    virtual void WriteFields(TWriter& writer) const = 0;
};

// Reads one state class's fields after its identifier (its CreateFromStream).
using TRpsFormStateReader = std::function<std::unique_ptr<TRpsFormState>(TReader& reader)>;

// The state classes the window-layout file may name, in the order they are compared.
inline constexpr const char* kRpsFormStateClassNames[] = {
    "TFyrnaSchematicFormState",
    "TFyrnaBatteryTestFormState",
    "TFyrnaDischargeTestFormState",
    "TLiskoCallbackFormState",
    "TFyrnaAlarmConfigurationFormState",
    "TFyrnaSummaryGaugeFormState",
    "TPontalGroupFormState",
    "TMorraSystemFormState",
    "TMorraLogManagementFormState",
    "TMorraStringFormState",
    "TFyrnaLogFormState",
    "TMorraBlocFormState",
    "TBelkoSystemFormState",
    "TAbrinSystemFormState",
    "TGelvoSchematicFormState",
    "THestaSchematicFormState",
    "TKembaLvdFormState",
};

// A model's page registers the reader of its state class under one of the names above; false for a
// name outside them. Registering again replaces the reader; an empty reader unregisters.
bool RegisterRpsFormState(const QString& className, TRpsFormStateReader reader);
// The state of the class named exactly (case-sensitive), read from reader after its identifier;
// null, with nothing read, for a name outside the table or one whose page has not registered.
std::unique_ptr<TRpsFormState> CreateRpsFormState(TReader& reader, const QString& className);

// The common shape of a state: a fixed tuple of fields of the object stream. Pages derive or
// instantiate it; Name is the registered class name.
template <class TDerived>
class TRpsFormStateOf : public TRpsFormState {
public:
    std::unique_ptr<TRpsFormState> Clone() const override
    {
        return std::make_unique<TDerived>(static_cast<const TDerived&>(*this));
    }
};

}  // namespace ovd
