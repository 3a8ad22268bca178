#pragma once
// The printed report of each severity's immediate and delayed parts: the report's text file, the
// printer and, delayed, after how long it is printed.

#include "alarms/forms/ABSeverityDialogFrm.h"

#include <QStringList>

#include <functional>

class QComboBox;

namespace ovd {

// The names of the printers installed on the system; returns the previous source (a test gives its own).
using TPrinterNames = std::function<QStringList()>;
TPrinterNames SetInstalledPrinters(TPrinterNames source);

class TABPrinterDialogForm : public TABSeverityDialogForm {
    Q_OBJECT
public:
    TABPrinterDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour);

    QComboBox* PrinterBox(int page, bool delayed) const;
    // The part's checks, in their order.
    static void ValidatePrinterBehaviour(const TImmediateBehaviour& part, bool delayed);

    // Where the file dialog opens when the field is empty; follows the files chosen.
    QString TextDirectory;

protected:
    void SetHelpContexts() override;
    void MakePart(int page, bool delayed) override;
    void LoadBehaviour() override;
    void LoadPart(int page, bool delayed, const TImmediateBehaviour& part) override;
    void StorePart(int page, bool delayed, TImmediateBehaviour& part) override;
};

}  // namespace ovd
