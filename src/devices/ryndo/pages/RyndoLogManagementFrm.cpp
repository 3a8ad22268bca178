/*
 * Shows a device's log switches and upload counts as check boxes and labels, and writes the user's
 * changes back to the device's log elements. UpdateDisplay fetches the logs through Switches(),
 * which picks the LogsOf overload for the device's type, and fills the controls with FUpdating
 * raised. A toggle made while FUpdating is 0 runs a guarded handler that changes the log element
 * and then saves the RPS list. A WM_RPS_LOG_STATUS_CHANGED message fills the page again.
 */
#include "devices/ryndo/pages/RyndoLogManagementFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/UnknownValueTexts.h"
#include "app/pages/ValueText.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "platform/Guarded.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kRecordsWidth = 70;

// Each model's logs: the Gelvo uploads its event log from interface version 15, the Hesta both logs
// from version 17; the Kemba and the Jarol always can.
TRyndoLogSwitches LogsOf(TGelvo& d) { return {d.Datalog, nullptr, d.Eventlog, d.SupportsEventLog()}; }
// The initialisers follow the member order Local, RemoteData, RemoteEvent, Supported. Here one
// Datalog element serves both as the local log and as the uploaded one.
TRyndoLogSwitches LogsOf(THesta& d) { return {d.Datalog, d.Datalog, d.Eventlog, d.SupportsLogs()}; }
TRyndoLogSwitches LogsOf(TKemba& d) { return {d.Datalog, d.Datalog, d.Eventlog, true}; }
// The null RemoteData goes with the false that this model's page passes as withRemoteData; the two
// must agree for each model.
TRyndoLogSwitches LogsOf(TJarol& d) { return {d.Datalog, nullptr, d.Eventlog, true}; }

// A check box and below it the group with the log's outstanding records.
QCheckBox* AddRemoteLog(QWidget* panel, QVBoxLayout* layout, const char* caption, const char* boxName,
                        const char* groupName, const char* labelName, const char* countName, QGroupBox*& group,
                        QLabel*& label, QLabel*& count)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), panel);
    box->setObjectName(QString::fromLatin1(boxName));
    layout->addWidget(box);
    group = new QGroupBox(panel);
    group->setObjectName(QString::fromLatin1(groupName));
    auto* grid = new QGridLayout(group);
    label = new QLabel(QStringLiteral("Outstanding Records"), group);
    label->setObjectName(QString::fromLatin1(labelName));
    count = NewValueText(group, countName, TUnknownValueTexts::Unknown(), kRecordsWidth);
    label->setBuddy(count);
    grid->addWidget(label, 0, 0);
    grid->addWidget(count, 0, 1);
    // The empty third column takes the spare width, so the count stays next to its label.
    grid->setColumnStretch(2, 1);
    layout->addWidget(group);
    return box;
}

// The count of a log: "?" unless the device is registered and the database ready.
QString RecordsText(bool registered, const TRyndoLogUpload* log)
{
    // A missing log counts as -1 and so shows the unknown text like any negative count. A
    // registered device with 0 records shows "0", and one that is not registered shows the unknown
    // text even if 12 are outstanding.
    const int count = log ? log->GetOutstandingCount() : -1;
    return registered && count >= 0 ? QString::number(count) : TUnknownValueTexts::Unknown();
}

// setChecked emits toggled when the state changes, so call this only with FUpdating raised, as
// UpdateDisplay does.
void ShowSwitch(QCheckBox* box, QGroupBox* group, bool ticked, bool enabled)
{
    box->setChecked(ticked);
    box->setEnabled(enabled);
    // The group's label and count follow it.
    group->setEnabled(ticked && enabled);
}

}  // namespace

template <class TBase>
TRyndoLogManagementFormOf<TBase>::TRyndoLogManagementFormOf(QWidget* owner, TNode& node, QWidget* parentControl,
                                                            bool withRemoteData)
    : TBase(owner, node, parentControl)
{
    LMPanel = NewContentPanel(*this, "LMPanel");
    auto* layout = new QVBoxLayout(LMPanel);
    LocalDataLogCb = new QCheckBox(QStringLiteral("&Local Data Log"), LMPanel);
    LocalDataLogCb->setObjectName(QStringLiteral("LocalDataLogCb"));
    layout->addWidget(LocalDataLogCb);
    layout->addSpacing(8);
    RemoteEventLogCb = AddRemoteLog(LMPanel, layout, "Remote &Event Log ", "RemoteEventLogCb", "GroupBox2",
                                    "EventRecordsLeftLabel", "EventRecordsLeftStatic", GroupBox2,
                                    EventRecordsLeftLabel, EventRecordsLeftStatic);
    // Without the remote data log its four pointers stay null. RemoteDataLogCb is the one tested,
    // here and in UpdateDisplay, before any of the four is used.
    if (withRemoteData) {
        layout->addSpacing(8);
        RemoteDataLogCb = AddRemoteLog(LMPanel, layout, "Remote &Data Log ", "RemoteDataLogCb", "GroupBox1",
                                       "DataRecordsLeftLabel", "DataRecordsLeftStatic", GroupBox1,
                                       DataRecordsLeftLabel, DataRecordsLeftStatic);
    }
    layout->addSpacing(12);
    GoToSystemSummary = NewGoToParentButton(*this, LMPanel, "System Schematic", "GoToSystemSummary",
                                            "TRyndoLogManagementForm.GoToSystemSummaryClick");
    layout->addWidget(GoToSystemSummary, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // The toggled signal comes from setChecked as well as from the user, and the FUpdating test
    // lets only the user's changes through. The lambda keeps the pointer in where, not a copy of
    // the text, so pass a string literal.
    const auto toggled = [this](QCheckBox* box, const char* where, std::function<void()> handler) {
        this->connect(box, &QCheckBox::toggled, this, [this, where, handler] {
            if (FUpdating == 0)
                RunGuarded(where, handler);
        });
    };
    toggled(LocalDataLogCb, "TRyndoLogManagementForm.LocalDataLogCbClick", [this] { LocalDataLogCbClick(); });
    // Switches() runs at each toggle, not while connecting, so the handler gets the log the device
    // has at that moment.
    toggled(RemoteEventLogCb, "TRyndoLogManagementForm.RemoteEventLogCbClick",
            [this] { RemoteLogCbClick(RemoteEventLogCb, Switches().RemoteEvent); });
    if (RemoteDataLogCb)
        toggled(RemoteDataLogCb, "TRyndoLogManagementForm.RemoteDataLogCbClick",
                [this] { RemoteLogCbClick(RemoteDataLogCb, Switches().RemoteData); });
}

template <class TBase>
TRyndoLogSwitches TRyndoLogManagementFormOf<TBase>::Switches() const
{
    return LogsOf(this->Device());
}

template <class TBase>
void TRyndoLogManagementFormOf<TBase>::RpsMessage(TMessage& message)
{
    // The log elements stored a batch of uploaded records: the counts change.
    if (message.Msg == WM_RPS_LOG_STATUS_CHANGED) {
        // The message ends here; the base class sees only the others.
        UpdateDisplay();
        return;
    }
    TBase::RpsMessage(message);
}

template <class TBase>
void TRyndoLogManagementFormOf<TBase>::SetScrollPanel()
{
    this->ScrollPanel->adjustSize();
}

template <class TBase>
void TRyndoLogManagementFormOf<TBase>::UpdateDisplay()
{
    // The check boxes ignore the user for as long as the counter is above 0, so each way out of
    // this method has to pass the decrement at its end.
    ++FUpdating;
    const TRyndoLogSwitches logs = Switches();
    const bool right = this->HasLogManagementRight();
    const bool registered = this->Device().Registered;
    LocalDataLogCb->setChecked(logs.Local && logs.Local->FLocalLogging);
    // The local log needs only the user's right; Supported concerns the uploads alone.
    LocalDataLogCb->setEnabled(right);
    const bool remoteEnabled = right && logs.Supported;
    // An interface without the logs shows its box unticked even if the element's upload flag is
    // set.
    const auto uploading = [&](const TRyndoLogUpload* log) { return log && log->FUploadEnabled && logs.Supported; };
    // With the upload on and supported but no right, the box is ticked yet disabled, and its group
    // is disabled too.
    ShowSwitch(RemoteEventLogCb, GroupBox2, uploading(logs.RemoteEvent), remoteEnabled);
    this->SetStaticText(EventRecordsLeftStatic, RecordsText(registered, logs.RemoteEvent));
    if (RemoteDataLogCb) {
        ShowSwitch(RemoteDataLogCb, GroupBox1, uploading(logs.RemoteData), remoteEnabled);
        this->SetStaticText(DataRecordsLeftStatic, RecordsText(registered, logs.RemoteData));
    }
    --FUpdating;
}

template <class TBase>
void TRyndoLogManagementFormOf<TBase>::LocalDataLogCbClick()
{
    if (TRyndoLogElement* local = Switches().Local)
        local->FLocalLogging = LocalDataLogCb->isChecked();
    SaveRpsList();
}

// Serves both remote boxes; log may be null, and then only the display and the file are brought up
// to date.
template <class TBase>
void TRyndoLogManagementFormOf<TBase>::RemoteLogCbClick(QCheckBox* box, TRyndoLogUpload* log)
{
    // Switching off cancels an upload under way.
    if (log)
        log->SetUploadEnabled(box->isChecked());
    // The page is read back from the element, so the group's enabling follows the new tick.
    // FUpdating is back at its earlier value on return, which lets the save below go ahead.
    UpdateDisplay();
    SaveRpsList();
}

template <class TBase>
void TRyndoLogManagementFormOf<TBase>::SaveRpsList()
{
    // Only the writing is skipped: the flag already changed in the log element keeps its new value
    // in memory.
    if (FUpdating > 0 || this->EditMode() || IsMapLayoutEditMode() || IsApplicationClosing())
        return;
    GetRpsList().SaveToFile();
}

// The member bodies are in this file, so each base form the header's pages use needs its
// instantiation here, and its device a LogsOf overload above.
template class TRyndoLogManagementFormOf<TGelvoForm>;
template class TRyndoLogManagementFormOf<THestaForm>;
template class TRyndoLogManagementFormOf<TKembaForm>;
template class TRyndoLogManagementFormOf<TJarolForm>;

}  // namespace ovd
