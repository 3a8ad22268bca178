#pragma once
// The common shape of the Fyrna control-process pages: a content panel of labelled rows (the
// enable combo, edits and pickers of the process's settings, value texts), the process's status
// text and a "Control Functions" button back to the control summary. Each editable control is
// bound to its MIB object, so that showing, "?" before registration, enabling by the edit right,
// the edit flow and the "configuration edited" test are the same on every page.

#include "devices/fyrna/pages/FyrnaFrm.h"
#include "devices/fyrna/pages/FyrnaPageRules.h"

#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ovd {

class TFyrnaFunction;
class TMibObject;
class TOurComboBox;
class TOurDateTimePicker;

class TFyrnaProcessForm : public TFyrnaForm {
    Q_OBJECT
public:
    TFyrnaProcessForm(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName);

    // Any of the page's settings in another edit state than normal.
    bool ConfigurationEdited() const;
    // Every editable control enabled by the edit right.
    void EnableEdits();

    QWidget* ContentPanel;
    QLabel* StatusText;
    QPushButton* ControlFunctionsButton;

protected:
    using TObjectOf = std::function<TMibObject*(TFyrna&)>;
    enum class TStoreKind { Text, Combo, Date, Time };
    struct TEditBinding {
        QWidget* Control;
        TObjectOf Object;
        TStoreKind Kind;
    };

    // Rows are added to the content panel, or to the group begun last until EndGroup.
    TOurComboBox* AddCombo(const char* caption, const char* name, TObjectOf object);
    QLineEdit* AddEdit(const char* caption, const char* name, TObjectOf object);
    // A date or time picker with a grey "?" cover lying over it; the cover shows while shown is false.
    TOurDateTimePicker* AddPicker(const char* caption, const char* name, TObjectOf object, bool date,
                                  QLabel*& cover, const char* coverName);
    QLabel* AddValue(const char* caption, const char* name);
    QGroupBox* BeginGroup(const char* caption);
    // Rows go into grid (a grid of another panel of the page) until EndGroup.
    void BeginRows(QGridLayout* grid) { FGroupGrid = grid; }
    void EndGroup();
    QPushButton* AddButton(const char* caption, const char* name, std::function<void()> click);
    // The status row; placed where it is called.
    void AddStatus();
    QWidget* FindRowCaption(QWidget* control) const;
    // The pickers' covers in front of them (shown) or behind them.
    static void ShowCovers(std::initializer_list<QLabel*> covers, bool shown);

    // Registered: every binding shows its object; otherwise "?" everywhere (combos reset).
    void ShowSettings();
    void ShowUnknownSettings();
    // Every value text "?".
    void ShowUnknownValues();
    void ShowValue(QLabel* text, const TMibObject* obj) { SetStaticText(text, FyrnaObjectText(obj)); }
    void ShowCheck(QAbstractButton* button, const TFyrnaCommandCheck& check);
    // The elapsed minutes and offset texts of a timed process, from its element.
    void ShowElapsedAndOffset(QLabel* elapsed, QLabel* offset, bool active, const QString& activeElapsed,
                              const TMibObject* voltage);
    // The process's elapsed minutes while active: from the seconds-on counter and the element's start
    // time once it is known; else empty.
    QString ElapsedOf(const TFyrnaFunction* function) const;
    // The float voltage's text and object.
    const TMibObject* FloatVoltage() const;

    void SetScrollPanel() override;
    void BeginEdit() override;
    void StoreEdit() override;
    // The process's control-state code on StatusText; 0 before registration.
    void ShowStatus(int code);
    void ControlFunctionsClick();

    std::vector<TEditBinding> FEdits;
    std::vector<QLabel*> FValues;

private:
    QGridLayout* CurrentGrid() const;
    void AddRow(QLabel* caption, QWidget* control);

    QVBoxLayout* FContentLayout;
    QGridLayout* FGrid;
    QGridLayout* FGroupGrid = nullptr;
};

}  // namespace ovd
