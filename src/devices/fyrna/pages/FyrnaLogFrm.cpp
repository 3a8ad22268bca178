/*
 * Controls how a Fyrna device's data and event logs are brought into the database, automatically
 * or by a range of record numbers. One tab holds the switches for automatic logging, and two tabs
 * built by the same function hold the manual uploads. UpdateDisplay refreshes all three from the
 * device's log elements, or replaces them with a reason when the database is not ready. User
 * actions check the log management right, call the log element, and then refresh what they affect.
 * FUpdating is raised while the code itself changes controls, so that those changes are not taken
 * for clicks. The selected tab and the typed ranges are saved and restored as the page's form
 * state.
 */
#include "devices/fyrna/pages/FyrnaLogFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/ValueText.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/fyrna/FyrnaLogElements.h"
#include "devices/fyrna/FyrnaRps.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ovd {
namespace {

// Fits an int with room to spare. A spin box would otherwise stop at 99, its default maximum.
constexpr int kMaxIndex = 1000000000;
// Room the reason text leaves to the page's right and bottom edges.
constexpr int kReasonMargin = 20;

QLabel* ValueText(QWidget* parent, const char* name)
{
    // Values start as a question mark, the same text the update methods use for an unknown number.
    return NewValueText(parent, name, QStringLiteral("?"), 90);
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    if (hint)
        button->setToolTip(QString::fromLatin1(hint));
    return button;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(QString::fromLatin1(hint));
    return box;
}

// The difference of two record numbers; "?" while either is unknown.
QString OutstandingText(int latest, int lastUploaded)
{
    // Latest 120 with 100 last uploaded gives 20, and equal numbers give 0. A negative number
    // stands for one that is not known.
    return latest < 0 || lastUploaded < 0 ? QStringLiteral("?") : QString::number(latest - lastUploaded);
}

}  // namespace

std::unique_ptr<TRpsFormState> TFyrnaLogFormState::CreateFromStream(TReader& reader)
{
    // Five integers are read in exactly the order WriteFields writes them; a change to one must be
    // made in the other. The values are taken as they come, and ApplyFormState deals with an
    // unknown sheet number.
    auto state = std::make_unique<TFyrnaLogFormState>();
    state->ActiveSheet = reader.ReadInteger();
    state->DataFrom = reader.ReadInteger();
    state->DataTo = reader.ReadInteger();
    state->EventFrom = reader.ReadInteger();
    state->EventTo = reader.ReadInteger();
    return state;
}

void TFyrnaLogFormState::WriteFields(TWriter& writer) const
{
    for (int value : {ActiveSheet, DataFrom, DataTo, EventFrom, EventTo})
        writer.WriteInteger(value);
}

TFyrnaLogForm::TFyrnaLogForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaForm(owner, node, parentControl)
{
    // This label and the reason label are children of the page and not of LMPanel, so they can be
    // seen while the panel is hidden.
    NoDatabaseLable = new QLabel(QStringLiteral("Database is not available"), this);
    NoDatabaseLable->setObjectName(QStringLiteral("NoDatabaseLable"));
    QFont bold = NoDatabaseLable->font();
    bold.setBold(true);
    NoDatabaseLable->setFont(bold);
    NoDatabaseLable->move(16, 16);
    NoDatabaseLable->hide();
    ReasonLabel = new QLabel(this);
    ReasonLabel->setObjectName(QStringLiteral("ReasonLabel"));
    ReasonLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ReasonLabel->move(16, 48);
    ReasonLabel->hide();

    LMPanel = NewContentPanel(*this, "LMPanel");
    auto* panelLayout = new QVBoxLayout(LMPanel);
    PageControl = new QTabWidget(LMPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    panelLayout->addWidget(PageControl);

    // Made without a parent: addTab hands the sheet to the tab widget, which then owns it.
    AutomaticLogSheet = new QWidget;
    AutomaticLogSheet->setObjectName(QStringLiteral("AutomaticLogSheet"));
    PageControl->addTab(AutomaticLogSheet, QStringLiteral("Automatic Log"));
    auto* automatic = new QGridLayout(AutomaticLogSheet);
    LocalDataLogCb = CheckBox(AutomaticLogSheet, "LocalDataLogCb", "&Local Data Log",
                              "Save the analogue values uploaded during the data poll into the Ovidane data log.");
    automatic->addWidget(LocalDataLogCb, 0, 0, 1, 4);
    // Lays out one remote log's row: check box, caption, count and skip button. The label and text
    // parameters are references to the page's pointers, so the call also sets those members. The
    // box and the button must already exist, as they are passed by value.
    const auto remote = [&](int row, QCheckBox* box, QLabel*& label, QLabel*& text, const char* textName,
                            const char* labelName, QPushButton* skip) {
        label = new QLabel(QStringLiteral("Outstanding Records"), AutomaticLogSheet);
        label->setObjectName(QString::fromLatin1(labelName));
        text = ValueText(AutomaticLogSheet, textName);
        label->setBuddy(text);
        automatic->addWidget(box, row, 0);
        automatic->addWidget(label, row, 1, Qt::AlignRight);
        automatic->addWidget(text, row, 2);
        automatic->addWidget(skip, row, 3);
    };
    RemoteDataLogCb = CheckBox(AutomaticLogSheet, "RemoteDataLogCb", "Remote &Data Log",
                               "Upload the Fyrna data log and save it into the OvidaneII data log.");
    DataLogSkipButton = Button(AutomaticLogSheet, "DataLogSkipButton", "&Skip records", "Skip records in device");
    remote(1, RemoteDataLogCb, DataRecordsLeftLabel, DataRecordsLeftStatic, "DataRecordsLeftStatic",
           "DataRecordsLeftLabel", DataLogSkipButton);
    RemoteEventLogCb = CheckBox(AutomaticLogSheet, "RemoteEventLogCb", "Remote &Event Log ",
                                "Upload the Fyrna event log and save it into the OvidaneII event log.");
    EventLogSkipButton = Button(AutomaticLogSheet, "EventLogSkipButton", "S&kip records", "Skip records in device");
    remote(2, RemoteEventLogCb, EventRecordsLeftLabel, EventRecordsLeftStatic, "EventRecordsLeftStatic",
           "EventRecordsLeftLabel", EventLogSkipButton);
    automatic->setRowStretch(3, 1);
    automatic->setColumnStretch(4, 1);

    // Building the sheet also fills FDataSheet, which has to happen before its pointers are copied
    // below.
    ManualDataLogSheet = MakeManualSheet("ManualDataLogSheet", FDataSheet, "Upload data log records from index number", "Data Log Information ",
                                         "DataFromIndexEdit", "DataToIndexEdit", "DataManualStartButton",
                                         "DataManualCancelButton", "DataLatestFyrnaIndexStatic",
                                         "DataEarliestFyrnaIndexStatic", "ManualDataProgressBar");
    PageControl->addTab(ManualDataLogSheet, QStringLiteral("Manual Data Log"));
    ManualEventLogSheet = MakeManualSheet("ManualEventLogSheet", FEventSheet, "Upload event log records from index number", "Event Log Information ",
                                          "MEFromIndexEdit", "METoIndexEdit", "EventManualStartButton",
                                          "EventManualCancelButton", "EventLatestFyrnaIndexStatic",
                                          "EventEarliestFyrnaIndexStatic", "ManualEventProgressBar");
    PageControl->addTab(ManualEventLogSheet, QStringLiteral("Manual Event Log"));
    // The named members and the two sheet structures point at the same widgets. The update and
    // click methods work through the structures, while the form state uses the named fields.
    DataFromIndexEdit = FDataSheet.From;
    DataToIndexEdit = FDataSheet.To;
    DataManualStartButton = FDataSheet.Start;
    DataManualCancelButton = FDataSheet.Cancel;
    DataLatestFyrnaIndexStatic = FDataSheet.Latest;
    DataEarliestFyrnaIndexStatic = FDataSheet.Earliest;
    ManualDataProgressBar = FDataSheet.Progress;
    MEFromIndexEdit = FEventSheet.From;
    METoIndexEdit = FEventSheet.To;
    EventManualStartButton = FEventSheet.Start;
    EventManualCancelButton = FEventSheet.Cancel;
    EventLatestFyrnaIndexStatic = FEventSheet.Latest;
    EventEarliestFyrnaIndexStatic = FEventSheet.Earliest;
    ManualEventProgressBar = FEventSheet.Progress;

    // The page is the connection's context, so the handler is dropped with the page. The name
    // passed along identifies the handler to RunGuarded.
    const auto click = [this](QAbstractButton* button, const char* where, std::function<void()> handler) {
        connect(button, &QAbstractButton::clicked, this, [where, handler] { RunGuarded(where, handler); });
    };
    const auto toggled = [this](QCheckBox* box, const char* where, std::function<void()> handler) {
        connect(box, &QCheckBox::toggled, this, [this, where, handler] {
            // setChecked emits toggled just as a click does. Without this test, showing a log's
            // setting would run the handler and write the setting back to the log.
            if (FUpdating == 0)
                RunGuarded(where, handler);
        });
    };
    toggled(LocalDataLogCb, "TFyrnaLogForm.LocalDataLogCbClick", [this] { LocalDataLogCbClick(); });
    // DataLog is called when the box is toggled, not when the page is built, so the handler
    // reaches the log of the device then bound to the page.
    toggled(RemoteDataLogCb, "TFyrnaLogForm.RemoteDataLogCbClick", [this] { RemoteLogCbClick(RemoteDataLogCb, DataLog()); });
    toggled(RemoteEventLogCb, "TFyrnaLogForm.RemoteEventLogCbClick",
            [this] { RemoteLogCbClick(RemoteEventLogCb, EventLog()); });
    click(DataLogSkipButton, "TFyrnaLogForm.DataLogSkipButtonClick",
          [this] { SkipClick(DataLog(), "Skip automatic data log records"); });
    click(EventLogSkipButton, "TFyrnaLogForm.EventLogSkipButtonClick",
          [this] { SkipClick(EventLog(), "Skip automatic event log records"); });
    click(DataManualStartButton, "TFyrnaLogForm.DataManualStartButtonClick",
          [this] { ManualStartClick(FDataSheet, DataLog(), "Start manual data log upload"); });
    click(DataManualCancelButton, "TFyrnaLogForm.DataManualCancelButtonClick",
          [this] { ManualCancelClick(DataLog(), "Cancel manual data log upload"); });
    click(EventManualStartButton, "TFyrnaLogForm.EventManualStartButtonClick",
          [this] { ManualStartClick(FEventSheet, EventLog(), "Start manual event log upload"); });
    click(EventManualCancelButton, "TFyrnaLogForm.EventManualCancelButtonClick",
          [this] { ManualCancelClick(EventLog(), "Cancel manual event log upload"); });
}

// Builds one manual upload tab and stores its working controls in sheet, so that the data and
// event logs share the same update and click methods. The page returned has no parent until the
// caller adds it as a tab.
QWidget* TFyrnaLogForm::MakeManualSheet(const char* name, TManualSheet& sheet, const char* fromCaption,
                                        const char* groupCaption, const char* from, const char* to, const char* start,
                                        const char* cancel, const char* latest, const char* earliest,
                                        const char* progress)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    auto* range = new QHBoxLayout;
    layout->addLayout(range);
    const auto spin = [&](const char* spinName) {
        auto* edit = new QSpinBox(page);
        edit->setObjectName(QString::fromLatin1(spinName));
        // Also bounds what ApplyFormState can restore, since a spin box clamps a value set outside
        // its range.
        edit->setRange(0, kMaxIndex);
        return edit;
    };
    sheet.From = spin(from);
    sheet.To = spin(to);
    auto* fromLabel = new QLabel(QString::fromLatin1(fromCaption), page);
    auto* toLabel = new QLabel(QStringLiteral(" To index number"), page);
    fromLabel->setBuddy(sheet.From);
    toLabel->setBuddy(sheet.To);
    range->addWidget(fromLabel);
    range->addWidget(sheet.From);
    range->addWidget(toLabel);
    range->addWidget(sheet.To);
    range->addStretch(1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    sheet.Start = Button(page, start, "&Start", "Start uploading");
    sheet.Cancel = Button(page, cancel, "&Cancel", "Cancel uploading");
    buttons->addWidget(sheet.Start);
    buttons->addWidget(sheet.Cancel);
    buttons->addStretch(1);
    auto* group = new QGroupBox(QString::fromLatin1(groupCaption), page);
    layout->addWidget(group);
    auto* info = new QGridLayout(group);
    sheet.Latest = ValueText(group, latest);
    sheet.Earliest = ValueText(group, earliest);
    sheet.Progress = new QProgressBar(group);
    sheet.Progress->setObjectName(QString::fromLatin1(progress));
    // The progress value set in RpsMessage is read against this scale of 0 to 100.
    sheet.Progress->setRange(0, 100);
    sheet.Progress->setValue(0);
    int row = 0;
    // Places the three values one below another, in rows 0 to 2, each with a caption as its buddy.
    for (auto [caption, control] : {std::pair<const char*, QWidget*>{"Index of latest record in Fyrna", sheet.Latest},
                                    {"Index of earliest record in Fyrna", sheet.Earliest},
                                    {"Upload progress", sheet.Progress}}) {
        auto* label = new QLabel(QString::fromLatin1(caption), group);
        label->setBuddy(control);
        info->addWidget(label, row, 0, Qt::AlignRight);
        info->addWidget(control, row, 1);
        ++row;
    }
    info->setColumnStretch(1, 1);
    layout->addStretch(1);
    return page;
}

void TFyrnaLogForm::SetHelpContexts()
{
    SetHelpContext(AutomaticLogSheet, 1770);
    SetHelpContext(ManualEventLogSheet, 1780);
    SetHelpContext(ManualDataLogSheet, 1790);
}

void TFyrnaLogForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

TFyrnaLogElement* TFyrnaLogForm::DataLog() const
{
    // Fetched from the device on each call and not kept, as the device object can be replaced. It
    // may be null, which the callers test.
    return GetFyrna().DataLog;
}

TFyrnaLogElement* TFyrnaLogForm::EventLog() const
{
    return GetFyrna().EventLog;
}

bool TFyrnaLogForm::HasRemoteDataLog() const
{
    // The remote data log depends on this version test; the event log is offered without it.
    return GetFyrna().RtdbVersionAbove38();
}

// Display --------------------------------------------------------------------------------------

void TFyrnaLogForm::UpdateDisplay()
{
    // A counter and not a flag, so that an update begun inside another does not end the outer
    // one's protection.
    ++FUpdating;
    RunGuarded("TFyrnaLogForm.UpdateDisplay", [this] {
        // Both branches set the visibility of the panel and of the two labels, so the page can
        // change over in either direction at any refresh.
        if (GetDBQueuer().IsDatabaseReady()) {
            NoDatabaseLable->hide();
            ReasonLabel->hide();
            ScrollPanel->show();
            LMPanel->show();
            PageControl->show();
            UpdateAutomaticSheet();
            UpdateManualDataSheet();
            UpdateManualEventSheet();
            // The panel's help topic follows the visible tab, with the same numbers that
            // SetHelpContexts gives the sheets.
            if (QWidget* sheet = PageControl->currentWidget())
                SetHelpContext(LMPanel, sheet == AutomaticLogSheet ? 1770 : sheet == ManualDataLogSheet ? 1790 : 1780);
        } else {
            ShowUnavailable();
        }
    });
    --FUpdating;
}

void TFyrnaLogForm::ShowUnavailable()
{
    LMPanel->hide();
    PageControl->hide();
    ScrollPanel->hide();
    ReasonLabel->setWordWrap(true);
    // Wrapping needs a fixed width. With the label at 16, 48 on a page of 600 by 400 it gets 600 -
    // 16 - 20 = 564 by 400 - 48 - 20 = 332. The lower limit of 0 covers a page smaller than the
    // margins.
    ReasonLabel->resize(std::max(0, width() - ReasonLabel->x() - kReasonMargin),
                        std::max(0, height() - ReasonLabel->y() - kReasonMargin));
    QString reason;
    GetDBQueuer().GetUnavailableReason(reason);
    ReasonLabel->setText(reason);
    ReasonLabel->show();
    NoDatabaseLable->setText(TranslateText(QStringLiteral("Logging Unavailable.")));
    // The text differs from the one the label was built with, so its size has to be worked out
    // again.
    NoDatabaseLable->adjustSize();
    NoDatabaseLable->show();
}

void TFyrnaLogForm::UpdateAutomaticSheet()
{
    const TFyrna& fyrna = GetFyrna();
    TFyrnaLogElement* data = DataLog();
    TFyrnaLogElement* events = EventLog();
    // The four conditions used below: v, the device's version offers the remote data log; r, the
    // user holds the log management right; d, the database is ready; g, the device is registered.
    const bool v = HasRemoteDataLog();
    const bool r = HasLogManagementRight();
    const bool d = GetDBQueuer().IsDatabaseReady();
    const bool g = fyrna.Registered;

    // The two data boxes can only be cleared here, when their setting is off or not available.
    // Ticking them to match the logs is left to ShowSwitches.
    if (!(data && data->LocalLogging))
        LocalDataLogCb->setChecked(false);
    LocalDataLogCb->setEnabled(r);

    if (!(v && data && data->IsAutomatic()))
        RemoteDataLogCb->setChecked(false);
    RemoteDataLogCb->setEnabled(v && r);
    // The count is shown as live only when the box is both ticked and enabled, so a user without
    // the right sees it greyed. This must come after the box's own state is settled above.
    const bool dataShown = RemoteDataLogCb->isChecked() && RemoteDataLogCb->isEnabled();
    DataRecordsLeftLabel->setEnabled(dataShown);
    DataRecordsLeftStatic->setEnabled(dataShown);
    // The user's right is not part of this condition; SkipClick checks it when the button is
    // pressed.
    DataLogSkipButton->setEnabled(v && d && g && data && data->IsAutomatic());
    DataRecordsLeftStatic->setText(v && g && data ? OutstandingText(data->GetLatestNumber(), data->GetLastUploadedNumber())
                                                  : QStringLiteral("?"));

    RemoteEventLogCb->setEnabled(r);
    const bool eventShown = RemoteEventLogCb->isChecked() && RemoteEventLogCb->isEnabled();
    EventRecordsLeftLabel->setEnabled(eventShown);
    EventRecordsLeftStatic->setEnabled(eventShown);
    // Same rule as for the data log but without the version condition.
    EventLogSkipButton->setEnabled(d && g && events && events->IsAutomatic());
    EventRecordsLeftStatic->setText(g && events ? OutstandingText(events->GetLatestNumber(), events->GetLastUploadedNumber())
                                                : QStringLiteral("?"));
}

// Refreshes one manual tab. The caller decides whether uploads are possible for that log;
// communication, a running upload and the user's right are weighed here.
void TFyrnaLogForm::UpdateManualSheet(const TManualSheet& sheet, TFyrnaLogElement* log, bool available)
{
    const bool comms = GetFyrna().CommsEnabled;
    const bool busy = log && log->IsManualBusy();
    // From here on, available also means that log is not null, which the reads below rely on.
    available = available && log;
    // Cancel and Start are never enabled together: a running manual upload allows only Cancel, an
    // idle log only Start. With communication off, both are disabled.
    sheet.Cancel->setEnabled(available && busy && comms);
    sheet.Start->setEnabled(available && !busy && comms);
    if (available) {
        const int earliest = log->GetEarliestNumber();
        const int latest = log->GetLatestNumber();
        // The earliest index is shown one higher than the log element's number, so 499 reads as
        // 500, while the latest is shown as it is. A negative number in either reads as a question
        // mark.
        sheet.Earliest->setText(earliest < 0 ? QStringLiteral("?") : QString::number(earliest + 1));
        sheet.Latest->setText(latest < 0 ? QStringLiteral("?") : QString::number(latest));
    } else {
        sheet.Earliest->setText(QStringLiteral("?"));
        sheet.Latest->setText(QStringLiteral("?"));
    }
    // The range fields depend on the right alone, so a range can be typed while an upload runs or
    // the device is offline.
    const bool right = HasLogManagementRight();
    sheet.From->setEnabled(right);
    sheet.To->setEnabled(right);
}

void TFyrnaLogForm::UpdateManualDataSheet()
{
    UpdateManualSheet(FDataSheet, DataLog(),
                      HasRemoteDataLog() && GetDBQueuer().IsDatabaseReady() && GetFyrna().Registered);
}

void TFyrnaLogForm::UpdateManualEventSheet()
{
    UpdateManualSheet(FEventSheet, EventLog(), GetDBQueuer().IsDatabaseReady() && GetFyrna().Registered);
}

void TFyrnaLogForm::showEvent(QShowEvent* e)
{
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored, and leaves the boxes alone. Otherwise the boxes are set before the base refreshes
    // the page, because that refresh derives the counts' state from them.
    if (!e->spontaneous())
        ShowSwitches();
    // The page base's show updates the display.
    TFyrnaForm::showEvent(e);
}

void TFyrnaLogForm::ShowSwitches()
{
    // Keeps the toggled handlers quiet while the boxes are set, so that showing the settings
    // neither changes a log nor saves the list.
    ++FUpdating;
    const TFyrnaLogElement* data = DataLog();
    const TFyrnaLogElement* events = EventLog();
    LocalDataLogCb->setChecked(data && data->LocalLogging);
    // An automatic data log is still shown unticked when the device's version does not offer it,
    // which agrees with UpdateAutomaticSheet.
    RemoteDataLogCb->setChecked(data && data->IsAutomatic() && HasRemoteDataLog());
    RemoteEventLogCb->setChecked(events && events->IsAutomatic());
    --FUpdating;
}

void TFyrnaLogForm::RpsMessage(TMessage& message)
{
    // The two log messages are used up here. Everything else, the device's replacement included,
    // must reach the base class.
    switch (message.Msg) {
    case WM_FYRNA_LOG_UPLOAD_STATE_CHANGED:
        UpdateDisplay();
        return;
    // Progress moves only the bar concerned and does not refresh the page. Another kind, or a log
    // that does not exist, is ignored.
    case WM_FYRNA_LOG_UPLOAD_KIND:
        // The manual uploads' progress: 0 the event log's, 1 the data log's.
        if (message.LParam_ == 0 && EventLog())
            ManualEventProgressBar->setValue(EventLog()->GetManualProgress());
        else if (message.LParam_ == 1 && DataLog())
            ManualDataProgressBar->setValue(DataLog()->GetManualProgress());
        return;
    default:
        TFyrnaForm::RpsMessage(message);
    }
}

// Actions ---------------------------------------------------------------------------------------

void TFyrnaLogForm::SaveRpsListIfIdle()
{
    // Saves only for a change made by the user in normal running: not while the code sets
    // controls, and not while the application starts or closes.
    if (FUpdating > 0 || IsStartingUp() || IsApplicationClosing())
        return;
    GetRpsList().SaveToFile();
}

void TFyrnaLogForm::RemoteLogCbClick(QCheckBox* box, TFyrnaLogElement* log)
{
    // The right is checked again at the click, after the box has already changed; when it is
    // missing, HoldsLogManagementRightNow puts the box back.
    if (!log || !HoldsLogManagementRightNow())
        return;
    // The handler runs after the toggle, so the box already holds the state the user wants.
    if (box->isChecked())
        log->EnableAutomatic();
    else
        log->DisableAutomatic();
    SaveRpsListIfIdle();
    // Switching automatic upload changes the skip button and the outstanding count, so the page is
    // refreshed.
    UpdateDisplay();
}

void TFyrnaLogForm::LocalDataLogCbClick()
{
    TFyrnaLogElement* data = DataLog();
    if (!data || !HoldsLogManagementRightNow())
        return;
    if (LocalDataLogCb->isChecked())
        data->SetLocalLogging();
    else
        data->ClearLocalLogging();
    // No refresh follows, since no other control on the page depends on local logging.
    SaveRpsListIfIdle();
}

bool TFyrnaLogForm::HoldsLogManagementRightNow()
{
    if (HasLogManagementRight())
        return true;
    // The box was enabled for the user logged on when the page was last shown: the boxes show the
    // logs' settings again, disabled for him.
    ShowSwitches();
    // ShowSwitches restores the ticks and this call then disables the boxes. Both are needed, as
    // UpdateDisplay alone cannot tick a box again.
    UpdateDisplay();
    return false;
}

void TFyrnaLogForm::SkipClick(TFyrnaLogElement* log, const char* action)
{
    // The right is checked before the log, with the translated action as its text, so the check is
    // made even when the device has no such log.
    if (!CheckLogManagementRight(TranslateText(QString::fromLatin1(action))) || !log)
        return;
    log->RestartAutomatic();
    UpdateDisplay();
}

void TFyrnaLogForm::ManualStartClick(const TManualSheet& sheet, TFyrnaLogElement* log, const char* action)
{
    if (!CheckLogManagementRight(TranslateText(QString::fromLatin1(action))) || !log)
        return;
    // A range given the wrong way round is uploaded the right way round.
    const int from = std::min(sheet.From->value(), sheet.To->value());
    // From 500 to 200 becomes 200 to 500, and two equal numbers ask for that one index. The fields
    // themselves keep what was typed.
    const int to = std::max(sheet.From->value(), sheet.To->value());
    log->RequestUpload(from, to);
    ++FUpdating;
    // Only the tab of the log concerned is refreshed, so that Start and Cancel follow the log's
    // new state. The log pointer tells which tab that is.
    log == DataLog() ? UpdateManualDataSheet() : UpdateManualEventSheet();
    --FUpdating;
}

void TFyrnaLogForm::ManualCancelClick(TFyrnaLogElement* log, const char* action)
{
    if (!CheckLogManagementRight(TranslateText(QString::fromLatin1(action))) || !log)
        return;
    // Stops the manual upload only; the automatic switches are not touched.
    log->StopManual();
    ++FUpdating;
    log == DataLog() ? UpdateManualDataSheet() : UpdateManualEventSheet();
    --FUpdating;
}

// View state ------------------------------------------------------------------------------------

std::unique_ptr<TRpsFormState> TFyrnaLogForm::CreateFormState() const
{
    auto state = std::make_unique<TFyrnaLogFormState>();
    QWidget* sheet = PageControl->currentWidget();
    // Any tab other than the two manual ones, or no tab at all, is stored as the automatic sheet.
    state->ActiveSheet = sheet == ManualDataLogSheet    ? kManualDataSheet
                         : sheet == ManualEventLogSheet ? kManualEventSheet
                                                        : kAutomaticSheet;
    state->DataFrom = DataFromIndexEdit->value();
    state->DataTo = DataToIndexEdit->value();
    state->EventFrom = MEFromIndexEdit->value();
    state->EventTo = METoIndexEdit->value();
    return state;
}

void TFyrnaLogForm::ApplyFormState(const TRpsFormState& state)
{
    // A state made by another kind of page fails the cast and leaves this page as it is.
    const auto* log = dynamic_cast<const TFyrnaLogFormState*>(&state);
    if (!log)
        return;
    // An unknown sheet number, which a stored state can hold, keeps the current tab; the ranges
    // below are still applied.
    switch (log->ActiveSheet) {
    case kAutomaticSheet:
        PageControl->setCurrentWidget(AutomaticLogSheet);
        break;
    case kManualDataSheet:
        PageControl->setCurrentWidget(ManualDataLogSheet);
        break;
    case kManualEventSheet:
        PageControl->setCurrentWidget(ManualEventLogSheet);
        break;
    default:
        break;
    }
    // Restoring the ranges only fills the fields. An upload starts from ManualStartClick, which
    // puts the two numbers in order.
    DataFromIndexEdit->setValue(log->DataFrom);
    DataToIndexEdit->setValue(log->DataTo);
    MEFromIndexEdit->setValue(log->EventFrom);
    METoIndexEdit->setValue(log->EventTo);
}

}  // namespace ovd
