/*
 * Shows the alarm log file in a read-only window and keeps at most one such window open for its
 * owner. The keeper makes the viewer on the first request, reloads it on later ones, and drops its
 * pointer when the viewer emits Closed. The viewer deletes itself on closing, so the keeper must
 * not use it after that signal.
 */
#include "app/forms/AlarmNotificationLogFrm.h"

#include "core/Codepage.h"
#include "core/Translations.h"
#include "forms/MultilingualFrm.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ovd {

TAlarmNotificationLog::TAlarmNotificationLog(QWidget* owner, QString fileName)
    : QWidget(owner, Qt::Window), FFileName(std::move(fileName))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TranslateText(QStringLiteral("Alarm Notification Log")));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);
    resize(640, 400);
    Load();
}

void TAlarmNotificationLog::Load()
{
    setWindowTitle(FFileName);
    QFile file(FFileName);
    // On failure the text stays empty: the constructor has just made it, or Reload has cleared it.
    if (!file.open(QIODevice::ReadOnly)) {
        ShowNonModalMessage(TranslateFormat(QStringLiteral("Error: %s. Cannot open the alarm notification log file: '%s'."),
                                            {file.errorString(), FFileName}),
                            QString(), TMsgDlgType::mtWarning);
        return;
    }
    Memo->setPlainText(Utf8OrAnsiToString(file.readAll()));
    Memo->moveCursor(QTextCursor::End);
    Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
}

void TAlarmNotificationLog::Reload()
{
    Memo->clear();
    Load();
}

void TAlarmNotificationLog::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // A refused close keeps the window, so the keeper must go on knowing it.
    if (event->isAccepted())
        emit Closed();
}

void TAlarmNotificationLog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centred over the owner on the first show only; a later show leaves the window where the user
    // put it.
    if (FPlaced)
        return;
    FPlaced = true;
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
}

TNotificationLogKeeper::TNotificationLogKeeper(QWidget* owner, std::function<QString()> logFileName)
    : FOwner(owner), FLogFileName(std::move(logFileName))
{
}

TNotificationLogKeeper::~TNotificationLogKeeper()
{
    // The viewer's Closed handler holds this keeper's address, so the viewer must not outlive it.
    // If the viewer is gone already, the pointer is null and the delete does nothing.
    delete FViewer.data();
}

bool TNotificationLogKeeper::LogFileExists() const
{
    const QString fileName = FLogFileName();
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

void TNotificationLogKeeper::ViewNotificationLog()
{
    if (FViewer) {
        FViewer->Reload();
    } else {
        FViewer = new TAlarmNotificationLog(FOwner, FLogFileName());
        QObject::connect(FViewer, &TAlarmNotificationLog::Closed, FViewer, [this] { CloseNotificationLog(); });
    }
    FViewer->show();
    FViewer->raise();
    FViewer->activateWindow();
}

void TNotificationLogKeeper::CloseNotificationLog()
{
    // WA_DeleteOnClose frees the window only later; clearing the pointer now makes a request in
    // between open a new viewer.
    FViewer = nullptr;
}

}  // namespace ovd
