#pragma once
// The e-mail of each severity's immediate and delayed parts: the recipients, the report's text file
// and, delayed, after how long it is sent; "More..." opens the e-mail options.

#include "alarms/forms/ABSeverityDialogFrm.h"

namespace ovd {

class TABEmailDialogForm : public TABSeverityDialogForm {
    Q_OBJECT
public:
    TABEmailDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour);

    // The part's checks, in their order.
    static void ValidateEmailBehaviour(const TImmediateBehaviour& part, bool delayed);

    // Where the file dialog opens when the field is empty; follows the files chosen.
    QString TextDirectory;

protected:
    void SetHelpContexts() override;
    void MakePart(int page, bool delayed) override;
    void LoadPart(int page, bool delayed, const TImmediateBehaviour& part) override;
    void StorePart(int page, bool delayed, TImmediateBehaviour& part) override;
    // Warns, once, that e-mail is switched off in the options while a part sends one.
    void AllPartsStored() override;
};

}  // namespace ovd
