/*
 * Holds the shutdown in a modal window until the database threads have finished. Showing the
 * window notes the queue's length and tells the threads to stop; after that a timer drives Tick,
 * which reports progress and accepts the dialog at the end. Skip shortens the wait by discarding
 * queued log items and starting the count again. Until Tick sets FDone, close requests are
 * ignored.
 */
#include "app/shell/CloseFrm.h"

#include "core/Translations.h"
#include "db/WindowTimer.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ovd {
namespace {

class TFacadeCloseDatabase : public ICloseFormDatabase {
public:
    int QueueCount() const override { return GetDBQueuer().GetWriterQueueCount(); }
    void StopThreads() override { GetDBQueuer().StopThreads(); }
    bool ThreadsFinished() const override { return GetDBQueuer().ThreadsFinished(); }
    void DiscardPendingLogItems() override { GetDBQueuer().DiscardPendingLogItems(); }
    void WaitForPollingToStop() override { GetRpsList().WaitForPollingToStop(); }
};

}  // namespace

std::unique_ptr<ICloseFormDatabase> CreateCloseFormDatabase()
{
    return std::make_unique<TFacadeCloseDatabase>();
}

// The database is held by reference and must outlive the form. A null timer is replaced by a Qt
// one, so FChkTimer can be used without a check.
TCloseForm::TCloseForm(ICloseFormDatabase& database, std::unique_ptr<IWindowTimer> timer, QWidget* parent)
    : TMultilingualForm(parent), FDatabase(database), FChkTimer(timer ? std::move(timer) : CreateQtWindowTimer())
{
    setObjectName(QStringLiteral("CloseForm"));
    // No system buttons: only the database's end or Skip closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("OvidaneII"));
    setModal(true);
    QFont font = QApplication::font("QMessageBox");
    setFont(font);

    auto* body = new QHBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    Image1->setPixmap(icon.pixmap(32, 32));
    body->addWidget(Image1, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    column->addWidget(Label1);
    SkipButton = new QPushButton(QStringLiteral("Skip"), this);
    SkipButton->setObjectName(QStringLiteral("SkipButton"));
    column->addWidget(SkipButton, 0, Qt::AlignRight);
    body->addLayout(column, 1);
    setMinimumWidth(420);

    // The timer stays off until showEvent has taken the count and asked the threads to stop; an
    // earlier tick would have no total to measure against.
    FChkTimer->SetEnabled(false);
    FChkTimer->OnTimer = [this] { Tick(); };
    connect(SkipButton, &QPushButton::clicked, this, [this] { Skip(); });
}

TCloseForm::~TCloseForm()
{
    // The callback captures this, so it is removed before the form's members are destroyed.
    FChkTimer->OnTimer = nullptr;
}

void TCloseForm::ShowProgress(int done)
{
    Label1->setText(TranslateFormat(
        QStringLiteral("Please wait while the upoaded logs are written to the database (%d of %d)"), {done, InitialCount}));
}

void TCloseForm::showEvent(QShowEvent* event)
{
    TMultilingualForm::showEvent(event);
    // Counted before the stop request, so that what the writer finishes from then on shows as
    // progress.
    InitialCount = FDatabase.QueueCount();
    FDatabase.StopThreads();
    // With at most one item queued there is no progress worth counting and nothing worth skipping,
    // so a plain message takes their place.
    if (InitialCount < 2) {
        Label1->setText(TranslateText(QStringLiteral("Please wait while OvidaneII exits.")));
        SkipButton->hide();
        setFixedHeight(80);
    } else {
        setWindowTitle(TranslateText(QStringLiteral("OvidaneII - Database busy")));
        ShowProgress(0);
        SkipButton->setToolTip(TranslateText(QStringLiteral("Skip uploaded logs, they will be uploaded next time OVD2 runs.")));
        // The wrapped progress text needs its lines.
        layout()->activate();
        adjustSize();
    }
    FChkTimer->SetInterval(kFirstInterval);
    FChkTimer->SetEnabled(true);
}

void TCloseForm::Tick()
{
    if (FDatabase.ThreadsFinished()) {
        FChkTimer->SetEnabled(false);
        // The writer may have finished several items since the last tick, so the full total is
        // shown before the window goes.
        if (InitialCount > 0)
            ShowProgress(InitialCount);
        // Waiting here, before accept, means that the code which opened the window goes on only
        // once the devices' polling has stopped too.
        FDatabase.WaitForPollingToStop();
        FDone = true;
        accept();
        return;
    }
    // With 12 items at the start and 9 still queued, this shows 3 of 12.
    ShowProgress(InitialCount - FDatabase.QueueCount());
    // The interval goes 100, 400, 700, 1000, 1300, 1600, 1900 ms and stays there, because 1900 is
    // no longer below kLastStepBelow.
    if (FChkTimer->Interval() < kLastStepBelow)
        FChkTimer->SetInterval(FChkTimer->Interval() + kIntervalStep);
}

void TCloseForm::Skip()
{
    // Skip is public and can be called without the button; once used, it does nothing more.
    if (!SkipButton->isEnabled())
        return;
    FDatabase.DiscardPendingLogItems();
    // What is left after the discard becomes the new total, so progress starts again from zero
    // instead of counting dropped items as written.
    InitialCount = FDatabase.QueueCount();
    SkipButton->setEnabled(false);
    // Back to the short interval, so that the end of a shortened queue is noticed soon.
    FChkTimer->SetInterval(kFirstInterval);
}

void TCloseForm::closeEvent(QCloseEvent* event)
{
    if (!FDone)
        event->ignore();
}

void TCloseForm::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog before the database is done.
    if (event->key() == Qt::Key_Escape)
        return;
    TMultilingualForm::keyPressEvent(event);
}

}  // namespace ovd
