/*
 * Runs the "Data Logging" dialog: database statistics, the last purges, the writer queue, and the
 * manual and automatic purge conditions with their schedule. Edits come in through Changed(),
 * which enables Apply; Apply() checks the fields, fills the two conditions, saves them together
 * and reschedules the automatic purger. Statistics are read asynchronously, with outstanding
 * handles kept in FReads, and the refresh buttons stay disabled until that map is empty. The
 * dialog registers itself with the purge manager on construction and must leave it through
 * Unregister(), which closing and destruction both call.
 */
#include "db/forms/DataPurgeFrm.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/VexUtils.h"
#include "db/DBQueueItem.h"
#include "db/forms/DataPurgeConditionsFrm.h"
#include "db/forms/IntegerEdits.h"
#include "db/forms/NamedControls.h"
#include "db/purge/AutoPurger.h"
#include "db/purge/PurgeConditions.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageDlg.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {

namespace {

// Every figure is shown with a blank before and after it.
QString Spaced(const QString& value)
{
    return QLatin1Char(' ') + value + QLatin1Char(' ');
}

QString NotAvailable()
{
    return Spaced(TranslateText(QStringLiteral("Not available")));
}

// Whole days between two date-times, by their day numbers.
int DaysBetween(TDateTime earlier, TDateTime later)
{
    // Counts midnights, not spans of 24 hours: from 100.9 to 101.1 is 1 day, although less than
    // five hours lie between.
    return int(std::floor(later) - std::floor(earlier));
}

// The duration as "HH:nn:ss".
QString DurationText(TDateTime duration)
{
    // Durations are fractions of a day, so 0.25 gives "06:00:00". Rounding to whole milliseconds
    // first keeps floating-point error from dropping a second.
    const qint64 ms = std::llround(duration * kMsecsPerDay);
    return QTime(0, 0).addMSecs(int(ms % qint64(kMsecsPerDay))).toString(QStringLiteral("HH:mm:ss"));
}

// The mebibytes as "#########.#": no leading zero, one decimal only when it is not 0.
QString MebibyteText(double mebibytes)
{
    // Rounds once, to tenths, and splits that integer, so both parts agree: 12.34 becomes 123 and
    // reads "12.3", 11.96 becomes 120 and reads "12", and 0.5 becomes 5 and reads ".5", with the
    // point being the configured separator.
    const qint64 tenths = std::llround(mebibytes * 10);
    QString text = tenths >= 10 ? QString::number(tenths / 10) : QString();
    if (tenths % 10 != 0)
        text += GetFormatSettings().DecimalSeparator + QString::number(tenths % 10);
    return text;
}

constexpr int kDialogHelpContext = 9914;
constexpr int kManualDataLogHelp = 1742;
constexpr int kManualEventLogHelp = 1744;
constexpr int kAutoDataLogHelp = 1752;
constexpr int kAutoEventLogHelp = 1754;

}  // namespace

// The manager and the purger are held by reference and must outlive the dialog, whose destructor
// still calls the manager. The conditions are loaded before the pages are built, because the page
// builders hand them to the embedded forms.
TDataPurgeForm::TDataPurgeForm(TPurgeManager& manager, TAutoPurger& purger, QWidget* parent)
    : TMultilingualForm(parent), FManager(manager), FPurger(purger), FWatcher(new TIntegerEditWatcher(this))
{
    setObjectName(QStringLiteral("DataPurgeForm"));
    setWindowTitle(QStringLiteral("Data Logging"));
    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    PurgePC = new QTabWidget(this);
    PurgePC->setObjectName(QStringLiteral("PurgePC"));
    // All four tabs in sight: the dialog is as wide as they need.
    PurgePC->setUsesScrollButtons(false);
    PurgePC->setElideMode(Qt::ElideNone);
    outer->addWidget(PurgePC);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = NewButton(this, QStringLiteral("OKBtn"), QStringLiteral("OK"));
    OKBtn->setDefault(true);
    CancelBtn = NewButton(this, QStringLiteral("CancelBtn"), QStringLiteral("Cancel"));
    ApplyBtn = NewButton(this, QStringLiteral("ApplyBtn"), QStringLiteral("&Apply"));
    ApplyBtn->setEnabled(false);
    for (QPushButton* button : {OKBtn, CancelBtn, ApplyBtn})
        buttons->addWidget(button);
    outer->addLayout(buttons);
    FWatcher->CancelButton = CancelBtn;

    // Registered first, so that every change of the manager's state reaches the dialog.
    FManager.SetPurgeForm(this);
    FManualCondition = std::make_unique<TManualPurgeCondition>();
    FManualCondition->Load();
    FAutoCondition = std::make_unique<TAutoPurgeCondition>();
    FAutoCondition->Load();

    // The tabs must be added in the order of the TPage values, since those values serve directly
    // as tab indexes here and in Apply().
    PurgePC->addTab(BuildStatisticsPage(), QStringLiteral("Statistics"));
    PurgePC->addTab(BuildDischargePage(), QStringLiteral("Discharge log Statistics"));
    PurgePC->addTab(BuildManualPage(), QStringLiteral("Manual Purge"));
    PurgePC->addTab(BuildAutomaticPage(), QStringLiteral("Automatic Purge"));
    PurgePC->setCurrentIndex(pgStatistics);

    // Created here but started in showEvent, so a dialog that is never shown does not poll the
    // queue.
    ChkQTimer = new QTimer(this);
    ChkQTimer->setInterval(1000);
    connect(ChkQTimer, &QTimer::timeout, this, [this] { CheckQueue(); });

    // OK closes the dialog only if everything was applied; after a failure it stays open on the
    // page concerned.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { Apply(); });
    for (QPushButton* refresh : {RefreshBTN, DischargeRefreshBTN})
        connect(refresh, &QPushButton::clicked, this, [this] { RefreshStatistics(); });
    // Both purge buttons settle unapplied changes first. The purge starts only when ReadyToPurge()
    // agrees.
    connect(PurgeNowBTN, &QPushButton::clicked, this, [this] {
        if (ReadyToPurge())
            FManager.StartManualPurge();
    });
    connect(RunNowBTN, &QPushButton::clicked, this, [this] {
        if (ReadyToPurge())
            FManager.StartAutomaticPurge();
    });
}

TDataPurgeForm::~TDataPurgeForm()
{
    Unregister();
}

// The figures start as placeholders, because building the page reads nothing from the database.
QWidget* TDataPurgeForm::BuildStatisticsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("StatisticsTS"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    const auto add = [&](const QString& caption, const QString& name, const QString& initial = QStringLiteral("?")) {
        grid->addWidget(NewLabel(page, name + QStringLiteral("Label"), caption), row, 0);
        QLabel* field = NewLabel(page, name, initial);
        // Reserves room for a long age text, so the column does not grow when a short placeholder
        // gives way to a figure.
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral(" 9999999 days old ")));
        grid->addWidget(field, row++, 1);
        return field;
    };
    EventlogCountST = add(QStringLiteral("Event log entries"), QStringLiteral("EventlogCountST"));
    EventlogEarliestST = add(QStringLiteral("Oldest entry"), QStringLiteral("EventlogEarliestST"));
    DatalogCountST = add(QStringLiteral("Data log entries"), QStringLiteral("DatalogCountST"));
    DatalogEarliestST = add(QStringLiteral("Oldest entry"), QStringLiteral("DatalogEarliestST"));
    FileSizeST = add(QStringLiteral("Disk space reserved"), QStringLiteral("FileSizeST"), QStringLiteral("Not available"));
    LastManPurgeST = add(QStringLiteral("Last manual purge"), QStringLiteral("LastManPurgeST"));
    LastManPDurationST = add(QStringLiteral("Duration"), QStringLiteral("LastManPDurationST"));
    LastManPInitiatorST = add(QStringLiteral("Initiated by"), QStringLiteral("LastManPInitiatorST"));
    LastAutoPurgeST = add(QStringLiteral("Last automatic purge"), QStringLiteral("LastAutoPurgeST"));
    LastAutoPDurationST = add(QStringLiteral("Duration"), QStringLiteral("LastAutoPDurationST"));
    BackgroundQSizeST = add(QStringLiteral("Background queue size"), QStringLiteral("BackgroundQSizeST"));
    LastQEntryST = add(QStringLiteral("Last processed entry"), QStringLiteral("LastQEntryST"));
    RefreshBTN = NewButton(page, QStringLiteral("RefreshBTN"), QStringLiteral("Refresh"));
    grid->addWidget(RefreshBTN, row, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row + 1, 1);
    return page;
}

// Laid out like the first statistics page. Its Refresh button triggers the same read of both
// pages, so the two buttons are enabled and disabled together.
QWidget* TDataPurgeForm::BuildDischargePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("DischargeStatisticsTS"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    const auto add = [&](const QString& caption, const QString& name) {
        grid->addWidget(NewLabel(page, name + QStringLiteral("Label"), caption), row, 0);
        QLabel* field = NewLabel(page, name, QStringLiteral("?"));
        grid->addWidget(field, row++, 1);
        return field;
    };
    FullDischargeLogsST = add(QStringLiteral("Full Discharge Logs"), QStringLiteral("FullDischargeLogsST"));
    FullDischargeEntriesST = add(QStringLiteral("Full Discharge Entries"), QStringLiteral("FullDischargeEntriesST"));
    OldestFullDischargeST = add(QStringLiteral("Oldest Discharge Log"), QStringLiteral("OldestFullDischargeST"));
    PartialDischargeLogsST = add(QStringLiteral("Partial Discharge Logs"), QStringLiteral("PartialDischargeLogsST"));
    PartialDischargeEntriesST =
        add(QStringLiteral("Partial Discharge Entries"), QStringLiteral("PartialDischargeEntriesST"));
    OldestPartialDischargeST = add(QStringLiteral("Oldest Discharge Log"), QStringLiteral("OldestPartialDischargeST"));
    DischargeRefreshBTN = NewButton(page, QStringLiteral("DischargeRefreshBTN"), QStringLiteral("Refresh"));
    grid->addWidget(DischargeRefreshBTN, row, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row + 1, 1);
    return page;
}

QWidget* TDataPurgeForm::BuildManualPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ManualPurgeTS"));
    auto* layout = new QVBoxLayout(page);
    // The page owns the form as a child widget, hence the release from the smart pointer.
    ManualForm = CreateForm<TDataPurgeConditionsForm>(page).release();
    ManualForm->KindCaption = QStringLiteral("Manual");
    ManualForm->SetCancelButton(CancelBtn);
    // The form keeps this pointer without owning it; FManualCondition stays the owner.
    ManualForm->SetCondition(FManualCondition.get());
    // Set after the condition is loaded. A change reported now would reach SetPurgeButtons(),
    // which needs both embedded forms and both purge buttons, and these do not exist yet.
    ManualForm->OnChange = [this] { Changed(); };
    layout->addWidget(ManualForm, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addStretch(1);
    PurgeNowBTN = NewButton(page, QStringLiteral("PurgeNowBTN"), QStringLiteral("Purge now"));
    layout->addWidget(PurgeNowBTN, 0, Qt::AlignRight);
    return page;
}

// Holds the same condition form as the manual page, with the schedule below it. The schedule edits
// belong to this dialog, so Apply() checks and stores them itself.
QWidget* TDataPurgeForm::BuildAutomaticPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("AutomaticPurgeTS"));
    auto* layout = new QVBoxLayout(page);
    AutoForm = CreateForm<TDataPurgeConditionsForm>(page).release();
    AutoForm->KindCaption = QStringLiteral("Automatic");
    AutoForm->SetCancelButton(CancelBtn);
    AutoForm->SetCondition(FAutoCondition.get());
    AutoForm->OnChange = [this] { Changed(); };
    layout->addWidget(AutoForm, 0, Qt::AlignTop | Qt::AlignLeft);

    QLabel* heading = NewLabel(page, QStringLiteral("ScheduleLabel"), QStringLiteral("Schedule"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* grid = new QGridLayout;
    const auto edit = [&](const QString& name) {
        // The "1" is a placeholder that FillSchedule() replaces on first showing. It is set before
        // the signal is connected and so does not count as a change.
        auto* e = new QLineEdit(QStringLiteral("1"), page);
        e->setObjectName(name);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
        FWatcher->Watch(e);
        connect(e, &QLineEdit::textChanged, this, [this] { Changed(); });
        return e;
    };
    grid->addWidget(NewLabel(page, QStringLiteral("FrequencyLabel"), QStringLiteral("Frequency")), 0, 0);
    FrequencyE = edit(QStringLiteral("FrequencyE"));
    grid->addWidget(FrequencyE, 0, 1);
    grid->addWidget(NewLabel(page, QStringLiteral("DaysLabel"), QStringLiteral("days")), 0, 2);
    grid->addWidget(NewLabel(page, QStringLiteral("TimeLabel"), QStringLiteral("Time")), 1, 0);
    TimeDTP = new QTimeEdit(page);
    TimeDTP->setObjectName(QStringLiteral("TimeDTP"));
    TimeDTP->setDisplayFormat(GetFormatSettings().LongTimeFormat);
    connect(TimeDTP, &QTimeEdit::timeChanged, this, [this] { Changed(); });
    grid->addWidget(TimeDTP, 1, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(page, QStringLiteral("SEDLabel"), QStringLiteral("Simultaneous Execution Delay")), 2, 0);
    SEDE = edit(QStringLiteral("SEDE"));
    grid->addWidget(SEDE, 2, 1);
    grid->addWidget(NewLabel(page, QStringLiteral("MinutesLabel"), QStringLiteral("minutes")), 2, 2);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    RunNowBTN = NewButton(page, QStringLiteral("RunNowBTN"), QStringLiteral("Run now"));
    layout->addWidget(RunNowBTN, 0, Qt::AlignRight);
    return page;
}

// Uses panels of both embedded forms, so it may run only after the constructor has built them. The
// discharge log panels get no number of their own here.
void TDataPurgeForm::SetHelpContexts()
{
    SetHelpContext(this, kDialogHelpContext);
    SetHelpContext(ManualForm->DatalogPurgePanel.Panel, kManualDataLogHelp);
    SetHelpContext(ManualForm->EventlogPurgePanel.Panel, kManualEventLogHelp);
    SetHelpContext(AutoForm->DatalogPurgePanel.Panel, kAutoDataLogHelp);
    SetHelpContext(AutoForm->EventlogPurgePanel.Panel, kAutoEventLogHelp);
}

// Fills the dialog on its first showing only. Qt sends further show events, for example after a
// restore from minimized, and without FShown these would overwrite the user's unsaved schedule.
void TDataPurgeForm::showEvent(QShowEvent* event)
{
    TMultilingualForm::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    // The figures are read only on "Refresh" or when a purge ends.
    for (QLabel* field : {EventlogCountST, EventlogEarliestST, DatalogCountST, DatalogEarliestST, FullDischargeLogsST,
                          FullDischargeEntriesST, OldestFullDischargeST, PartialDischargeLogsST,
                          PartialDischargeEntriesST, OldestPartialDischargeST})
        field->setText(QStringLiteral(" ? "));
    FillLastPurges();
    FillSchedule();
    CheckQueue();
    ChkQTimer->start();
    // Gives UpdatePurgeState() its starting point, so that a purge already running when the dialog
    // opens is noticed when it ends.
    FLastIdle = FManager.State() == pmsIdle;
    SetPurgeButtons();
}

// A stored date of 0 means that no such purge is recorded, and its related fields then read "Not
// available" too.
void TDataPurgeForm::FillLastPurges()
{
    const TAppConfig& config = GetAppConfig();
    const TDateTime today = FManager.Now();
    // Works on day numbers: a purge earlier today reads " 0 days ago ", one from late yesterday "
    // 1 days ago ".
    const auto daysAgo = [&](TDateTime when) {
        return Spaced(QString::number(DaysBetween(when, today)) + QLatin1Char(' ')
                      + TranslateText(QStringLiteral("days ago")));
    };
    const TDateTime lastAuto = config.GetLastAutomaticPurge();
    LastAutoPurgeST->setText(lastAuto > 0 ? daysAgo(lastAuto) : NotAvailable());
    LastAutoPDurationST->setText(lastAuto > 0 ? Spaced(DurationText(config.GetLastAutomaticPurgeDuration()))
                                              : NotAvailable());
    const TDateTime lastManual = config.GetLastManualPurge();
    LastManPurgeST->setText(lastManual > 0 ? daysAgo(lastManual) : NotAvailable());
    LastManPDurationST->setText(lastManual > 0 ? Spaced(DurationText(config.GetLastManualPurgeDuration()))
                                               : NotAvailable());
    LastManPInitiatorST->setText(lastManual > 0 ? Spaced(config.GetLastManualPurgeInitiator()) : NotAvailable());
    const std::int64_t size = GetFileSizeByName(config.GetDataLogFile());
    // A negative size means that the file could not be measured. Otherwise bytes become mebibytes:
    // 1572864 / 1048576 is 1.5, shown as " 1.5MB " where the separator is a point.
    FileSizeST->setText(size < 0 ? NotAvailable()
                                 : Spaced(Format(QStringLiteral("%sMB"), {MebibyteText(double(size) / 1048576.0)})));
}

// FLoading keeps the setters from enabling Apply through Changed().
void TDataPurgeForm::FillSchedule()
{
    FLoading = true;
    FrequencyE->setText(QString::number(FAutoCondition->ScheduleFrequency));
    // Takes just the time of day; the date part of the converted value is dropped.
    TimeDTP->setTime(DateTimeToQDateTime(FAutoCondition->ScheduledTime).time());
    SEDE->setText(QString::number(FAutoCondition->SimultaneousExecutionDelay));
    for (QLineEdit* edit : {FrequencyE, SEDE})
        SaveEditValueToTag(edit);
    FLoading = false;
}

// Runs once on showing and then every second, so the delta tells how far the queue moved since the
// previous tick.
void TDataPurgeForm::CheckQueue()
{
    const IPurgeDatabase& database = FManager.Database();
    const int count = database.WriterQueueCount();
    const std::uint32_t active = database.WriterActiveHandle();
    // After 10, a value of 13 reads "13  (delta: 3)", and another 13 reads "13 ". The signed
    // 64-bit parameters let the unsigned handle give a negative delta when it falls.
    const auto text = [](qint64 value, qint64 previous) {
        return value == previous ? Format(QStringLiteral("%d "), {value})
                                 : Format(QStringLiteral("%d  (delta: %d)"), {value, value - previous});
    };
    BackgroundQSizeST->setText(text(count, FLastQueueCount));
    LastQEntryST->setText(text(active, FLastActiveHandle));
    FLastQueueCount = count;
    FLastActiveHandle = active;
}

// Reached from both condition forms and from the schedule controls. The tick boxes also decide
// which purges may start, hence the second call.
void TDataPurgeForm::Changed()
{
    if (FLoading)
        return;
    ApplyBtn->setEnabled(true);
    SetPurgeButtons();
}

void TDataPurgeForm::SetPurgeButtons()
{
    // A purge starts from here only while the manager is idle and its form has a kind ticked.
    const bool idle = FManager.State() == pmsIdle;
    PurgeNowBTN->setEnabled(idle && !ManualForm->NoConditionSelected());
    RunNowBTN->setEnabled(idle && !AutoForm->NoConditionSelected());
}

// Compares the manager's state with the one seen last, so the refresh happens on the step from
// busy to idle and not on every call.
void TDataPurgeForm::UpdatePurgeState()
{
    const bool wasIdle = FLastIdle;
    // Recorded before RefreshStatistics() can call back into this method, which then finds no
    // change of state.
    FLastIdle = FManager.State() == pmsIdle;
    SetPurgeButtons();
    // The end of a purge refreshes the figures.
    if (!wasIdle && FLastIdle && RefreshBTN->isEnabled())
        RefreshStatistics();
}

void TDataPurgeForm::SetRefreshEnabled(bool enabled)
{
    RefreshBTN->setEnabled(enabled);
    DischargeRefreshBTN->setEnabled(enabled);
}

// Starts the ten reads and returns at once; the answers arrive later through ReadAnswered(). While
// earlier reads are outstanding the call does nothing, so no field waits for two answers.
void TDataPurgeForm::RefreshStatistics()
{
    if (!FReads.empty())
        return;
    // Must precede UpdatePurgeState(), which starts a refresh only while the button is enabled. In
    // the other order, a purge that had just ended would make the two methods call each other.
    SetRefreshEnabled(false);
    UpdatePurgeState();
    const QString working = QLatin1Char(' ') + TranslateText(QStringLiteral("Working..."));
    const std::pair<TPurgeStatistic, QLabel*> main[] = {
        {TPurgeStatistic::EventLogCount, EventlogCountST},
        {TPurgeStatistic::EarliestEventLog, EventlogEarliestST},
        {TPurgeStatistic::EarliestDataLog, DatalogEarliestST},
        {TPurgeStatistic::DataLogCount, DatalogCountST},
    };
    const std::pair<TPurgeStatistic, QLabel*> discharge[] = {
        {TPurgeStatistic::FullDischargeLogs, FullDischargeLogsST},
        {TPurgeStatistic::FullDischargeLogEntries, FullDischargeEntriesST},
        {TPurgeStatistic::OldestFullDischargeLog, OldestFullDischargeST},
        {TPurgeStatistic::PartialDischargeLogs, PartialDischargeLogsST},
        {TPurgeStatistic::PartialDischargeLogEntries, PartialDischargeEntriesST},
        {TPurgeStatistic::OldestPartialDischargeLog, OldestPartialDischargeST},
    };
    // The whole group is marked before its first read starts, because StartRead() may replace the
    // text at once with a refusal, which must not be overwritten.
    for (const auto& [which, field] : main)
        field->setText(working);
    for (const auto& [which, field] : main)
        StartRead(which, field);
    for (const auto& [which, field] : discharge)
        field->setText(working);
    for (const auto& [which, field] : discharge)
        StartRead(which, field);
    // Every read may have been refused at once.
    if (FReads.empty())
        SetRefreshEnabled(true);
}

// Queues one read and notes its handle, or shows the reason at once when the read is refused. A
// refused read gets no entry in FReads, so it cannot hold up the refresh buttons.
void TDataPurgeForm::StartRead(TPurgeStatistic which, QLabel* field)
{
    IPurgeDatabase& database = FManager.Database();
    // The callbacks come later, on the main thread; a closed dialog is gone by then.
    QPointer<TDataPurgeForm> self(this);
    // The callbacks are built before ReadStatistic() returns the handle, so they share this cell,
    // which is filled in afterwards. Capturing a plain int would freeze it at -1.
    auto handle = std::make_shared<int>(-1);
    const int h = database.ReadStatistic(
        which,
        [self, handle, which, field](double value) {
            if (self)
                self->ReadAnswered(*handle, field, self->StatisticText(which, value));
        },
        [self, handle, field](const QString& errorText) {
            if (self)
                self->ReadAnswered(*handle, field, errorText);
        });
    if (h == -1) {
        // Refused while the database is not ready: answered at once with the reason.
        field->setText(database.UnavailableReason());
        return;
    }
    *handle = h;
    // Entered before control returns to the event loop, so the entry is there when the answer
    // comes.
    FReads[h] = field;
}

// Takes results and error texts alike: a failed read is finished too and must leave FReads, or the
// refresh buttons would stay disabled.
void TDataPurgeForm::ReadAnswered(int handle, QLabel* field, const QString& text)
{
    field->setText(text);
    // The last answer enables the buttons again. An answer whose handle was already cleared by
    // CancelOutstandingReads() erases nothing and leaves them as they are.
    if (FReads.erase(handle) > 0 && FReads.empty())
        SetRefreshEnabled(true);
}

// The database hands over each figure as a double: a count is rounded to an integer, while an
// earliest entry is a date-time turned into an age in days.
QString TDataPurgeForm::StatisticText(TPurgeStatistic which, double value) const
{
    if (!IsEarliestStatistic(which))
        return Format(QStringLiteral(" %d "), {qint64(std::llround(value))});
    // An empty log has no earliest entry, which arrives as 0 or less and must not be counted as an
    // age.
    if (value <= 0)
        return Spaced(TranslateText(QStringLiteral("No entries")));
    const int days = DaysBetween(value, FManager.Now());
    // An age of 1 gives " 1 day old ", while 0 and 5 take the plural.
    return Format(QStringLiteral(" %d "), {days})
           + TranslateText(days == 1 ? QStringLiteral("day old") : QStringLiteral("days old")) + QLatin1Char(' ');
}

// Works in stages: integer checks on all edits, then range checks that fill the conditions, then
// one save, then the new schedule. A failure at any stage returns false, leaves the Apply button
// as it was and skips the stages after it.
bool TDataPurgeForm::Apply()
{
    // Brings up the page with the rejected field, which may be on a tab the user is not looking
    // at.
    const auto fail = [this](TPage page) {
        PurgePC->setCurrentIndex(page);
        return false;
    };
    if (!ValidateIntegerEdits({FrequencyE, SEDE}, CancelBtn))
        return fail(pgAutomaticPurge);
    if (!ManualForm->ValidateEdits())
        return fail(pgManualPurge);
    if (!AutoForm->ValidateEdits())
        return fail(pgAutomaticPurge);
    if (!ManualForm->SaveToCondition())
        return fail(pgManualPurge);
    if (!AutoForm->SaveToCondition())
        return fail(pgAutomaticPurge);
    try {
        int frequency = 0;
        if (!IsIntegerText(FrequencyE->text(), &frequency) || frequency < kMinPurgeFrequency
            || frequency > kMaxPurgeFrequency)
            throw EDataPurgeValidationFailure(
                TranslateFormat(QStringLiteral("The automatic purge frequency must be between %d and %d."),
                                {kMinPurgeFrequency, kMaxPurgeFrequency}));
        int delay = 0;
        if (!IsIntegerText(SEDE->text(), &delay) || delay < kMinPurgeDelay || delay > kMaxPurgeDelay)
            throw EDataPurgeValidationFailure(TranslateFormat(
                QStringLiteral("The automatic purge simultaneous execution delay must be between %d and %d."),
                {kMinPurgeDelay, kMaxPurgeDelay}));
        const QTime time = TimeDTP->time();
        // Assigned after both numbers have passed, so a bad delay does not leave a new frequency
        // behind in the condition.
        FAutoCondition->ScheduleFrequency = frequency;
        FAutoCondition->ScheduledTime = EncodeTime(time.hour(), time.minute(), time.second());
        FAutoCondition->SimultaneousExecutionDelay = delay;
    } catch (const EDataPurgeValidationFailure& e) {
        ShowWarningBox(e.Text());
        return fail(pgAutomaticPurge);
    }
    // Both conditions are written inside a single SaveSettings() call, whose result covers the two
    // together.
    const bool saved = GetAppConfig().SaveSettings([this] {
        FManualCondition->Save();
        FAutoCondition->Save();
    });
    if (!saved)
        return false;
    // Only after a successful save, so the purger is not rescheduled for settings that were not
    // stored.
    FPurger.Schedule();
    ApplyBtn->setEnabled(false);
    return true;
}

// The enabled Apply button doubles as the mark for unapplied changes. Answering Yes lets the purge
// go on only if Apply() succeeds.
bool TDataPurgeForm::ReadyToPurge()
{
    if (!ApplyBtn->isEnabled())
        return true;
    const int answer = IvTranslatedMessageDlg(
        QStringLiteral("Changes have been made, would you like to apply those changes before proceeding?"), QString(),
        TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0);
    if (answer == mrYes)
        return Apply();
    // No goes ahead and leaves the edits unapplied in the dialog. Closing the question any other
    // way calls the purge off.
    return answer == mrNo;
}

// Withdraws the reads still queued, since nobody will look at their figures once the dialog
// closes.
void TDataPurgeForm::CancelOutstandingReads()
{
    IPurgeDatabase& database = FManager.Database();
    for (const auto& [handle, field] : FReads) {
        // The try sits inside the loop, so one read that can no longer be found does not keep the
        // others from being cancelled.
        try {
            database.CancelRead(std::uint32_t(handle));
        } catch (const EDBQINotFound&) {
            // Already run: its answer is on its way and finds the dialog gone.
        }
    }
    FReads.clear();
}

// May run twice, from done() and again from the destructor: by then the timer is stopped, the map
// is empty and the manager no longer names this dialog.
void TDataPurgeForm::Unregister()
{
    if (ChkQTimer)
        ChkQTimer->stop();
    CancelOutstandingReads();
    // Clears the registration only if it is still this dialog's, so that a newer dialog keeps its
    // own.
    if (FManager.PurgeForm() == this)
        FManager.SetPurgeForm(nullptr);
}

// Accept, reject and the window's close button all end here. An instance serves a single showing:
// the timer and registration dropped here are not set up again by a later showEvent().
void TDataPurgeForm::done(int result)
{
    Unregister();
    TMultilingualForm::done(result);
}

}  // namespace ovd
