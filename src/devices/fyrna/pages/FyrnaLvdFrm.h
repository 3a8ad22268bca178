#pragma once
// The "LVD" page: the low-voltage-disconnect settings, the bus voltage, whether the battery is
// connected, a schematic of one disconnect and reconnect, and the Reconnect command with the
// reason it is refused.

#include "app/pages/LvdCycle.h"
#include "devices/fyrna/pages/FyrnaProcessFrm.h"

class QGraphicsSimpleTextItem;

namespace ovd {

class TFyrnaLVDForm : public TFyrnaProcessForm, public TLvdControls {
    Q_OBJECT
public:
    TFyrnaLVDForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TFyrnaCommandCheck CanReconnect() const;
    void DrawLvdChart();
    void ClearLvdChart();

    QLineEdit* InhibitPeriodValue;
    QPushButton* ReconnectButton;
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
