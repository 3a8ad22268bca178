#pragma once
// The low-volts-disconnect page of the Mini models (Abrin, Belko): the LVD's switch and settings,
// its state, the bus voltage it watches and a chart of one disconnect cycle. The controls, the
// lines of the chart and their help topics are the kind's; a model adds the rows in its order with
// its captions, and draws the chart in its own look on axes of its own.

#include "app/pages/LvdCycle.h"
#include "app/pages/ProcessPageKinds.h"
#include "i18n/forms/HelpContext.h"

#include <QChartView>
#include <QLabel>
#include <QLineEdit>

class QLineSeries;
class QValueAxis;

namespace ovd {

class TNode;

template <class TBase>
class TMiniLvdFormOf : public TBase, public TLvdControls {
public:
    TMiniLvdFormOf(QWidget* owner, TNode& node, QWidget* parentControl) : TBase(owner, node, parentControl, "LVDPanel")
    {
    }

protected:
    // The lines a cycle is drawn on, against the model's voltage axis.
    TLvdChartLines ChartLines(QValueAxis* voltageAxis) const
    {
        TLvdChartLines lines = TLvdControls::ChartLines();
        lines.VoltageAxis = voltageAxis;
        return lines;
    }

    void SetHelpContexts() override
    {
        this->SetPageHelp(2260, 2261);
        SetHelpContext(RecognitionTimeValue, 2264);
        SetHelpContext(DisconnectVoltageValue, 2265);
        SetHelpContext(ReconnectVoltageValue, 2266);
        SetHelpContext(LVDChart, 2267);
        SetHelpContext(LVDStateValue, 2268);
        SetHelpContext(BusVoltageValue, kProcessBusVoltageHelp);
    }
};

}  // namespace ovd
