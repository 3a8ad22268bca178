#pragma once
// The page of a Morra's "Identification" node: the unit's serial numbers, location and versions,
// and its installer's and operator's notes, read-only.

#include "app/pages/IdentityForm.h"
#include "devices/morra/pages/MorraFrm.h"

namespace ovd {

class TMorraIdentificationForm : public TIdentityFormOf<TMorraForm> {
    Q_OBJECT
public:
    static constexpr int kHelp = 9010;

    TMorraIdentificationForm(QWidget* owner, TNode& node, QWidget* parentControl);

protected:
    bool ValuesKnown() const override;
    // The scroll panel's help besides the panel's.
    void SetHelpContexts() override;
};

}  // namespace ovd
