#include "db/forms/DatabaseUpgradingForm.h"

#include "db/DBUpgrade.h"
#include "i18n/forms/MessageDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace ovd {

TDatabaseUpgradingForm::TDatabaseUpgradingForm(QWidget* parent) : TMultilingualForm(parent)
{
    setObjectName(QStringLiteral("DatabaseUpgradingForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(360, 85);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Title = new QLabel(QStringLiteral(" OvidaneII"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setAutoFillBackground(true);
    QPalette strip = Title->palette();
    strip.setColor(QPalette::Window, Qt::gray);
    strip.setColor(QPalette::WindowText, Qt::white);
    Title->setPalette(strip);
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    Title->setFixedHeight(QFontMetrics(bold).height() + 4);
    outer->addWidget(Title);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 4, 8, 6);
    Icon = new QLabel(this);
    Icon->setObjectName(QStringLiteral("Icon"));
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    Icon->setPixmap(icon.pixmap(32, 32));
    body->addWidget(Icon);
    auto* column = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("Please wait while OvidaneII upgrades the database."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(Label1);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    column->addWidget(ProgressBar);
    body->addLayout(column, 1);
    outer->addLayout(body);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TDatabaseUpgradingForm::SetProgress(int position)
{
    ProgressBar->setValue(position);
}

namespace {

// The upgrade's windows: one waiting window at a time, owned by the main window.
class TUpgradeWindows : public IUpgradeUserInterface {
public:
    bool Confirm(const QString& text, const QString& caption) override
    {
        // Cancelled once, the upgrade waits for the next start, as the cancel's message says: the
        // database's automatic reconnection would otherwise ask again at every try.
        if (FCancelled)
            return false;
        // The main window's dictionary translates the box.
        TMultilingualForm* main = ApplicationMainForm();
        FCancelled = IvTranslatedMessageDlg(text, caption, TMsgDlgType::mtConfirmation,
                                            TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, 0,
                                            main ? main->OwnDictionary() : nullptr)
                     != mrOk;
        return !FCancelled;
    }
    // A new registration asks afresh.
    void Registered() { FCancelled = false; }
    void ShowBackupWindow(const QString& text) override
    {
        Show();
        FForm->Label1->setText(text);
        FForm->ProgressBar->hide();
        QCoreApplication::processEvents();
    }
    void HideBackupWindow() override { Hide(); }
    void BeginProgress() override { Show(); }
    void SetProgress(int position) override
    {
        if (FForm)
            FForm->SetProgress(position);
        QCoreApplication::processEvents();
    }
    void EndProgress() override { Hide(); }

private:
    void Show()
    {
        FForm = CreateForm<TDatabaseUpgradingForm>(ApplicationMainForm());
        FForm->show();
        QCoreApplication::processEvents();
    }
    void Hide()
    {
        FForm.reset();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<TDatabaseUpgradingForm> FForm;
    bool FCancelled = false;
};

}  // namespace

void RegisterUpgradeWindows()
{
    static TUpgradeWindows windows;
    windows.Registered();
    SetUpgradeUserInterface(&windows);
}

}  // namespace ovd
