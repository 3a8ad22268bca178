/*
 * TPageMini adds a TPageElement when it is initialised, and the element makes its objects once the
 * interface is available. TTestPage reaches those objects through its node's model: UpdateDisplay
 * carries their values to the controls, while BeginEdit and StoreEdit carry an edit the other way.
 * Both directions depend on the element's pointers, which are null before the objects are made and
 * after the editable ones are released. The remaining types stand in for a rule, a stored page
 * state and the browser, and AnswerBox answers message boxes.
 */
#pragma once
// Device pages over a Mini test model: a main window stand-in that holds the current user, a model
// whose element binds four editable objects and a real-time one, and a test page that shows them
// in an edit, a combo box, two pickers and a static text and maps each control to its object.

#include "../model/TestDeviceNodes.h"
#include "UserMainForm.h"
#include "devices/mini/MiniWorld.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/ModalSafety.h"

#include "app/users/CurrentUser.h"
#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "app/pages/RPSFrm.h"
#include "mib/EditableMibObject.h"
#include "mib/IRule.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ovd::test {

// The page's objects: a ranged and an unranged voltage, an enumeration, the output voltage polled
// in real time and, with an interface that has them, a date and a time.
class TPageElement : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    // The qualified call names this class's own version, since a destructor does not dispatch to a
    // derived class.
    ~TPageElement() override { TPageElement::DestroyMibObjects(); }
    void MibSpecAvailable() override
    {
        Float = Editable("cid-Float-Voltage");
        Boost = Editable("cid-Boost-Voltage");
        Access = Editable("cid-Serial-Access");
        // Date and Time are made together or both stay null, so a test of Date alone answers for
        // both.
        if (WithClock) {
            Date = Editable("cid-Clock-Date");
            Time = Editable("cid-Clock-Time");
        }
        Output = CreateRealTimeObject(QStringLiteral("rid-Output-Voltage"));
        RegisterRealTime2Object(Output);
        // The device answers no alarm-state poll without objects.
        Load = CreateRealTimeObject(QStringLiteral("rid-Load-Current"));
        Rps.RegisterPolledObject(kPollAlarmState, Load);
    }
    void DestroyMibObjects() override
    {
        // Objects leave their poll lists before they are released, so that no list keeps a pointer
        // to a released object. The checks cover an element whose objects were never made.
        if (Output)
            UnregisterRealTime2Object(Output);
        if (Load)
            Rps.UnregisterPolledObject(kPollAlarmState, Load);
        ReleaseMibObject(Load);
        for (TEditableMibObject** obj : {&Float, &Boost, &Access, &Date, &Time}) {
            // Release gets a local TMibObject pointer, so the field itself has to be cleared by
            // hand. UpdateDisplay relies on that null.
            TMibObject* plain = *obj;
            ReleaseMibObject(plain);
            *obj = nullptr;
        }
        ReleaseMibObject(Output);
    }
    TEditableMibObject* Float = nullptr;
    TEditableMibObject* Boost = nullptr;
    TEditableMibObject* Access = nullptr;
    TEditableMibObject* Date = nullptr;
    TEditableMibObject* Time = nullptr;
    TMibObject* Output = nullptr;
    TMibObject* Load = nullptr;
    // One flag for all elements, read when the objects are made: set it before the interface
    // becomes available and put it back afterwards, or the next test inherits it.
    static inline bool WithClock = false;

private:
    TEditableMibObject* Editable(const char* name)
    {
        // Gives null when the object made under that name is not an editable one.
        return dynamic_cast<TEditableMibObject*>(CreateEditableObject(QString::fromLatin1(name)));
    }
};

// The Mini test model with the page's element in place of the test element.
class TPageMini : public TTestMini {
public:
    using TTestMini::TTestMini;
    ~TPageMini() override
    {
        // The body runs before the members are destroyed, so Page still exists here and can be
        // taken out of the model's element list before its unique_ptr deletes it. Page is null if
        // Initialise never ran.
        if (PendingChangeElement)
            PendingChangeElement->DestroyMibObjects();
        if (Page)
            RemoveElement(Page.get());
    }
    void Initialise() override
    {
        // Calls TMiniRps directly and so passes over TTestMini's own Initialise; the element added
        // below takes its place.
        TMiniRps::Initialise();
        Page = std::make_unique<TPageElement>(*this);
        AddElement(Page.get());
    }
    bool HasWebInterface() const override { return WebInterface; }
    std::unique_ptr<TPageElement> Page;
    bool WebInterface = false;
};

// A rule over one object that fails above a limit.
class TLimitRule : public TIRule {
public:
    TLimitRule(const TMibObject& obj, int limit) : FObj(obj), FLimit(limit) {}
    // The limit itself is still allowed: with 5500, a value of 5500 passes and 5600, typed as 56,
    // is refused.
    bool IsViolated() const override { return FObj.GetIntegerValue() > FLimit; }
    QString GetWarningText() const override { return QStringLiteral("Above the limit"); }
    void Check() override {}
    void AddAffectedObjects(TObjectSet&) const override {}

private:
    // Held by reference, so the object must outlive the rule.
    const TMibObject& FObj;
    int FLimit;
};

// A page state of one Integer, in the shape of the Kemba LVD page's.
class TTabState : public TRpsFormStateOf<TTabState> {
public:
    explicit TTabState(int tab = 0) : Tab(tab) {}
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader)
    {
        // Reads back the one integer that WriteFields writes; a field added to one needs the same
        // place in the other.
        return std::make_unique<TTabState>(reader.ReadInteger());
    }
    QString ClassName() const override { return QStringLiteral("TKembaLvdFormState"); }
    int Tab;

protected:
    void WriteFields(TWriter& writer) const override { writer.WriteInteger(Tab); }
};

// The constructor casts the node's model to TPageMini without a check, so this page can only be
// made for a node of that model. The controls are children of ScrollPanel, and Qt deletes them
// with it.
class TTestPage : public TRPSForm {
public:
    static constexpr QSize kNaturalSize{400, 300};

    TTestPage(QWidget* owner, TRpsNode& node, QWidget* panel)
        : TRPSForm(owner, node, panel), Rps(static_cast<TPageMini&>(*node.Rps))
    {
        FloatEdit = new QLineEdit(ScrollPanel);
        BoostEdit = new QLineEdit(ScrollPanel);
        AccessCombo = new TOurComboBox(ScrollPanel);
        DatePicker = new TOurDateTimePicker(ScrollPanel);
        DatePicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        TimePicker = new TOurDateTimePicker(ScrollPanel);
        TimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        OutputText = new QLabel(ScrollPanel);
        StartButton = new QPushButton(QStringLiteral("Start"), ScrollPanel);
        // Rows are 34 apart from 10 down: the seventh control starts at 214 and ends at 238,
        // inside the natural height of 300.
        int y = 10;
        for (QWidget* w : std::initializer_list<QWidget*>{FloatEdit, BoostEdit, AccessCombo, DatePicker, TimePicker,
                                                          OutputText, StartButton}) {
            w->setGeometry(150, y, 140, 24);
            y += 34;
        }
        // Only the five controls that edit an object are wired; the output text and the Start
        // button stay out of the edit handling.
        for (QWidget* w : std::initializer_list<QWidget*>{FloatEdit, BoostEdit, AccessCombo, DatePicker, TimePicker})
            WireEditControl(w);
    }
    TRps& GetRps() const override { return Rps; }
    void SetScrollPanel() override { ScrollPanel->resize(NaturalSize); }
    void UpdateDisplay() override
    {
        // Counted before the early return, so a repaint without objects counts too.
        ++Repaints;
        TPageElement& e = *Rps.Page;
        // Float stands for the whole set, as the objects are made in one go; without it there is
        // nothing to dereference.
        if (!e.Float)
            return;
        ShowMibObjectInEdit(FloatEdit, *e.Float);
        ShowMibObjectInEdit(BoostEdit, *e.Boost);
        ShowMibObjectInComboBox(AccessCombo, *e.Access);
        if (e.Date) {
            ShowMibObjectInDatePicker(DatePicker, *e.Date);
            ShowMibObjectInTimePicker(TimePicker, *e.Time);
        }
        OutputText->setText(e.Output->GetValueAsString());
        for (QWidget* w : std::initializer_list<QWidget*>{FloatEdit, BoostEdit, AccessCombo, DatePicker, TimePicker})
            w->setEnabled(CanEdit());
    }
    // Null for a control that edits nothing, and for the pickers when the interface has no clock;
    // BeginEdit then starts no edit.
    TEditableMibObject* ObjectOf(const QWidget* control) const
    {
        TPageElement& e = *Rps.Page;
        if (control == FloatEdit)
            return e.Float;
        if (control == BoostEdit)
            return e.Boost;
        if (control == AccessCombo)
            return e.Access;
        if (control == DatePicker)
            return e.Date;
        if (control == TimePicker)
            return e.Time;
        return nullptr;
    }
    void BeginEdit() override
    {
        if (TEditableMibObject* obj = ObjectOf(EditControl()))
            EditMibObject(*obj);
    }
    void StoreEdit() override
    {
        // Each kind of control has its own way to store; the last branch serves both line edits.
        if (EditControl() == DatePicker)
            StoreEditDate();
        else if (EditControl() == TimePicker)
            StoreEditTime();
        else if (EditControl() == AccessCombo)
            StoreEditText2();
        else
            StoreEditText3();
    }
    std::unique_ptr<TRpsFormState> CreateFormState() const override { return std::make_unique<TTabState>(ActivePage); }
    void ApplyFormState(const TRpsFormState& state) override
    {
        // A state of another type is ignored and the current tab kept.
        if (const auto* tab = dynamic_cast<const TTabState*>(&state))
            ActivePage = tab->Tab;
    }

    using TRPSForm::EndEdit;

    TPageMini& Rps;
    // A test can change this size; it takes effect when SetScrollPanel next runs.
    QSize NaturalSize = kNaturalSize;
    int Repaints = 0;
    int ActivePage = 0;
    QLineEdit* FloatEdit;
    QLineEdit* BoostEdit;
    TOurComboBox* AccessCombo;
    TOurDateTimePicker* DatePicker;
    TOurDateTimePicker* TimePicker;
    QLabel* OutputText;
    QPushButton* StartButton;
};

// The message of a box; then the box's button of that caption is clicked.
// The colours the pages paint their texts in.
inline const QColor kBlack(0, 0, 0);
inline const QColor kGreen(0, 0x80, 0);
inline const QColor kRed(0xFF, 0, 0);

// A box that is not a TIvMessageForm gives an empty text, but its button is still clicked. If no
// button matches, nothing is clicked and the box stays open.
inline QString AnswerBox(QWidget* box, const QString& button)
{
    const auto* message = qobject_cast<TIvMessageForm*>(box);
    // The text is copied before the click, which may close the box.
    const QString text = message ? message->Message()->text() : QString();
    // The accelerator mark is dropped before comparing, so "Yes" finds a button labelled "&Yes".
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (QString(b->text()).remove(QLatin1Char('&')) == button) {
            b->click();
            break;
        }
    return text;
}

// A browser that records what the page asks of it.
class TRecordingBrowser : public ISystemFormBrowser {
public:
    // Tests switch this through Editing; the navigation answers below are fixed, with home and
    // previous open and next closed.
    bool EditMode() const override { return Editing; }
    bool CanGoHome() const override { return true; }
    bool CanGoToNext() const override { return false; }
    bool CanGoToPrevious() const override { return true; }
    void GoToHome() override { Log << "home"; }
    void GoToNext() override { Log << "next"; }
    void GoToPrevious() override { Log << "previous"; }
    // Calls are logged in order as plain words: a node captioned "Mini 1" gives "goto Mini 1".
    void GoToNode(TNode& node) override { Log << "goto " + node.Caption; }
    void PrepareAlarmBehaviourMenu(TNode& node, const TAlarmBehaviourMenuItems& items) override
    {
        Log << "behaviour " + node.Caption;
        // The menu item is really changed, so a test can check its text as well as the log.
        items.ViewEditBehaviour->setText(QStringLiteral("&View Behaviour of ") + node.Caption);
    }
    void SetLayoutModified() override { Log << "modified"; }
    bool Editing = false;
    QStringList Log;
};

}  // namespace ovd::test
