#pragma once
// The "Temperature Compensation" page: the compensation settings, the battery temperature and the
// offset the controller applies at it, and the compensation curve over the temperature range.

#include "app/pages/CompensationChart.h"
#include "devices/fyrna/pages/FyrnaProcessFrm.h"

namespace ovd {

class TFyrnaTempCompForm : public TFyrnaProcessForm, public TTempCompControls {
    Q_OBJECT
public:
    TFyrnaTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void FixDegreeSigns() override;
    void DrawCurve();
    void ClearCurve();

    QLineEdit* LowTempCutOffValue;
    QLineEdit* HighTempCutOffValue;
    // The curve; TTempCompControls names its parts.
    TCompensationChart Chart;
    // The labels of TCSeries's points, in order: " ", "TMin", "TMax", " ".
    const QStringList& TCLabels;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void UpdateDisplay() override;
};

}  // namespace ovd
