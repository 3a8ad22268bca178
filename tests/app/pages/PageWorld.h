#pragma once
// Device pages over a Mini test model: a main window stand-in that holds the current user, a model
// whose element binds four editable objects and a real-time one, and a test page that shows them
// in an edit, a combo box, two pickers and a static text and maps each control to its object.

#include "../TestDeviceNodes.h"
#include "devices/framework/MiniWorld.h"
#include "i18n/forms/ModalSafety.h"

#include "app/CurrentUser.h"
#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "app/pages/RPSFrm.h"
#include "mib/EditableMibObject.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ovd::test {

class TUserMainForm : public TMultilingualForm, public ICurrentUserHolder {
public:
    const TUser& CurrentUser() const override { return User; }
    void SetDefaultUser() override { User = TUser(); }
    TUser User;
};

// The page's objects: two ranged and unranged voltages, an enumeration and a small count (shown
// as a date and as a time), and the output voltage polled in real time.
class TPageElement : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TPageElement() override { TPageElement::DestroyMibObjects(); }
    void MibSpecAvailable() override
    {
        Float = Editable("cid-Float-Voltage");
        Boost = Editable("cid-Boost-Voltage");
        Access = Editable("cid-Serial-Access");
        Count = Editable("cid-Rect-Count");
        Output = CreateRealTimeObject(QStringLiteral("rid-Output-Voltage"));
        RegisterRealTime2Object(Output);
    }
    void DestroyMibObjects() override
    {
        if (Output)
            UnregisterRealTime2Object(Output);
        for (TEditableMibObject** obj : {&Float, &Boost, &Access, &Count}) {
            TMibObject* plain = *obj;
            ReleaseMibObject(plain);
            *obj = nullptr;
        }
        ReleaseMibObject(Output);
    }
    TEditableMibObject* Float = nullptr;
    TEditableMibObject* Boost = nullptr;
    TEditableMibObject* Access = nullptr;
    TEditableMibObject* Count = nullptr;
    TMibObject* Output = nullptr;

private:
    TEditableMibObject* Editable(const char* name)
    {
        return dynamic_cast<TEditableMibObject*>(CreateEditableObject(QString::fromLatin1(name)));
    }
};

// The Mini test model with the page's element in place of the test element.
class TPageMini : public TTestMini {
public:
    using TTestMini::TTestMini;
    ~TPageMini() override
    {
        if (PendingChangeElement)
            PendingChangeElement->DestroyMibObjects();
        if (Page)
            RemoveElement(Page.get());
    }
    void Initialise() override
    {
        TMiniRps::Initialise();
        Page = std::make_unique<TPageElement>(*this);
        AddElement(Page.get());
    }
    bool HasWebInterface() const override { return WebInterface; }
    std::unique_ptr<TPageElement> Page;
    bool WebInterface = false;
};

// A page state of one Integer, in the shape of the Kemba LVD page's.
class TTabState : public TRpsFormStateOf<TTabState> {
public:
    explicit TTabState(int tab = 0) : Tab(tab) {}
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader)
    {
        return std::make_unique<TTabState>(reader.ReadInteger());
    }
    QString ClassName() const override { return QStringLiteral("TKembaLvdFormState"); }
    int Tab;

protected:
    void WriteFields(TWriter& writer) const override { writer.WriteInteger(Tab); }
};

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
        int y = 10;
        for (QWidget* w : std::initializer_list<QWidget*>{FloatEdit, BoostEdit, AccessCombo, DatePicker, TimePicker,
                                                          OutputText, StartButton}) {
            w->setGeometry(150, y, 140, 24);
            y += 34;
        }
        for (QWidget* w : std::initializer_list<QWidget*>{FloatEdit, BoostEdit, AccessCombo, DatePicker, TimePicker})
            WireEditControl(w);
    }
    TRps& GetRps() const override { return Rps; }
    void SetScrollPanel() override { ScrollPanel->resize(NaturalSize); }
    void UpdateDisplay() override
    {
        ++Repaints;
        TPageElement& e = *Rps.Page;
        if (!e.Float)
            return;
        ShowMibObjectInEdit(FloatEdit, *e.Float);
        ShowMibObjectInEdit(BoostEdit, *e.Boost);
        ShowMibObjectInComboBox(AccessCombo, *e.Access);
        ShowMibObjectInDatePicker(DatePicker, *e.Count);
        ShowMibObjectInTimePicker(TimePicker, *e.Count);
        OutputText->setText(e.Output->GetValueAsString());
        for (QWidget* w : std::initializer_list<QWidget*>{FloatEdit, BoostEdit, AccessCombo, DatePicker, TimePicker})
            w->setEnabled(CanEdit());
    }
    TEditableMibObject* ObjectOf(const QWidget* control) const
    {
        TPageElement& e = *Rps.Page;
        if (control == FloatEdit)
            return e.Float;
        if (control == BoostEdit)
            return e.Boost;
        if (control == AccessCombo)
            return e.Access;
        if (control == DatePicker || control == TimePicker)
            return e.Count;
        return nullptr;
    }
    void BeginEdit() override
    {
        if (TEditableMibObject* obj = ObjectOf(EditControl()))
            EditMibObject(*obj);
    }
    void StoreEdit() override
    {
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
        if (const auto* tab = dynamic_cast<const TTabState*>(&state))
            ActivePage = tab->Tab;
    }

    using TRPSForm::EndEdit;

    TPageMini& Rps;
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

// Runs the answer on the next modal window as soon as it is open.
inline void AnswerModal(std::function<void(QWidget*)> answer)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, answer] {
        if (QWidget* w = QApplication::activeModalWidget())
            answer(w);
        else
            QTimer::singleShot(0, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// The texts of a box's labels, joined; then the box's button of that caption is clicked.
inline QString AnswerBox(QWidget* box, const QString& button)
{
    QStringList texts;
    for (QLabel* label : box->findChildren<QLabel*>())
        texts << label->text();
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (QString(b->text()).remove(QLatin1Char('&')) == button) {
            b->click();
            break;
        }
    return texts.join(QLatin1Char('|'));
}

// A browser that records what the page asks of it.
class TRecordingBrowser : public ISystemFormBrowser {
public:
    bool EditMode() const override { return Editing; }
    bool CanGoHome() const override { return true; }
    bool CanGoToNext() const override { return false; }
    bool CanGoToPrevious() const override { return true; }
    void GoToHome() override { Log << "home"; }
    void GoToNext() override { Log << "next"; }
    void GoToPrevious() override { Log << "previous"; }
    void GoToNode(TNode& node) override { Log << "goto " + node.Caption; }
    void PrepareAlarmBehaviourMenu(TNode& node, const TAlarmBehaviourMenuItems& items) override
    {
        Log << "behaviour " + node.Caption;
        items.ViewEditBehaviour->setText(QStringLiteral("&View Behaviour of ") + node.Caption);
    }
    void SetLayoutModified() override { Log << "modified"; }
    bool Editing = false;
    QStringList Log;
};

}  // namespace ovd::test
