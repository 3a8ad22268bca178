#pragma once
// The common shape of the Gelvo, Hesta, Kemba and Jarol settings pages (temperature compensation,
// current limit, LVDs): the kit's process page (settings as edit cells, readings as value texts,
// the status text and the "Control Functions" button), each setting found on the model's current
// device. TBase is the model's page base.

#include "app/pages/PageWidgets.h"
#include "app/pages/ProcessPage.h"
#include "devices/ryndo/pages/RyndoFrm.h"

#include <QLabel>
#include <functional>

class QPen;

namespace ovd {

class TMibObject;

template <class TBase>
class TRyndoProcessFormOf : public TProcessPageOf<TBase, TRyndoPageDevice<TBase>> {
public:
    using TDevice = TRyndoPageDevice<TBase>;

    TRyndoProcessFormOf(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName)
        : TRyndoProcessFormOf::TProcessPageOf(owner, node, parentControl, panelName)
    {
    }

    QWidget* ContentPanel() const { return this->FPanel.ContentPanel; }
    QLabel* StatusText() const { return this->FPanel.StatusText; }
    // The caption label of a row's control.
    QLabel* CaptionOf(const QWidget* control) const { return this->FPanel.Rows.FindCaption(control); }

protected:
    TDevice& PageDevice() const override { return this->Device(); }
    // The object's display text on a value text; "?" without the object.
    void ShowValue(QLabel* text, const TMibObject* obj);
};

// The object's display text; "?" without the object.
QString RyndoValueText(const TMibObject* obj);
// The object's value as a number, in the device's units or in the user's (display); no number (NaN)
// for an object the device lacks or has not reported yet.
double RyndoRealValue(const TMibObject* obj);
double RyndoDisplayRealValue(const TMibObject* obj);
// A chart of a process page: no legend, frame or margins.
QChart* NewRyndoChart();
// A line series of that object name and pen, added to chart.
QLineSeries* AddRyndoSeries(QChart& chart, const char* name, const QPen& pen);

template <class TBase>
void TRyndoProcessFormOf<TBase>::ShowValue(QLabel* text, const TMibObject* obj)
{
    this->SetStaticText(text, RyndoValueText(obj));
}

}  // namespace ovd
