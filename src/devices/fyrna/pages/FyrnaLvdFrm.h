#pragma once
// The "LVD" page: the low-voltage-disconnect settings, the bus voltage, whether the battery is
// connected, a schematic of one disconnect and reconnect, and the Reconnect command with the
// reason it is refused.

#include "devices/fyrna/pages/FyrnaProcessFrm.h"

class QChartView;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

namespace ovd {

class TFyrnaLVDForm : public TFyrnaProcessForm {
    Q_OBJECT
public:
    TFyrnaLVDForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TFyrnaCommandCheck CanReconnect() const;
    void DrawLvdChart();
    void ClearLvdChart();

    TOurComboBox* LVDCombo;
    QLineEdit* DisconnectVoltageValue;
    QLineEdit* ReconnectVoltageValue;
    QLineEdit* RecognitionTimeValue;
    QLineEdit* InhibitPeriodValue;
    QLabel* BusVoltageValue;
    QLabel* LVDStateValue;
    QPushButton* ReconnectButton;
    QChartView* LVDChart;
    QLineSeries* DisconnectVoltageSeries;
    QLineSeries* ReconnectVoltageSeries;
    QLineSeries* ACFailSeries;
    QLineSeries* LVDSeries1;
    QLineSeries* LVDSeries2;
    QValueAxis* LeftAxis;
    QValueAxis* BottomAxis;
    // The width the panel was laid out with.
    int FDesignWidth = 0;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    QString StateText() const;
    // The event captions beside their points; again whenever the plot area moves.
    void PlaceLabels();
    void ReconnectButtonClick();

    std::vector<QGraphicsSimpleTextItem*> FLabels;
};

}  // namespace ovd
