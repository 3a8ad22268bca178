#pragma once
// The common shape of the Fyrna control-process pages: the kit's process page (rows of the
// process's settings and values, its status text, its command buttons and the "Control Functions"
// button), with each setting found on the current Fyrna object, and the readings that the Fyrna's
// timed processes share (float voltage, elapsed minutes, offset voltage).

#include "app/pages/PageWidgets.h"
#include "app/pages/ProcessPage.h"
#include "devices/fyrna/pages/FyrnaFrm.h"
#include "devices/fyrna/pages/FyrnaPageRules.h"

#include <QLabel>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QGroupBox;

namespace ovd {

class TFyrna;
class TFyrnaFunction;
class TMibObject;
class TOurDateTimePicker;

class TFyrnaProcessForm : public TProcessPageOf<TFyrnaForm, TFyrna> {
    Q_OBJECT
public:
    TFyrnaProcessForm(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName);

    // Any of the page's settings in another edit state than normal.
    bool ConfigurationEdited() const { return FPanel.Edits.AnyEdited(); }
    // Every editable control enabled by the edit right.
    void EnableEdits() { FPanel.Edits.EnableByRight(); }

    QWidget* ContentPanel;
    QLabel* StatusText;
    QPushButton* ControlFunctionsButton;

protected:
    TFyrna& PageDevice() const override { return GetFyrna(); }
    // A date or time picker with a grey "?" cover lying over it; the cover shows while shown is false.
    TOurDateTimePicker* AddPicker(const char* caption, const char* name, TObjectOf object, bool date,
                                  QLabel*& cover, const char* coverName)
    {
        return FPanel.AddPicker(caption, name, OnCurrent(std::move(object)), date, cover, coverName);
    }
    // Rows are added to the content panel, or to the group begun last until EndGroup.
    QGroupBox* BeginGroup(const char* caption) { return FPanel.Rows.BeginGroup(caption); }
    // Rows go into grid (a grid of another panel of the page) until EndGroup.
    void BeginRows(QGridLayout* grid) { FPanel.Rows.BeginRows(grid); }
    void EndGroup() { FPanel.Rows.EndGroup(); }
    QPushButton* AddButton(const char* caption, const char* name, std::function<void()> click)
    {
        return FPanel.AddButton(caption, name, std::move(click));
    }
    // The status row; placed where it is called.
    void AddStatus() { FPanel.AddStatus(); }
    QWidget* FindRowCaption(QWidget* control) const { return FPanel.Rows.FindCaption(control); }
    // The pickers' covers in front of them (shown) or behind them.
    static void ShowCovers(std::initializer_list<QLabel*> covers, bool shown)
    {
        TControlProcessPanel::ShowCovers(covers, shown);
    }

    // Registered: every binding shows its object; otherwise "?" everywhere (combos reset).
    void ShowSettings() { FPanel.ShowSettings(); }
    void ShowUnknownSettings() { FPanel.Edits.ShowUnknown(); }
    // Every value text "?".
    void ShowUnknownValues() { FPanel.Values.ShowUnknown(*this); }
    void ShowValue(QLabel* text, const TMibObject* obj) { SetStaticText(text, FyrnaObjectText(obj)); }
    void ShowCheck(QAbstractButton* button, const TFyrnaCommandCheck& check) { ShowCommandCheck(button, check); }
    // The elapsed minutes and offset texts of a timed process, from its element.
    void ShowElapsedAndOffset(QLabel* elapsed, QLabel* offset, bool active, const QString& activeElapsed,
                              const TMibObject* voltage);
    // The process's elapsed minutes while active: from the seconds-on counter and the element's start
    // time once it is known; else empty.
    QString ElapsedOf(const TFyrnaFunction* function) const;
    // The float voltage's text and object.
    const TMibObject* FloatVoltage() const;

    // The process's control-state code on StatusText; 0 before registration.
    void ShowStatus(int code) { FPanel.ShowStatus(code); }
};

}  // namespace ovd
