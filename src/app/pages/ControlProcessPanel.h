#pragma once
// The content of a control-process page (equalise, fast charge, LVD, battery test, temperature
// compensation, current limit and the like): a panel in the page's scroll panel holding captioned
// rows of the process's settings as edit cells and of its readings as value texts, its status text
// showing the process's control state, the command buttons below the rows, and a "Control
// Functions" button at the foot that goes back to the page's parent node (the control summary).
//
// A model's page supplies its rows in order (caption, control name and how to find each setting's
// object on the current device), its command buttons with their click actions, and its own
// UpdateDisplay: registered, it shows the state code, ShowSettings() and its values; otherwise
// ShowUnknown(). It forwards the page's BeginEdit and StoreEdit to Edits, calls Finish() from
// SetScrollPanel, and decides its commands' checks itself.

#include "app/pages/CaptionedRows.h"
#include "app/pages/EditCells.h"
#include "app/pages/UnknownValueTexts.h"

#include <QSize>
#include <functional>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ovd {

class TOurComboBox;
class TOurDateTimePicker;
class TRPSForm;

class TControlProcessPanel {
public:
    // Wide enough for the longest setting a controller holds.
    static constexpr int kValueWidth = 110;

    // The panel, named panelName, fills form's scroll panel.
    TControlProcessPanel(TRPSForm& form, const char* panelName);
    TControlProcessPanel(const TControlProcessPanel&) = delete;
    TControlProcessPanel& operator=(const TControlProcessPanel&) = delete;

    // Rows go into the panel's grid, or into the group or grid that Rows begins, until Rows.EndGroup().
    TOurComboBox* AddCombo(const char* caption, const char* name, TEditCells::TObjectOf object);
    QLineEdit* AddEdit(const char* caption, const char* name, TEditCells::TObjectOf object);
    // A date or time picker with a grey "?" cover lying over it; the cover shows while ShowCovers
    // says so (the picker cannot show "unknown" itself).
    TOurDateTimePicker* AddPicker(const char* caption, const char* name, TEditCells::TObjectOf object, bool date,
                                  QLabel*& cover, const char* coverName);
    QLabel* AddValue(const char* caption, const char* name);
    // The status row, placed where it is called.
    void AddStatus();
    // A command button below the rows, disabled until the page's check allows it.
    QPushButton* AddButton(const char* caption, const char* name, std::function<void()> click);
    // The pickers' covers in front of them (shown) or behind them.
    static void ShowCovers(std::initializer_list<QLabel*> covers, bool shown);

    // How far a widened page narrows again once its longer texts are gone: back to the size it was
    // laid out with, or not at all (the Ryndo models' pages keep the widest size they took).
    enum class TFit { BackToLaidOut, KeepWidest };

    // The foot of the panel; the page calls it from SetScrollPanel.
    void Finish();
    // Texts longer than those the page was laid out with (a state, or an item in a language of
    // longer words) widen the page rather than being cut; it never becomes smaller than laid out
    // (than its widest under KeepWidest). The page calls it after each refresh.
    void FitContent();

    // The process's control-state code on the status text; 0 shows the state of an unknown process.
    void ShowStatus(int code);
    // Every setting shows its object.
    void ShowSettings() { Edits.ShowObjects(); }
    // Status unknown, every setting and value "?".
    void ShowUnknown();

    QVBoxLayout* ContentLayout() const { return FContentLayout; }

    QWidget* const ContentPanel;
    QLabel* const StatusText;
    QPushButton* const ControlFunctionsButton;
    TCaptionedRows Rows;
    TEditCells Edits;
    TUnknownValueTexts Values;
    TFit Fit = TFit::BackToLaidOut;

private:
    void AddCell(const char* caption, const char* name, QWidget* control, TEditCells::TKind kind,
                 TEditCells::TObjectOf object);

    TRPSForm& FForm;
    QVBoxLayout* FContentLayout;
    // The page's size at its first refresh; invalid before it.
    QSize FDesignedSize;
};

}  // namespace ovd
