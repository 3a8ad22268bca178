#pragma once
// The "Temperature Compensation" pages of the Gelvo, Hesta, Kemba and Jarol: the compensation
// settings (enable, slope, reference temperature), its state, the battery temperature and the
// offset the controller applies, and the compensation curve between 0 and 50 degrees Celsius. The
// four models differ only in their help context.

#include "app/pages/CompensationChart.h"
#include "devices/ryndo/pages/RyndoSettingsFrm.h"

namespace ovd {

// The compensation curve in the user's temperature scale: flat at OffMin below TMin, flat at
// OffMax above TMax, linear between.
struct TRyndoCompensationCurve {
    // False when any figure is not finite (an extreme slope or reference): nothing is drawn.
    bool Valid = false;
    float TMin = 0;
    float TMax = 0;
    // Millivolts for the whole string.
    float OffMin = 0;
    float OffMax = 0;
    // The offset axis: at least -3000..3000, with a quarter to spare beyond either end of the curve.
    float AxisMinimum = -3000;
    float AxisMaximum = 3000;
    // Where the temperature axis crosses the offset axis (zero offset), in percent of the plot's
    // height above its bottom edge.
    double AxisPositionPercent = 50;
};

// tMin and tMax are 0 and 50 degrees Celsius in the user's scale, reference and slope in it too.
TRyndoCompensationCurve RyndoCompensationCurveOf(float reference, float slope, int cells, double tMin, double tMax);

template <class TBase>
class TRyndoTempCompFormOf : public TRyndoProcessFormOf<TBase>, public TTempCompControls {
public:
    TRyndoTempCompFormOf(QWidget* owner, TNode& node, QWidget* parentControl, int helpContext);

    void FixDegreeSigns() override;
    // The curve of the device's settings; cleared when it cannot be computed.
    void DrawCurve();
    void ClearCurve();

    // The curve; TTempCompControls names its parts.
    TCompensationChart Chart;
    // The labels of TCSeries's points, in order: " ", "TMin", "TMax", " ".
    const QStringList& TCLabels;
    // The last curve drawn.
    TRyndoCompensationCurve Curve;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    const int FHelpContext;
};

class TGelvoTempCompForm : public TRyndoTempCompFormOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoTempCompFormOf(owner, node, parentControl, 8040)
    {
    }
};

class THestaTempCompForm : public TRyndoTempCompFormOf<THestaForm> {
    Q_OBJECT
public:
    THestaTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoTempCompFormOf(owner, node, parentControl, 10008040)
    {
    }
};

class TKembaTempCompForm : public TRyndoTempCompFormOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoTempCompFormOf(owner, node, parentControl, 10008040)
    {
    }
};

class TJarolTempCompForm : public TRyndoTempCompFormOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoTempCompFormOf(owner, node, parentControl, 10008040)
    {
    }
};

}  // namespace ovd
