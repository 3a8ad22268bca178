#pragma once
// The base of every device page. It observes its RPS and repaints when the RPS reports changed
// values; shows MIB objects in edits, static texts, combo boxes and date/time pickers with the
// colour and hint of their pending-change state; turns typing in a control into a pending change
// of an editable MIB object without ever letting a poll overwrite a value being typed; runs the
// command flow (right, confirmation, still-connected check) before a control process is queued;
// adds the device items of the popup menu; scrolls its content when the panel is smaller than the
// page; and saves and restores small view settings (TRpsFormState).
//
// Edit states of a page: idle (no edit control), focused (FEditControl set), editing (FEditing
// set, BeginEdit has run), dropped down (FDroppedDown set). Every way out of editing passes through
// EndEdit, which returns to idle and repaints every page of the RPS.

#include "app/model/RpsRootNode.h"
#include "app/pages/RpsFormState.h"
#include "app/pages/SystemFrm.h"
#include "app/pages/UserAction.h"
#include "devices/framework/Rps.h"
#include "mib/EditableMibObject.h"

#include <QColor>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QDateTimeEdit;
class QLabel;
class QScrollBar;
class QFrame;

namespace ovd {

class TEditCells;
class TEditableMibObject;
class TIvDictionary;
class TMibObject;
class TOurComboBox;
class TOurDateTimePicker;
class TUser;

// The value of a setting a page shows as a choice, and the word the page gives it.
using TSettingWord = TValueWord;

// How most models code a process's enable switch.
inline constexpr std::int32_t kEnableSwitchEnabled = 20;
inline constexpr std::int32_t kEnableSwitchDisabled = 21;

class TRPSForm : public TSystemForm, public IRpsObserver {
    Q_OBJECT
    // Edit cells run the page's edit flow for the controls bound to them.
    friend class TEditCells;

public:
    static constexpr int kScrollStep = 8;
    static constexpr int kScrollMaskSize = 16;

    TRPSForm(QWidget* owner, TNode& node, QWidget* parentControl);
    ~TRPSForm() override;

    void SetEditMode(bool value) override;
    void PropertiesChanged() override {}

    virtual TRps& GetRps() const = 0;
    // The page's state for the browser to keep while the page is closed; null when it has none.
    virtual std::unique_ptr<TRpsFormState> CreateFormState() const { return nullptr; }
    virtual void ApplyFormState(const TRpsFormState& state) { (void)state; }
    virtual bool CanEdit() const;
    // Schematic pages show the age of their polled data in the browser's status bar.
    virtual bool HasDataAge() const { return false; }
    // Days; -1 for no age.
    virtual double GetDataAge() const { return -1.0; }

    void RpsMessage(TMessage& message) override;
    QString ObserverClassName() const override;
    bool RpsGone() const { return FRpsGone; }

    // Stores and ends a pending edit before a button action.
    void LeaveEditControl();
    // The command flow; true when the caller may queue its command.
    bool ConfirmControlAction(const QString& action);
    bool CheckLogManagementRight(const QString& action);
    bool HasLogManagementRight() const;

    // Show operations; each leaves a control alone that the user is typing in or has dropped down.
    void ShowMibObjectInEdit(QWidget* edit, const TEditableMibObject& obj);
    void ShowMibObjectInStaticText(QLabel* text, const TEditableMibObject& obj);
    void ShowMibObjectInComboBox(TOurComboBox* combo, const TEditableMibObject& obj);
    void ShowUnknownInComboBox(TOurComboBox* combo) { ResetComboBox(combo); }
    void ResetComboBox(TOurComboBox* combo);
    // The items of obj's choices: its item's list of values, else the page's ChoiceWords; a value
    // the device holds that neither names is an item of its own, its number.
    void FillComboBoxItems(TOurComboBox* combo, const TEditableMibObject& obj);
    // The words the page gives the values of a setting it shows as a choice where the setting's
    // item has no list of its own (an interface file may declare an enable switch a bare number):
    // the enable switch as the page's model codes it.
    virtual std::span<const TSettingWord> ChoiceWords() const;
    // Days since 1 January 1970.
    void ShowMibObjectInDatePicker(TOurDateTimePicker* picker, const TEditableMibObject& obj);
    // Seconds of the day.
    void ShowMibObjectInTimePicker(TOurDateTimePicker* picker, const TMibObject& obj);
    void SetStaticText(QLabel* text, const QString& s);
    // A process state of the state-appearance table: back colour, font colour, translated caption.
    void DisplayState(QWidget* control, std::uint8_t state);
    bool CanUpdateControl(const QWidget* control) const;
    void SetControlStateColor(QWidget* control, const TEditableMibObject& obj);
    void SetStaticTextStateColor(QLabel* text, const TEditableMibObject& obj);
    void SetComboBoxStateColor(TOurComboBox* combo, const TEditableMibObject& obj);
    void SetDatePickerStateColor(TOurDateTimePicker* picker, const TEditableMibObject& obj);
    void SetStateHint(QWidget* control, const TEditableMibObject& obj);
    // The font colour of an edit state; pages may override it.
    virtual QColor GetStateColor(TEditableItemState state) const;
    // The state colour while the object's rules hold, else red.
    QColor StateColorOf(const TEditableMibObject& obj) const;

    // Places a caption label left of control and a units label (may be null) right of it.
    static void AlignLabels(QLabel* captionLabel, QWidget* control, QLabel* unitsLabel);

    // Wires an editable control's focus, key, change and drop-down events to the edit flow (what the
    // form resources wire by handler names).
    void WireEditControl(QWidget* control);

    QWidget* EditControl() const { return FEditControl; }
    TEditableMibObject* EditObject() const { return FEditObject; }
    bool Editing() const { return FEditing; }
    bool DroppedDown() const { return FDroppedDown; }
    TIvDictionary* Dictionary() const { return FDictionary; }

    // The edit flow's handlers.
    void OnEditControlEnter(QWidget* sender);
    void OnEditControlExit(QWidget* sender);
    // Returns without consuming the key.
    void OnEditControlKeyPress(QWidget* sender, int key);
    void OnEditControlChanged(QWidget* sender);
    void OnEditComboControlChanged(QWidget* sender);
    void OnEditDateControlChanged(QWidget* sender);
    void OnEditControlDropDown(QWidget* sender);
    void OnEditDateTimeControlCloseUp(QWidget* sender);
    void FormDeactivate();
    void FormShow();

    // Menu.
    void systemMenuPopup() override;
    void PropertiesClick();
    void EnableCommsMIClick();
    void DisableCommsMIClick();
    void RefreshDataMenuItemClick();
    void RefreshAlarmsMenuItemClick();
    void OpenWebViewMIClick();

    // Scrolling.
    void UpdateScrollBars();

    QWidget* ScrollPanel = nullptr;
    QScrollBar* HScrollBar = nullptr;
    QScrollBar* VScrollBar = nullptr;
    QFrame* ScrollMaskPanel = nullptr;
    // The state LED glyphs, indexed by the LED column of the state-appearance table.
    std::vector<QPixmap> LedImageList;
    QAction* EnableCommsMI = nullptr;
    QAction* DisableCommsMI = nullptr;
    QAction* RefreshAlarmsMenuItem = nullptr;
    QAction* RefreshDataMenuItem = nullptr;
    QAction* OpenWebViewMI = nullptr;

protected:
    void Initialise() override;
    // The page moves its content into ScrollPanel and sizes it; a page whose content already stands
    // there sizes it to what it holds.
    virtual void SetScrollPanel();
    // The page shows the current model values and enables its controls.
    virtual void UpdateDisplay() = 0;
    virtual void CommitEdit(QWidget* control);
    // The page maps FEditControl to its MIB object and calls EditMibObject.
    virtual void BeginEdit() {}
    virtual void CancelEdit();
    // The page maps FEditControl to its object and calls one of the store operations.
    virtual void StoreEdit() {}
    virtual void EndEdit();

    // The page shows next in place of the device it observed (which is being replaced).
    void ObserveReplacement(TRps& next);
    void EditMibObject(TEditableMibObject& obj);
    void StoreEditText(const QString& s);
    // The text of the edit control.
    void StoreEditText1() { StoreEditControlText(); }
    void StoreEditText2() { StoreEditControlText(); }
    void StoreEditText3() { StoreEditControlText(); }
    void StoreEditText4() { StoreEditControlText(); }
    void StoreEditDate();
    void StoreEditTime();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    void SetHelpContexts() override {}

private:
    void EditControlEvent(QWidget* control, QEvent* event);
    void InitScrollPanel();
    void UpdateScrollRanges();
    void StartEditing();
    void RefocusEditControl();
    void StoreEditControlText();
    void FillComboBoxItems(TOurComboBox* combo, const TEditableMibObject& obj, std::int32_t shown);
    // Sets a value through the object, showing a refused value's message as a warning.
    template <class F>
    void StoreGuarded(F store);
    void AfterPropertyOrCommsChange();
    const TUser& CurrentUser() const;

    bool FRpsGone = false;
    TIvDictionary* FDictionary = nullptr;
    QPointer<QWidget> FEditControl;
    TEditableMibObject* FEditObject = nullptr;
    bool FDroppedDown = false;
    bool FEditing = false;
    // The RPS registered with; null until then.
    TRps* FObservedRps = nullptr;
};

// The page form class that a model's node sets: a page of class TPage for the node, in the panel.
template <class TPage>
TPageFormClass PageFormClassOf()
{
    return [](QWidget* owner, TRpsNode& node, QWidget* panel) { CreatePage<TPage>(owner, node, panel); };
}

// How a page opens the properties dialog of its node with an after-store callback; true on OK.
// The properties dialog registers it; without one the item does nothing.
using TPropertiesOpener = std::function<bool(QWidget* owner, TNode& node, std::function<void()> afterStore)>;
TPropertiesOpener SetPropertiesOpener(TPropertiesOpener opener);
const TPropertiesOpener& GetPropertiesOpener();

// The web page of a device reached over Ethernet: "http://" + the trimmed host text up to its
// first blank (proxy options may follow a blank).
QString WebViewUrl(const QString& ipHost);
// How the web view is opened; tests replace it. Returns the previous one.
using TUrlOpener = std::function<void(const QString& url)>;
TUrlOpener SetUrlOpener(TUrlOpener opener);
// Opens the web page of the host through the opener.
void OpenWebViewOf(const QString& ipHost);

}  // namespace ovd
