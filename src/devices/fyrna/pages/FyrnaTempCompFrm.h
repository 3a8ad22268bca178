#pragma once
// The "Temperature Compensation" page: the compensation settings, the battery temperature and the
// offset the controller applies at it, and the compensation curve over the temperature range.

#include "app/pages/CompensationChart.h"
#include "devices/fyrna/pages/FyrnaProcessFrm.h"

namespace ovd {

class TFyrnaTempCompForm : public TFyrnaProcessForm {
    Q_OBJECT
public:
    TFyrnaTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void FixDegreeSigns() override;
    void DrawCurve();
    void ClearCurve();

    TOurComboBox* TCCombo;
    QLineEdit* SlopeValue;
    QLineEdit* ReferenceTempValue;
    QLineEdit* LowTempCutOffValue;
    QLineEdit* HighTempCutOffValue;
    QLabel* BatteryTempValue;
    QLabel* TempCompValue;
    // The curve; the pointers below are its parts.
    TCompensationChart Chart;
    QChartView* TCChart;
    QLineSeries* TMinSeries;
    QLineSeries* TMaxSeries;
    QLineSeries* MinOffsetSeries;
    QLineSeries* TCSeries;
    // Where the temperature axis crosses the offset axis.
    QLineSeries* ZeroSeries;
    QValueAxis* LeftAxis;
    QValueAxis* BottomAxis;
    QLabel* AxisLabel;
    // The labels of TCSeries's points, in order: " ", "TMin", "TMax", " ".
    const QStringList& TCLabels;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void UpdateDisplay() override;
};

}  // namespace ovd
