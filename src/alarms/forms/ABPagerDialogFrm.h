#pragma once
// The pager message of each severity's immediate and delayed parts: the message, the number and,
// delayed, after how long it is sent; "More..." opens the SMS options.

#include "alarms/forms/ABSeverityDialogFrm.h"

namespace ovd {

class TABPagerDialogForm : public TABSeverityDialogForm {
    Q_OBJECT
public:
    TABPagerDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour);

    // The part's checks, in their order.
    static void ValidatePagerBehaviour(const TImmediateBehaviour& part, bool delayed);

protected:
    void SetHelpContexts() override;
    void MakePart(int page, bool delayed) override;
    void LoadPart(int page, bool delayed, const TImmediateBehaviour& part) override;
    void StorePart(int page, bool delayed, TImmediateBehaviour& part) override;
};

}  // namespace ovd
