#pragma once
// A real-valued object shown with a number of decimals that its holder sets, not the item's.

#include "mib/MibObject.h"
#include "mib/Range.h"

namespace ovd {

class TPrecisionMibObject : public TMibObject {
public:
    explicit TPrecisionMibObject(TMibObjectSpec& spec) : TMibObject(spec) {}
    TPrecisionMibObject(TMibObjectSpec& spec, const QList<int>& indices) : TMibObject(spec, indices) {}

    int GetPrecision() const { return FPrecision.Decimals; }
    void SetPrecision(int decimals) { FPrecision.Decimals = decimals; }

    // "?" while unset.
    QString GetValueAsString() const override;
    // Fixed notation with the set decimals; "N/A" where the item's own form would show it.
    QString FormatValue(double value) const;
    // The object never takes another's value.
    void Assign(const TMibObject& /*source*/) override {}

private:
    TPrecision FPrecision;
};

}  // namespace ovd
