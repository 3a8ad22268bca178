/*
 * Builds the callback page and moves its settings between the widgets and the objects of
 * Device->CallBack. The constructor makes the header and two sheets, and the table kFlowSteps
 * drives both the boxes of the chart and the binding of their edits. UpdateDisplay picks one of
 * three looks: not registered, not available, or live values. During an edit, BeginEdit and
 * StoreEdit choose the object and the way of storing by the control in use, and EndEdit closes the
 * grid's list. FEdits does the work for plain edits; the phone number, the attempt interval and
 * the two lists are stored separately.
 */
#include "devices/lisko/pages/LiskoCallbackFrm.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/CaptionedRows.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/UnknownValueTexts.h"
#include "app/pages/UserAction.h"
#include "core/Format.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/lisko/LiskoAlarmState.h"
#include "devices/lisko/LiskoCallBack.h"
#include "devices/lisko/LiskoRps.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageDlg.h"
#include "mib/MibEnumeratedType.h"
#include "mib/DisplayReal.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <iterator>

namespace ovd {
namespace {

// The callback state that NotAvailable tests for. It blocks editing and puts "N/A" in the edits
// and in the table's second column.
constexpr int kCallbackNotAvailable = 12;
// ShowEnableCombo leaves this value out of the list it fills.
constexpr int kHiddenEnableValue = 2;
constexpr int kCallbackHelp = 3500;
constexpr int kCallbackTableHelp = 3510;
constexpr int kTableColumnWidth = 162;
// Row 0 is the header, so the alarms take rows 1 to kAlarmCheckCount.
constexpr int kTableRows = TLiskoCallBack::kAlarmCheckCount + 1;
constexpr int kFlowEditWidth = 150;
// The controller keeps the attempt interval in seconds; the page shows and takes it in minutes.
constexpr double kSecondsPerMinute = 60;

QString CallbackNA()
{
    return TranslateText(QStringLiteral("N/A"));
}

// The alarm codes that can make the controller call, in the order of the tick boxes.
int CallbackAlarmCode(int row)
{
    // Counts the codes flagged for callback, so rows start at 1. If the flagged codes began 2, 5,
    // 6, row 2 would give 5.
    int place = 0;
    for (int code = 1; code <= kLiskoAlarmCount; ++code)
        if (LiskoAlarmKind(code).Callback && ++place == row)
            return code;
    // Reached for row 0, which the count never equals, and for a row past the last flagged code.
    return 0;
}

// The flow of one call: boxes down the middle joined by arrows, and the two loops back to "Dial"
// (after a retry, after an attempt) drawn left of them.
class TCallbackFlowChart : public QWidget {
public:
    // Room left of the boxes for the loop lines. It must stay larger than the largest LoopToDial,
    // or that loop is drawn outside the widget.
    static constexpr int kLoopMargin = 44;

    explicit TCallbackFlowChart(QWidget* parent) : QWidget(parent), FGrid(new QGridLayout(this))
    {
        setObjectName(QStringLiteral("FlowChart"));
        FGrid->setContentsMargins(kLoopMargin, 8, 8, 8);
        FGrid->setHorizontalSpacing(16);
        FGrid->setVerticalSpacing(18);
    }
    // A step of the flow, with the edit that sets it (and that edit's caption) beside it.
    QLabel* AddStep(const char* caption, QWidget* edit = nullptr, const char* editCaption = nullptr)
    {
        auto* box = new QLabel(TranslateText(QString::fromLatin1(caption)), this);
        box->setFrameShape(QFrame::Box);
        box->setAlignment(Qt::AlignCenter);
        box->setMinimumWidth(210);
        box->setMargin(4);
        // The number of boxes so far is the grid row of the new one, so a step's index, its row
        // and its place in FSteps agree.
        const int row = static_cast<int>(FSteps.size());
        FGrid->addWidget(box, row, 0);
        if (editCaption)
            FGrid->addWidget(new QLabel(TranslateText(QString::fromLatin1(editCaption)), this), row, 1);
        if (edit)
            FGrid->addWidget(edit, row, 2);
        FSteps.push_back(box);
        return box;
    }
    // A loop from the step at index from back into the step at index to, at that distance left.
    void AddLoop(int from, int to, int inset) { FLoops.push_back({from, to, inset}); }

protected:
    // Positions are read from the laid-out boxes at each paint, so the lines follow any change of
    // layout or font without being stored.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        // Starts at the second box, because each arrow runs from the bottom of the box before it
        // to its own top. With one box or none nothing is drawn.
        for (size_t i = 1; i < FSteps.size(); ++i) {
            const QRect above = FSteps[i - 1]->geometry();
            const QRect below = FSteps[i]->geometry();
            Arrow(painter, {QPoint(above.center().x(), above.bottom()), QPoint(below.center().x(), below.top())});
        }
        for (const TLoop& loop : FLoops) {
            // at() checks the index, which AddLoop does not: a loop to a step that was never added
            // throws here, during painting.
            const QRect from = FSteps.at(static_cast<size_t>(loop.From))->geometry();
            const QRect to = FSteps.at(static_cast<size_t>(loop.To))->geometry();
            // The vertical part of the loop. With the boxes' left edge at 44, insets of 14 and 30
            // put the two lines at x 30 and x 14, so they do not overlap.
            const int x = from.left() - loop.Inset;
            Arrow(painter, {QPoint(from.left(), from.center().y()), QPoint(x, from.center().y()),
                            QPoint(x, to.center().y()), QPoint(to.left(), to.center().y())});
        }
    }

private:
    struct TLoop {
        int From;
        int To;
        int Inset;
    };
    // Draws the line through its points and a filled head at the last one. The head takes its
    // direction from the last two points, so the line needs at least two.
    static void Arrow(QPainter& painter, const QPolygon& line)
    {
        painter.drawPolyline(line);
        const QPointF tip = line.last();
        const QPointF from = line.at(line.size() - 2);
        // Runs from the tip back along the last segment. Turned by 25 degrees to either side, it
        // gives the two edges of the head.
        const QLineF back(tip, from);
        QLineF side1 = back;
        side1.setLength(7);
        // Copied after the length is set, so both edges are 7 long and the head is symmetrical.
        QLineF side2 = side1;
        side1.setAngle(back.angle() + 25);
        side2.setAngle(back.angle() - 25);
        painter.setBrush(painter.pen().color());
        painter.drawPolygon(QPolygonF({tip, side1.p2(), side2.p2()}));
    }

    QGridLayout* FGrid;
    // In order of the flow; the indices in FLoops refer to this list. The labels are children of
    // the widget, which deletes them.
    std::vector<QLabel*> FSteps;
    std::vector<TLoop> FLoops;
};

// The steps of one call, top to bottom. A step the device lets the user set carries its edit: the
// page's field, the edit's name, the callback's item and a caption beside the edit. A step after
// which the call is dialled again draws a loop back to "Dial", that far left of the boxes.
struct TFlowStep {
    const char* Caption;
    // Null for a step that is only a box. When it is set, EditName and Item must be set too, since
    // NewFlowChart uses both without a test.
    QLineEdit* TLiskoCallbackForm::*Edit = nullptr;
    const char* EditName = nullptr;
    std::unique_ptr<TEditableMibObject> TLiskoCallBack::*Item = nullptr;
    const char* EditCaption = nullptr;
    // The inset passed to AddLoop; 0 means no loop.
    int LoopToDial = 0;
};

// Index of "Dial" in kFlowSteps, where the loops end. It must change if a step is put before that
// one.
constexpr int kDialStep = 1;

// The order here is the order on the page. The table is also what creates the six edits: dropping
// an entry leaves its page field unset, while UpdateDisplay and SetHelpContexts still use it.
const TFlowStep kFlowSteps[] = {
    {.Caption = "Callback Alarm Active"},
    {.Caption = "Dial",
     .Edit = &TLiskoCallbackForm::PhoneNumberValue,
     .EditName = "PhoneNumberValue",
     .Item = &TLiskoCallBack::PhoneNumber,
     .EditCaption = "Phone Number"},
    {.Caption = "Waiting for Carrier timeout (s)",
     .Edit = &TLiskoCallbackForm::WaitingForCarrierTimeOutValue,
     .EditName = "WaitingForCarrierTimeOutValue",
     .Item = &TLiskoCallBack::WaitForCarrierTimeout},
    {.Caption = "Callback Successful"},
    {.Caption = "Number of Retries",
     .Edit = &TLiskoCallbackForm::RetriesValue,
     .EditName = "RetriesValue",
     .Item = &TLiskoCallBack::RetryCount},
    {.Caption = "Retry Interval (min)",
     .Edit = &TLiskoCallbackForm::RetryIntervalValue,
     .EditName = "RetryIntervalValue",
     .Item = &TLiskoCallBack::RetryInterval,
     .LoopToDial = 14},
    {.Caption = "Number of Attempts",
     .Edit = &TLiskoCallbackForm::AttemptsValue,
     .EditName = "AttemptsValue",
     .Item = &TLiskoCallBack::NumberOfAttempts},
    {.Caption = "Attempt Interval ( min )",
     .Edit = &TLiskoCallbackForm::AttemptsIntervalValue,
     .EditName = "AttemptsIntervalValue",
     .Item = &TLiskoCallBack::AttemptInterval,
     .LoopToDial = 30},
    {.Caption = "Disable Callback"},
};

// A row of one button at the left of a sheet.
QWidget* NewButtonRow(QWidget* sheet, const char* name, const std::function<QPushButton*(QWidget*)>& button)
{
    auto* row = new QWidget(sheet);
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button(row));
    layout->addStretch();
    return row;
}

}  // namespace

TLiskoCallbackForm::TLiskoCallbackForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TLiskoForm(owner, node, parentControl), FEdits(*this)
{
    // Comes first because NewHeader and PageControl take the panel as their parent.
    ContentPanel = NewContentPanel(*this, "CallbackPanel");
    auto* content = new QVBoxLayout(ContentPanel);
    content->addWidget(NewHeader());
    PageControl = new QTabWidget(ContentPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    ConfigurationSheet = new QWidget;
    ConfigurationSheet->setObjectName(QStringLiteral("ConfigurationSheet"));
    TableSheet = new QWidget;
    TableSheet->setObjectName(QStringLiteral("TableSheet"));
    // The order of the two addTab calls must match kConfigurationSheet and kTableSheet, which
    // ApplyFormState uses as tab indices. Adding a sheet also hands its ownership to the tab
    // widget.
    PageControl->addTab(ConfigurationSheet, TranslateText(QStringLiteral("Configuration")));
    PageControl->addTab(TableSheet, TranslateText(QStringLiteral("Callback Alarm Table")));
    content->addWidget(PageControl, 1);
    FillConfigurationSheet();
    FillTableSheet();
}

QWidget* TLiskoCallbackForm::NewHeader()
{
    auto* header = new QWidget(ContentPanel);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    auto* grid = new QGridLayout(header);
    TCaptionedRows rows(header, grid);
    StatusText = new QLabel(TUnknownValueTexts::Unknown(), header);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setFrameShape(QFrame::Panel);
    StatusText->setFrameShadow(QFrame::Sunken);
    StatusText->setAlignment(Qt::AlignCenter);
    StatusText->setMinimumWidth(kFlowEditWidth);
    rows.AddRow("Status", StatusText);
    CBCombo = new TOurComboBox(header);
    CBCombo->setObjectName(QStringLiteral("CBCombo"));
    CBCombo->setMinimumWidth(kFlowEditWidth);
    WireEditControl(CBCombo);
    rows.AddRow("Active Alarm Callback", CBCombo);
    // The empty third column takes the spare width, which keeps captions and values together at
    // the left.
    grid->setColumnStretch(2, 1);
    return header;
}

void TLiskoCallbackForm::FillConfigurationSheet()
{
    auto* sheet = new QVBoxLayout(ConfigurationSheet);
    sheet->addWidget(NewFlowChart(), 0, Qt::AlignLeft);
    sheet->addWidget(NewButtonRow(ConfigurationSheet, "DefaultPanel", [this](QWidget* row) {
        DefaultButton = new QPushButton(TranslateText(QStringLiteral("&Default")), row);
        DefaultButton->setObjectName(QStringLiteral("DefaultButton"));
        // Disabled until the first UpdateDisplay, which passes the result of DefaultCheck to
        // ShowCommandCheck.
        DefaultButton->setEnabled(false);
        connect(DefaultButton, &QPushButton::clicked, this,
                [this] { RunGuarded("TLiskoCallbackForm.DefaultButtonClick", [this] { DefaultButtonClick(); }); });
        return DefaultButton;
    }));
    sheet->addStretch();
    sheet->addWidget(NewButtonRow(ConfigurationSheet, "CFPanel", [this](QWidget* row) {
        GoToControlSummary = NewGoToParentButton(*this, row, "Control Functions", "GoToControlSummary",
                                                 "TLiskoCallbackForm.GoToControlSummaryClick");
        return GoToControlSummary;
    }));
}

// Makes the chart from kFlowSteps: each step becomes a box, and a step with an edit also gets a
// line edit bound to its callback object and stored in its page field.
QWidget* TLiskoCallbackForm::NewFlowChart()
{
    auto* chart = new TCallbackFlowChart(ConfigurationSheet);
    for (const TFlowStep& step : kFlowSteps) {
        QLineEdit* edit = nullptr;
        if (step.Edit) {
            edit = new QLineEdit(chart);
            edit->setObjectName(QString::fromLatin1(step.EditName));
            edit->setFixedWidth(kFlowEditWidth);
            // The object is looked up at each use and not kept, because Device->CallBack can be
            // null. The item is captured by value, so the lambda does not depend on the loop
            // variable.
            FEdits.Bind(edit, TEditCells::TKind::Text, [this, item = step.Item]() -> TMibObject* {
                return Device->CallBack ? (Device->CallBack.get()->*item).get() : nullptr;
            });
            this->*step.Edit = edit;
        }
        chart->AddStep(step.Caption, edit, step.EditCaption);
    }
    // Each step added exactly one box, so an index in kFlowSteps is also the index of its box in
    // the chart.
    for (int i = 0; i < static_cast<int>(std::size(kFlowSteps)); ++i)
        if (kFlowSteps[i].LoopToDial)
            chart->AddLoop(i, kDialStep, kFlowSteps[i].LoopToDial);
    // Possible only after the loop above, which creates PhoneNumberValue.
    PhoneNumberValue->setMaxLength(kPhoneNumberLength);
    return chart;
}

void TLiskoCallbackForm::FillTableSheet()
{
    Grid = new TAlarmThresholdGrid(*this, TableSheet, {kTableColumnWidth, kTableColumnWidth},
                                   {TranslateText(QStringLiteral("Callback Alarm")),
                                    TranslateText(QStringLiteral("Enabled for Callback"))},
                                   logicalDpiX());
    CallbackTable = Grid->Table;
    CallbackTable->setObjectName(QStringLiteral("CallbackTable"));
    Grid->NameLeds = false;
    Grid->SetRowCount(kTableRows);
    // The grid gets its texts and its editable objects through callbacks into the page, so it
    // keeps no copy of the device's values.
    Grid->CellOf = [this](int col, int row) { return Cell(col, row); };
    Grid->EditableOf = [this](int col, int row) -> TEditableMibObject* {
        // Only the tick column below the header can be edited, and only while the callback is
        // available. The row goes unchanged to GetAlarmCheckObject, whose numbering starts at 1 as
        // in CallbackAlarmCode.
        if (col != 1 || row < 1 || row >= kTableRows || NotAvailable() || !Device->CallBack)
            return nullptr;
        return Device->CallBack->GetAlarmCheckObject(row);
    };
    Grid->Cancel = [this] {
        // The list can be open with no edit going on, so CancelEdit is conditional while EndEdit
        // always runs to close the grid.
        if (Editing())
            CancelEdit();
        EndEdit();
    };
    // The order of the texts matters: the function below selects index 0 for true and 1 for false.
    TableComboBox = Grid->UseList({TranslateText(QStringLiteral("True")), TranslateText(QStringLiteral("False"))},
                                  "TableComboBox", [](TOurComboBox* list, const TEditableMibObject& tick) {
                                      list->setCurrentIndex(tick.GetBooleanValue() ? 0 : 1);
                                  });
    auto* table = new QVBoxLayout(TableSheet);
    table->addWidget(CallbackTable, 0, Qt::AlignHCenter);
    table->addStretch();
}

void TLiskoCallbackForm::ShowUnknownEnable()
{
    // The list the page filled itself is emptied first, so that the combo shows "?" alone.
    if (FComboFilled && CanUpdateControl(CBCombo)) {
        const QSignalBlocker detached(CBCombo);
        CBCombo->clear();
        // Makes ShowEnableCombo fill the list again once the value is known.
        FComboFilled = false;
    }
    ShowUnknownInComboBox(CBCombo);
}

bool TLiskoCallbackForm::NotAvailable() const
{
    return Device->GetCallbackState() == kCallbackNotAvailable;
}

bool TLiskoCallbackForm::CanEdit() const
{
    return TLiskoForm::CanEdit() && !NotAvailable();
}

std::unique_ptr<TRpsFormState> TLiskoCallbackForm::CreateFormState() const
{
    return std::make_unique<TLiskoCallbackFormState>(PageControl->currentIndex());
}

// Any state that is not this page's own, or that holds another index than the table's, opens the
// configuration sheet.
void TLiskoCallbackForm::ApplyFormState(const TRpsFormState& state)
{
    const auto* own = dynamic_cast<const TLiskoCallbackFormState*>(&state);
    PageControl->setCurrentIndex(own && own->ActiveSheet == kTableSheet ? kTableSheet : kConfigurationSheet);
}

// Gives the first reason that applies, from the most general to the most specific, or permission
// with the hint for the button. A device without CallBack is not refused here, so
// DefaultButtonClick tests for that itself.
TCommandCheck TLiskoCallbackForm::DefaultCheck() const
{
    const auto refused = [](const char* hint) { return TCommandCheck{false, TranslateText(QString::fromLatin1(hint))}; };
    if (!Device->IsOnline())
        return refused("Cannot set callback default values until comms are established.");
    if (NotAvailable())
        return refused("Callback is not available.");
    if (Device->CallBack && Device->CallBack->IsSettingDefaults())
        return refused("Callback defaults are being set.");
    return {true, TranslateText(QStringLiteral("Set callback default values."))};
}

void TLiskoCallbackForm::DefaultButtonClick()
{
    // Done before the question, so that the page has left its edit control by the time the
    // defaults are written.
    LeaveEditControl();
    const TUserAction action{
        .Right = ar_ConfigChanges,
        .Refusal =
            [](const QString& user) {
                return TranslateFormat(QStringLiteral("Cannot set active alarm callback configuration to default values "
                                                      "because user '%s' does not have configuration change access "
                                                      "rights."),
                                       {user});
            },
        .Question = TranslateText(QStringLiteral(
                        "Set the active alarm callback configuration values to their default values"))
                    + QLatin1Char('?')};
    // DefaultCheck runs after the user has answered, because the device may have gone offline or
    // become unavailable while the question was open.
    if (ConfirmUserAction(action, Dictionary()) && DefaultCheck().Allowed && Device->CallBack)
        Device->CallBack->SetDefaultCallbackParameters();
    // Checked again so that the button reflects a command just started, which DefaultCheck refuses
    // to repeat.
    ShowCommandCheck(DefaultButton, DefaultCheck());
}

// Column 0 names the alarm and column 1 shows its tick. Both use the same row number, so the order
// of CallbackAlarmCode must agree with that of GetAlarmCheckObject, or a tick stands beside the
// wrong alarm.
TAlarmGridCell TLiskoCallbackForm::Cell(int col, int row) const
{
    if (row == 0) {
        const QTableWidgetItem* header = CallbackTable->horizontalHeaderItem(col);
        return {.Text = header ? header->text() : QString()};
    }
    const int code = CallbackAlarmCode(row);
    if (col == 0) {
        const TLiskoAlarmState* alarm = Device->Alarms ? Device->Alarms->FindAlarmStateByCode(code) : nullptr;
        return {.Text = alarm ? alarm->GetDisplayName() : QString()};
    }
    // These tests come after column 0 has returned, so alarm names are still shown when the ticks
    // are unknown or "N/A".
    if (!Device->Registered)
        return {.Text = TUnknownValueTexts::Unknown()};
    if (NotAvailable())
        return {.Text = CallbackNA()};
    const TLiskoPoxyCallbackTableItemMibObject* tick =
        Device->CallBack ? Device->CallBack->GetAlarmCheckObject(row) : nullptr;
    if (!tick)
        return {};
    return {.Text = tick->GetValueAsString(), .Color = GetStateColor(tick->GetState())};
}

void TLiskoCallbackForm::ShowEnableCombo()
{
    TEditableMibObject* enable = Device->CallBack ? Device->CallBack->Enable.get() : nullptr;
    if (!enable || !CanUpdateControl(CBCombo))
        return;
    const TMibEnumeratedType* enumeration = enable->GetSpec()->GetEnumeratedType();
    // An unset value is unknown only in the normal state. In other states the new value is shown
    // instead, so the read value is not needed.
    if (!enumeration || (enable->GetState() == TEditableItemState::pcsNormal && !enable->GetValueIsSet())) {
        ShowUnknownEnable();
        return;
    }
    // Held to the end of the method: neither filling the list nor selecting an item may look like
    // a choice by the user.
    const QSignalBlocker detached(CBCombo);
    if (!FComboFilled) {
        // The value 2 (enabled for alarms only) is offered no more: it reads as the item before it.
        CBCombo->clear();
        for (int i = 0; i < enumeration->GetValueCount(); ++i)
            if (enumeration->GetValue(i)->Value != kHiddenEnableValue)
                CBCombo->addItem(enumeration->GetValue(i)->GetDisplayName());
        FComboFilled = true;
    }
    // While a change is under way the combo shows the new value and not the old one.
    const std::int32_t value =
        enable->GetState() == TEditableItemState::pcsNormal ? enable->GetIntegerValue() : enable->GetNewIntegerValue();
    // Stays -1 for a value the enumeration lacks, which leaves the combo without a selection. With
    // values 0, 1, 2 in that order the list has two items, and the value 2, found at i = 2,
    // selects item 1.
    int index = -1;
    for (int i = 0; i < enumeration->GetValueCount(); ++i)
        if (enumeration->GetValue(i)->Value == value)
            index = i == 2 ? 1 : i;
    CBCombo->setCurrentIndex(index);
    SetComboBoxStateColor(CBCombo, *enable);
    SetStateHint(CBCombo, *enable);
}

// Refreshes the page in one of three ways. Registration is tested first, since the callback state
// means nothing for a device that is not registered.
void TLiskoCallbackForm::UpdateDisplay()
{
    if (!Device->Registered) {
        ShowUnknownEnable();
        DisplayState(StatusText, 0);
        FEdits.ShowUnknown();
    } else if (NotAvailable()) {
        DisplayState(StatusText, kCallbackNotAvailable);
        ShowUnknownEnable();
        for (QLineEdit* e : {PhoneNumberValue, WaitingForCarrierTimeOutValue, RetriesValue, RetryIntervalValue,
                             AttemptsValue, AttemptsIntervalValue})
            if (CanUpdateControl(e))
                e->setText(CallbackNA());
    } else {
        DisplayState(StatusText, Device->GetCallbackState());
        ShowEnableCombo();
        FEdits.ShowObjects();
        // Must follow ShowObjects, which treats the attempt interval as a plain bound edit and
        // would leave it in seconds.
        ShowAttemptInterval();
    }
    ShowCommandCheck(DefaultButton, DefaultCheck());
    Grid->Repaint();
    FEdits.EnableByRight();
    // The combo is not bound in FEdits, so EnableByRight does not cover it.
    CBCombo->setEnabled(CanEdit());
}

// Starts the edit on the object behind the control: the enable item, the tick of the open table
// cell, or what FEdits has bound. With no object nothing is started.
void TLiskoCallbackForm::BeginEdit()
{
    if (EditControl() == CBCombo) {
        if (Device->CallBack && Device->CallBack->Enable)
            EditMibObject(*Device->CallBack->Enable);
    } else if (EditControl() == TableComboBox) {
        if (TEditableMibObject* tick = Grid->EditObject())
            EditMibObject(*tick);
    } else {
        FEdits.BeginEdit(EditControl());
    }
}

void TLiskoCallbackForm::StoreEdit()
{
    // The phone number and the attempt interval are bound in FEdits too, so they must be picked
    // out before the last branch, or they would be stored unchecked and unconverted.
    if (EditControl() == PhoneNumberValue)
        StorePhoneNumber();
    else if (EditControl() == AttemptsIntervalValue)
        StoreAttemptInterval();
    else if (EditControl() == CBCombo || EditControl() == TableComboBox)
        StoreEditText(static_cast<TOurComboBox*>(EditControl())->currentText());
    else
        FEdits.StoreEdit(EditControl());
    // Runs last, once the new text has been handed to the object or refused.
    TLiskoForm::StoreEdit();
}

void TLiskoCallbackForm::StorePhoneNumber()
{
    TEditableMibObject* phone = EditObject();
    if (!phone)
        return;
    // Lengths from 1 to 23 are accepted; the text is not tested for digits.
    const QString text = PhoneNumberValue->text();
    QString refusal;
    if (text.isEmpty())
        refusal = TranslateFormat(QStringLiteral("The phone number must be at least %d character."), {1});
    else if (text.size() > kPhoneNumberLength)
        refusal = TranslateFormat(QStringLiteral("The phone number can be no more than %d characters long."),
                                  {kPhoneNumberLength});
    if (refusal.isEmpty()) {
        StoreEditText(text);
        return;
    }
    // The number is left as it was: the repaint after the edit ends shows it again.
    IvMessageDlg(refusal, QString(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, Dictionary());
    phone->EndEdit();
}

void TLiskoCallbackForm::ShowAttemptInterval()
{
    const TEditableMibObject* interval = Device->CallBack ? Device->CallBack->AttemptInterval.get() : nullptr;
    if (!interval || !interval->GetValueIsSet() || !CanUpdateControl(AttemptsIntervalValue))
        return;
    // The divisor is a double, so fractions survive: 90 seconds show as 1.5, not 1.
    AttemptsIntervalValue->setText(FloatToStrGeneral(interval->GetIntegerValue() / kSecondsPerMinute, 6));
}

void TLiskoCallbackForm::StoreAttemptInterval()
{
    TEditableMibObject* interval = EditObject();
    if (!interval)
        return;
    double minutes = 0;
    try {
        minutes = ParseDisplayReal(AttemptsIntervalValue->text());
    } catch (const Exception& e) {
        // Left as it was, as a refused phone number is.
        IvMessageDlg(e.Text(), QString(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, Dictionary());
        interval->EndEdit();
        return;
    }
    // Rounds to whole seconds: 1.5 minutes become 90, and 0.33 gives 19.8 and is stored as 20.
    StoreEditText(QString::number(std::llround(minutes * kSecondsPerMinute)));
}

void TLiskoCallbackForm::EndEdit()
{
    Grid->Closed();
    TLiskoForm::EndEdit();
}

// Outside the table the base class does the commit. For the table's list the value is stored
// before EndEdit closes the grid, and the focus then returns to the table so that the user can go
// on from there.
void TLiskoCallbackForm::CommitEdit(QWidget* control)
{
    if (!Grid->IsOpen()) {
        TLiskoForm::CommitEdit(control);
        return;
    }
    StoreEdit();
    EndEdit();
    CallbackTable->setFocus(Qt::OtherFocusReason);
}

// Reads the widget pointers, so it may run only after the constructor has made both sheets.
void TLiskoCallbackForm::SetHelpContexts()
{
    const std::pair<QWidget*, int> contexts[] = {
        {this, kCallbackHelp},
        {ContentPanel, kCallbackHelp},
        {ConfigurationSheet, kCallbackHelp},
        {StatusText, 3501},
        {CBCombo, 3502},
        {DefaultButton, 3503},
        {PhoneNumberValue, 3504},
        {WaitingForCarrierTimeOutValue, 3505},
        {RetriesValue, 3506},
        {RetryIntervalValue, 3507},
        {AttemptsValue, 3508},
        {AttemptsIntervalValue, 3509},
        {TableSheet, kCallbackTableHelp},
        {CallbackTable, kCallbackTableHelp},
        {GoToControlSummary, 3142},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
}

void RegisterLiskoCallbackForm()
{
    TLiskoCallbackFormState::Register();
}

}  // namespace ovd
