#pragma once
// The Lisko's "Temperature Compensation" page: the compensation's settings (the reference chosen
// from four temperatures in the user's scale), the cutoffs ten degrees either side of the
// reference, the battery temperature and the adjustment it gives now, and the compensation curve.

#include "app/pages/CompensationChart.h"
#include "devices/lisko/pages/LiskoProcessFrm.h"

#include <QStringList>

namespace ovd {

// The reference combo's four items (15, 20, 25 and 30 degrees Celsius in the user's scale, as
// integers) and the one a reference in degrees Celsius selects.
QStringList LiskoReferenceItems();
int LiskoReferenceIndex(double referenceCelsius);

// The curve as the chart draws it, in millivolts over the user's scale: C1 = slope x (TMin - ref)
// and C2 = slope x (TMax - ref); the offset axis spans at least -2500 to 2500 and 1.25 x C2 to
// 1.25 x C1.
struct TLiskoCompensationCurve {
    double C1;
    double C2;
    double AxisMinimum;
    double AxisMaximum;
};
TLiskoCompensationCurve LiskoCompensationCurve(double slope);

class TLiskoTempCompForm : public TLiskoProcessForm {
    Q_OBJECT
public:
    TLiskoTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void FixDegreeSigns() override;

    TOurComboBox* TCCombo;
    TOurComboBox* AlarmTrackingComboBox;
    QLineEdit* SlopeValue;
    TOurComboBox* RefTempCombo;
    QLineEdit* ReferenceTempValue;
    QLabel* HighTempCutOffValue;
    QLabel* LowTempCutOffValue;
    QLabel* BatteryTempValue;
    QLabel* TempCompValue;
    TCompensationChart TCChart;

protected:
    void Initialise() override;
    std::uint8_t State() const override;
    void ShowValues() override;
    void ShowUnknownExtras() override;
    void EnableOwnControls() override;
    void BeginEdit() override;
    void StoreEdit() override;
    void SetHelpContexts() override;

private:
    void ShowReference();
};

}  // namespace ovd
