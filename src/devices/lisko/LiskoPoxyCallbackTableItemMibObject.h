#pragma once
// One tick box of the Lisko's active alarm callback: whether an alarm makes the controller call.
// Each is an editable object of its own, with an item specification made for it, so that ticking
// goes through the ordinary pending-change road; the callback element writes the ticks as the
// device's alarm table.

#include "mib/EditableMibObject.h"
#include "mib/IRule.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibTypes.h"

#include <functional>
#include <memory>

namespace ovd {

// The specification and type an item object owns; made before the object, freed after it.
struct TLiskoCallbackItemSpec {
    explicit TLiskoCallbackItemSpec(const QString& alarmName);
    std::unique_ptr<TMibPrimitiveType> Type;
    TMibSpecRef<TMibObjectSpec> Spec;
};

class TLiskoPoxyCallbackTableItemMibObject : private TLiskoCallbackItemSpec, public TEditableMibObject {
public:
    static inline const QString kTypeName = QStringLiteral("Pocxy Lisko Callback Table Item");

    // alarmName: the caption of the alarm, untranslated.
    TLiskoPoxyCallbackTableItemMibObject(const QString& alarmName, int alarmCode);
    ~TLiskoPoxyCallbackTableItemMibObject() override;

    // Called with the object whenever a value is entered; may raise to refuse it.
    void SetEntryCheck(std::function<void(TLiskoPoxyCallbackTableItemMibObject&)> check) { FEntryCheck.Entered = std::move(check); }
    const TMibObjectSpec& OwnSpec() const { return *Spec; }

    const QString AlarmName;
    const int AlarmCode;

private:
    // The entry check, run as the object's rule after each value entered.
    class TEntryRule : public TIRule {
    public:
        explicit TEntryRule(TLiskoPoxyCallbackTableItemMibObject& owner) : FOwner(owner) {}
        void Check() override
        {
            if (Entered)
                Entered(FOwner);
        }
        void AddAffectedObjects(TObjectSet&) const override {}
        std::function<void(TLiskoPoxyCallbackTableItemMibObject&)> Entered;

    private:
        TLiskoPoxyCallbackTableItemMibObject& FOwner;
    };
    TEntryRule FEntryCheck{*this};
};

}  // namespace ovd
