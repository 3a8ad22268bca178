/*
 * Provides the countdown warning before an automatic backup and the dialog that reports the latest
 * backup and edits the schedule. The settings live in the application config: the first show loads
 * them into the controls, and Apply checks them, saves them and has the backup manager work out
 * its next run. While the dialog is open the manager's OnChange hook refreshes the displayed
 * state; the hook points at the form, so it is cleared when the form closes or is destroyed. A
 * separate registration gives the backup code a hook that shows the warning and returns its
 * result.
 */
#include "db/forms/DataBackupFrm.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/VexUtils.h"
#include "db/DBBackup.h"
#include "db/forms/NamedControls.h"
#include "devices/framework/ValidationError.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {

namespace {

QString NotAvailable()
{
    return TranslateText(QStringLiteral("Not available"));
}

// Callers pass the sentence untranslated: it and the condition in brackets are looked up
// separately and joined on two lines.
QString LocalOnlyHint(const QString& first)
{
    return TranslateText(first) + QLatin1Char('\n')
           + TranslateText(QStringLiteral(
               "(If the setting 'Datalog Server' is empty or set to Localhost or 127.0.0.1.)"));
}

// The time, then the date in the long date format.
QString TimeAndLongDate(TDateTime value)
{
    // The time follows the application's format settings, the date Qt's default locale.
    const QDateTime when = DateTimeToQDateTime(value);
    return when.time().toString(GetFormatSettings().LongTimeFormat) + QLatin1Char(' ')
           + QLocale().toString(when.date(), QLocale::LongFormat);
}

QSize ScreenSize()
{
    // Without a screen the size is empty; loading and saving the window placement both pass on
    // whatever this returns.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

// The placement is saved and loaded under this one name; if the two differed, the saved position
// would not be found again.
const QString kPlacementName = QStringLiteral("DBBackupForm");

}  // namespace

// The warning ----------------------------------------------------------------------------------

TBackupWarningForm::TBackupWarningForm(QWidget* parent)
    : TCountdownWarningForm({.Now = kBackupWarningBackupNow,
                             .Delay = kBackupWarningDelay,
                             .Cancel = kBackupWarningCancel,
                             .Close = kBackupWarningDelay},
                            parent)
{
    // Closing this warning or pressing Escape gives the delay code, not the cancel code as in the
    // purge warning.
    setObjectName(QStringLiteral("BackupWarningForm"));
    setWindowTitle(QStringLiteral("OVD2 Automatic Backup"));
    Label1->setText(QStringLiteral("An automatic backup will start in"));
    BackupNowBtn = NowBtn;
    BackupNowBtn->setObjectName(QStringLiteral("BackupNowBtn"));
    BackupNowBtn->setText(QStringLiteral("&Backup now"));
    DelayBtn->setObjectName(QStringLiteral("DelayBtn"));
    DelayBtn->setText(QStringLiteral("&Delay by 30 minutes"));
    // Comes last because the sizes are measured from the captions set above.
    Arrange();
}

// The dialog -----------------------------------------------------------------------------------

TDataBackupForm::TDataBackupForm(TDBBackupManager& manager, QWidget* parent)
    : TMultilingualForm(parent), FManager(manager)
{
    // Only the controls, their connections and the window placement are set up here; the schedule
    // and the backup details are filled in at the first show.
    setObjectName(QStringLiteral("DataBackupForm"));
    setWindowTitle(QStringLiteral("Database Backup"));
    setMinimumSize(400, 500);
    setSizeGripEnabled(true);
    auto* outer = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(PageControl, 1);

    auto* latest = new QWidget;
    latest->setObjectName(QStringLiteral("LatestBackupTab"));
    auto* latestLayout = new QVBoxLayout(latest);
    auto* grid = new QGridLayout;
    // Adds one caption and value row and stores the new value label in the member passed by
    // reference.
    const auto addRow = [&](int row, const QString& name, const QString& caption, QLabel*& field,
                            const QString& fieldName) {
        grid->addWidget(NewLabel(latest, name, caption), row, 0, Qt::AlignRight);
        field = NewLabel(latest, fieldName, QStringLiteral("Not available"));
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Lets the layout make the label narrower than its text; otherwise a long path would keep
        // the window from shrinking.
        field->setMinimumWidth(1);
        grid->addWidget(field, row, 1);
    };
    addRow(0, QStringLiteral("TimestampLabel"), QStringLiteral("Latest backup:  Timestamp:"), LastBackupDateST,
           QStringLiteral("LastBackupDateST"));
    addRow(1, QStringLiteral("FilenameLabel"), QStringLiteral("Filename:"), LastBackupFilenameST,
           QStringLiteral("LastBackupFilenameST"));
    // The path is shortened to the label's width, so it has to be cut anew at each resize.
    LastBackupFilenameST->installEventFilter(this);
    addRow(2, QStringLiteral("SizeLabel"), QStringLiteral("Size:"), LastBackupSizeST, QStringLiteral("LastBackupSizeST"));
    addRow(3, QStringLiteral("DatabaseSizeLabel"), QStringLiteral("Database size:"), DatabaseReservedSizeST,
           QStringLiteral("DatabaseReservedSizeST"));
    addRow(4, QStringLiteral("DiskSpaceLabel"), QStringLiteral("Available disk space:"), AvailableDiskSpaceST,
           QStringLiteral("AvailableDiskSpaceST"));
    grid->setColumnStretch(1, 1);
    latestLayout->addLayout(grid);
    latestLayout->addWidget(NewLabel(latest, QStringLiteral("LogLabel"), QStringLiteral("Log from latest backup")));
    LogMemo = new QPlainTextEdit(latest);
    LogMemo->setObjectName(QStringLiteral("LogMemo"));
    LogMemo->setReadOnly(true);
    latestLayout->addWidget(LogMemo, 1);
    BackupNowBtn = NewButton(latest, QStringLiteral("BackupNowBtn"), QStringLiteral("Backup Now"));
    latestLayout->addWidget(BackupNowBtn, 0, Qt::AlignRight);
    PageControl->addTab(latest, QStringLiteral("Latest Backup"));

    auto* automatic = new QWidget;
    automatic->setObjectName(QStringLiteral("AutomaticBackupTab"));
    auto* autoLayout = new QGridLayout(automatic);
    AutoBackupCb = new QCheckBox(QStringLiteral("Backup Event and Datalog"), automatic);
    AutoBackupCb->setObjectName(QStringLiteral("AutoBackupCb"));
    autoLayout->addWidget(AutoBackupCb, 0, 0, 1, 3);
    auto* startLabel = NewLabel(automatic, QStringLiteral("StartDateLabel"), QStringLiteral("Start Date:"));
    StartDateDtp = new QDateEdit(automatic);
    StartDateDtp->setObjectName(QStringLiteral("StartDateDtp"));
    StartDateDtp->setCalendarPopup(true);
    StartDateDtp->setDisplayFormat(GetFormatSettings().ShortDateFormat);
    autoLayout->addWidget(startLabel, 1, 0);
    autoLayout->addWidget(StartDateDtp, 1, 1);
    auto* timeLabel = NewLabel(automatic, QStringLiteral("TimeOfDayLabel"), QStringLiteral("Time of Day:"));
    TimeOfDayDtp = new QTimeEdit(automatic);
    TimeOfDayDtp->setObjectName(QStringLiteral("TimeOfDayDtp"));
    TimeOfDayDtp->setDisplayFormat(GetFormatSettings().LongTimeFormat);
    autoLayout->addWidget(timeLabel, 2, 0);
    autoLayout->addWidget(TimeOfDayDtp, 2, 1);
    auto* intervalLabel = NewLabel(automatic, QStringLiteral("IntervalLabel"), QStringLiteral("Interval:"));
    IntervalEd = new QLineEdit(QStringLiteral("7"), automatic);
    IntervalEd->setObjectName(QStringLiteral("IntervalEd"));
    auto* daysLabel = NewLabel(automatic, QStringLiteral("DaysLabel"), QStringLiteral("days"));
    autoLayout->addWidget(intervalLabel, 3, 0);
    autoLayout->addWidget(IntervalEd, 3, 1);
    autoLayout->addWidget(daysLabel, 3, 2);
    // The panel gives the keep label and field a common tooltip.
    KeepPanel = new QWidget(automatic);
    KeepPanel->setObjectName(QStringLiteral("KeepPanel"));
    auto* keepLayout = new QHBoxLayout(KeepPanel);
    keepLayout->setContentsMargins(0, 0, 0, 0);
    KeepLabel = NewLabel(KeepPanel, QStringLiteral("KeepLabel"), QStringLiteral("Keep last backups:"));
    KeepEd = new QLineEdit(QStringLiteral("7"), KeepPanel);
    KeepEd->setObjectName(QStringLiteral("KeepEd"));
    keepLayout->addWidget(KeepLabel);
    keepLayout->addWidget(KeepEd);
    autoLayout->addWidget(KeepPanel, 4, 0, 1, 2);
    autoLayout->addWidget(NewLabel(automatic, QStringLiteral("NextBackupLabel"), QStringLiteral("Next Backup:")), 5, 0);
    NextBackupST = NewLabel(automatic, QStringLiteral("NextBackupST"), QString());
    autoLayout->addWidget(NextBackupST, 5, 1, 1, 2);
    autoLayout->setColumnStretch(1, 1);
    autoLayout->setRowStretch(6, 1);
    PageControl->addTab(automatic, QStringLiteral("Automatic Backup"));
    // The keep label and field are left out, as they also depend on the database being local;
    // UpdateScheduleControls sets them separately.
    FScheduleControls = {startLabel, StartDateDtp, timeLabel, TimeOfDayDtp, intervalLabel, IntervalEd, daysLabel};

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = NewButton(this, QStringLiteral("OKBtn"), QStringLiteral("OK"));
    OKBtn->setDefault(true);
    CancelBtn = NewButton(this, QStringLiteral("CancelBtn"), QStringLiteral("Cancel"));
    ApplyBtn = NewButton(this, QStringLiteral("ApplyBtn"), QStringLiteral("&Apply"));
    // Modified enables it at the first edit, and a successful Apply disables it again.
    ApplyBtn->setEnabled(false);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(ApplyBtn);
    outer->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // The dialog stays open when a value is refused or the settings can't be saved.
        if (Apply())
            accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { Apply(); });
    connect(BackupNowBtn, &QPushButton::clicked, this, [this] {
        // Asks for the state again at the click, since the button shows it only as of the last
        // refresh.
        if (FManager.State() != bsRunning)
            FManager.BackupNow();
    });
    // Also fires when FillSchedule sets the box; Modified ignores that while FLoading is set.
    connect(AutoBackupCb, &QCheckBox::toggled, this, [this] {
        UpdateScheduleControls();
        Modified();
    });
    connect(StartDateDtp, &QDateEdit::dateChanged, this, [this] { Modified(); });
    connect(TimeOfDayDtp, &QTimeEdit::timeChanged, this, [this] { Modified(); });
    // textEdited reports typing only, not setText, whereas the date and time signals above also
    // fire for values set by code.
    connect(IntervalEd, &QLineEdit::textEdited, this, [this] { Modified(); });
    connect(KeepEd, &QLineEdit::textEdited, this, [this] { Modified(); });

    // The manager has a single hook, and this one captures the form, so it must not stay set after
    // the form is gone.
    FManager.OnChange = [this] {
        RefreshLatestBackup();
        RefreshNextBackup();
    };
    PageControl->setCurrentIndex(0);

    // A loaded rectangle without positive width and height is ignored and the window keeps its
    // default geometry. Left 100 and Right 600 give a width of 500.
    TFormPlacement placement;
    GetAppConfig().LoadFormPlacement(kPlacementName, placement, ScreenSize());
    if (placement.Right > placement.Left && placement.Bottom > placement.Top)
        setGeometry(placement.Left, placement.Top, placement.Right - placement.Left, placement.Bottom - placement.Top);
}

TDataBackupForm::~TDataBackupForm()
{
    // Covers a form destroyed without passing through done. The manager is held by reference, so
    // it has to outlive the form.
    FManager.OnChange = nullptr;
}

void TDataBackupForm::showEvent(QShowEvent* event)
{
    TMultilingualForm::showEvent(event);
    // A window can be shown more than once; filling the controls again would overwrite edits not
    // yet applied.
    if (FShown)
        return;
    FShown = true;
    // For a remote database these three fields are written just this once: RefreshLatestBackup
    // leaves them alone unless the database is local, so the text and its hint stay.
    if (!GetAppConfig().IsDataLogServerLocal()) {
        const QString hint = LocalOnlyHint(
            QStringLiteral("File and disk size information is only available if the database is located on this PC."));
        for (QLabel* field : {LastBackupSizeST, DatabaseReservedSizeST, AvailableDiskSpaceST}) {
            field->setText(NotAvailable());
            field->setToolTip(hint);
        }
    }
    FillSchedule();
    RefreshLatestBackup();
    // Loading the stored values is not an edit, so the dialog opens with nothing to apply.
    ApplyBtn->setEnabled(false);
}

void TDataBackupForm::FillSchedule()
{
    const TAppConfig& config = GetAppConfig();
    // Setting the controls fires their change signals; the flag keeps Modified from taking them
    // for the user's edits.
    FLoading = true;
    AutoBackupCb->setChecked(config.GetBackupEnabled());
    // The whole part of a TDateTime is the day and the fraction the time, so floor(45000.75) =
    // 45000 leaves the date alone.
    StartDateDtp->setDate(DateTimeToQDateTime(std::floor(config.GetBackupStartDate())).date());
    TimeOfDayDtp->setTime(DateTimeToQDateTime(config.GetBackupTime()).time());
    IntervalEd->setText(QString::number(config.GetBackupInterval()));
    KeepEd->setText(QString::number(config.GetBackupsToKeep()));
    FLoading = false;
    // Called directly because toggled doesn't fire when the box already had the loaded value.
    UpdateScheduleControls();
}

void TDataBackupForm::UpdateScheduleControls()
{
    const bool enabled = AutoBackupCb->isChecked();
    for (QWidget* control : FScheduleControls)
        control->setEnabled(enabled);
    const bool local = GetAppConfig().IsDataLogServerLocal();
    // Old backups can be deleted only where the files are on this PC, so these two need both
    // conditions.
    KeepLabel->setEnabled(enabled && local);
    KeepEd->setEnabled(enabled && local);
    // The hint depends on the database's place alone and so shows even with automatic backup
    // switched off; a local database clears it.
    KeepPanel->setToolTip(local ? QString()
                                : LocalOnlyHint(QStringLiteral(
                                    "OVD2 can only delete old backups if the database is located on this PC.")));
    RefreshNextBackup();
}

void TDataBackupForm::ShowFileName()
{
    // A long path shows its end, the file itself; the hint holds it whole.
    const QString file = LastBackupFilenameST->toolTip();
    // The full path is read from the tooltip because the label's text may already be cut. An empty
    // tooltip means that no backup is known, and the "Not available" text stays.
    if (!file.isEmpty())
        LastBackupFilenameST->setText(
            LastBackupFilenameST->fontMetrics().elidedText(file, Qt::ElideLeft, LastBackupFilenameST->width()));
}

bool TDataBackupForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LastBackupFilenameST && event->type() == QEvent::Resize)
        ShowFileName();
    // The resize is only observed; the event goes on to the label as usual.
    return TMultilingualForm::eventFilter(watched, event);
}

void TDataBackupForm::RefreshNextBackup()
{
    // Shows the next run held in the config, so edits to the date, time or interval don't alter it
    // until they are applied.
    NextBackupST->setText(AutoBackupCb->isChecked() ? TimeAndLongDate(GetAppConfig().GetBackupNextRunTime())
                                                    : QStringLiteral(" N/A "));
}

void TDataBackupForm::Modified()
{
    if (!FLoading)
        ApplyBtn->setEnabled(true);
}

void TDataBackupForm::RefreshLatestBackup()
{
    const TAppConfig& config = GetAppConfig();
    const bool local = config.IsDataLogServerLocal();
    const bool running = FManager.State() == bsRunning;
    const QString file = config.GetLastBackupFile();
    const TDateTime when = config.GetLastBackupDateTime();
    // Both a file name and a time above 0 are needed; if either is missing, the fields show that
    // no backup is available.
    if (!file.isEmpty() && when > 0) {
        LastBackupDateST->setText(TimeAndLongDate(when));
        // The tooltip has to be set before ShowFileName, which takes the path from it.
        LastBackupFilenameST->setToolTip(file);
        ShowFileName();
        if (local)
            LastBackupSizeST->setText(FormatFileSize(file));
        // While a backup runs its log isn't opened; the change hook brings the text up to date
        // when the manager next reports.
        if (running) {
            LogMemo->setPlainText(TranslateText(QStringLiteral("Backup Active...")));
        } else {
            QFile log(BackupLogFileName(file, local, config.GetDataLogDirectory()));
            // A log that can't be opened puts the reason in the memo rather than in a message box,
            // as this runs at every refresh.
            if (log.open(QIODevice::ReadOnly))
                LogMemo->setPlainText(QString::fromLocal8Bit(log.readAll()));
            else
                LogMemo->setPlainText(TranslateText(QStringLiteral("Loading the log file caused the following error:"))
                                      + QLatin1Char('\n') + log.errorString());
        }
    } else {
        LastBackupDateST->setText(NotAvailable());
        LastBackupFilenameST->setText(NotAvailable());
        // Without this, the next resize would put the old path back into the label.
        LastBackupFilenameST->setToolTip(QString());
        if (local)
            LastBackupSizeST->setText(NotAvailable());
        LogMemo->setPlainText(running ? TranslateText(QStringLiteral("Backup Active...")) : QString());
    }
    if (local) {
        const QString database = config.GetDataLogFile();
        DatabaseReservedSizeST->setText(FormatFileSize(database));
        // absolutePath strips the file name, so the free space is asked for the directory that
        // holds the database.
        AvailableDiskSpaceST->setText(FormatByteSize(FManager.FreeSpace(QFileInfo(database).absolutePath())));
    }
    BackupNowBtn->setEnabled(!running);
}

bool TDataBackupForm::Apply()
{
    int interval = 0;
    int keep = 0;
    // The two numbers are checked only with the box ticked, so a bad text in a disabled field
    // can't keep the user from switching the backup off. They then stay 0 and are not saved.
    if (AutoBackupCb->isChecked()) {
        try {
            // The interval is checked first and the first bad value ends the check, so the user
            // sees one message at a time. Nothing has been written by then.
            interval = StrToIntInRange(IntervalEd->text(), TranslateText(QStringLiteral("interval")), 1, 1825);
            keep = StrToIntInRange(KeepEd->text(), TranslateText(QStringLiteral("backups to keep")), 1, 365);
        } catch (const EValidationError& e) {
            ShowWarningBox(e.Text());
            return false;
        }
    }
    TAppConfig& config = GetAppConfig();
    // All the changes are made inside the one save call. If it fails, Apply reports false: the
    // next run isn't recalculated and the Apply button stays as it was.
    const bool saved = config.SaveSettings([&] {
        config.SetBackupEnabled(AutoBackupCb->isChecked());
        config.SetBackupStartDate(QDateTimeToDateTime(StartDateDtp->date().startOfDay()));
        // The time of day is stored apart from the start date, as a fraction of a day: 06:00:00 is
        // 0.25.
        config.SetBackupTime(EncodeTime(TimeOfDayDtp->time().hour(), TimeOfDayDtp->time().minute(),
                                        TimeOfDayDtp->time().second()));
        // With the box clear, the interval and the count already stored are kept for when it is
        // ticked again.
        if (AutoBackupCb->isChecked()) {
            config.SetBackupInterval(interval);
            config.SetBackupsToKeep(keep);
        }
    });
    if (!saved)
        return false;
    // The order matters: the manager recalculates from the settings just saved, and only then is
    // the next run read back for display.
    FManager.RecalculateNextRun();
    RefreshNextBackup();
    ApplyBtn->setEnabled(false);
    return true;
}

void TDataBackupForm::done(int result)
{
    // Cleared first, so that a change in the manager can't refresh a form that is closing.
    FManager.OnChange = nullptr;
    const QRect bounds = geometry();
    // Right and bottom are stored as left + width and top + height because QRect::right() is one
    // less. Left 100 and width 500 store 600, which the constructor turns back into 500; right()
    // would store 599 and the window would lose a pixel each time. The placement is kept for every
    // result, Cancel included.
    GetAppConfig().SaveFormPlacement(
        kPlacementName, {bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height(), wsNormal},
        ScreenSize());
    TMultilingualForm::done(result);
}

void RegisterBackupWindows()
{
    // Each call makes a new warning, so its count starts at 30 again. exec blocks the caller until
    // a button, a close or the end of the countdown supplies the result.
    SetBackupWarningHook([] {
        auto form = CreateForm<TBackupWarningForm>(ApplicationMainForm());
        return form->exec();
    });
}

}  // namespace ovd
