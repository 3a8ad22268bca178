#pragma once
// The common shape of the Gelvo, Hesta, Kemba and Jarol settings pages (temperature compensation,
// current limit, LVDs): the shared
// control-process panel (settings as edit cells, readings as value texts, the status text and the
// "Control Functions" button), each setting found on the model's current device. TBase is the
// model's page base.

#include "app/pages/ControlProcessPanel.h"
#include "devices/ryndo/pages/RyndoFrm.h"

#include <QLabel>
#include <functional>

class QChart;
class QLineEdit;
class QLineSeries;
class QPen;

namespace ovd {

class TMibObject;
class TOurComboBox;

template <class TBase>
class TRyndoProcessFormOf : public TBase {
public:
    using TDevice = std::remove_reference_t<decltype(std::declval<TBase&>().Device())>;
    using TObjectOf = std::function<TMibObject*(TDevice&)>;

    TRyndoProcessFormOf(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName)
        : TBase(owner, node, parentControl), FPanel(*this, panelName)
    {
    }

    QWidget* ContentPanel() const { return FPanel.ContentPanel; }
    QLabel* StatusText() const { return FPanel.StatusText; }
    // The caption label of a row's control.
    QLabel* CaptionOf(const QWidget* control) const { return FPanel.Rows.FindCaption(control); }

protected:
    TOurComboBox* AddCombo(const char* caption, const char* name, TObjectOf object)
    {
        return FPanel.AddCombo(caption, name, OnCurrent(std::move(object)));
    }
    QLineEdit* AddEdit(const char* caption, const char* name, TObjectOf object)
    {
        return FPanel.AddEdit(caption, name, OnCurrent(std::move(object)));
    }
    QLabel* AddValue(const char* caption, const char* name) { return FPanel.AddValue(caption, name); }
    // The object's display text on a value text; "?" without the object.
    void ShowValue(QLabel* text, const TMibObject* obj);

    void SetScrollPanel() override { FPanel.Finish(); }
    void BeginEdit() override { FPanel.Edits.BeginEdit(this->EditControl()); }
    void StoreEdit() override
    {
        FPanel.Edits.StoreEdit(this->EditControl());
        TBase::StoreEdit();
    }

    TControlProcessPanel FPanel;

private:
    TEditCells::TObjectOf OnCurrent(TObjectOf object)
    {
        return [this, object = std::move(object)] { return object(this->Device()); };
    }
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
