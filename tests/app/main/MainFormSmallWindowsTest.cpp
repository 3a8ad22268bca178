// The small windows of the main window's menus, reached through the real menus: the notification-log
// viewer on the log file a notifier wrote, and the about box with this build's version.

#include "MainFormFixture.h"

#include "app/forms/AboutBoxFrm.h"
#include "app/forms/AlarmNotificationLogFrm.h"
#include "i18n/forms/MessageFrm.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Stands in for the alarm notifier: it writes one line per notification to its log file and tells
// the main window the file's name.
class TTestNotifier {
public:
    TTestNotifier()
    {
        MainWindowOpeners().NotificationLogFileName = [this] { return LogFileName; };
    }
    void Notify(const QString& line)
    {
        Lines << line;
        QSaveFile file(LogFileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        ASSERT_TRUE(file.commit());
    }

    QTemporaryDir Dir;
    QString LogFileName = Dir.filePath(QStringLiteral("AlarmNotifier.log"));
    QStringList Lines;
};

// The menu that holds the item, opened as the operator opens it and closed again.
QMenu* OpenMenuOf(QAction* item)
{
    for (QObject* o : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            menu->popup(QPoint(0, 0));
            menu->close();
            return menu;
        }
    ADD_FAILURE() << "the item is in no menu";
    return nullptr;
}

QStringList ShownWarnings()
{
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TIvMessageForm*>(w); box && box->isVisible())
            texts << WindowText(box);
    return texts;
}

class MainFormSmallWindows : public MainFormTest {
protected:
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TIvMessageForm*>(w))
                delete w;
        MainFormTest::TearDown();
    }
};

TEST_F(MainFormSmallWindows, ViewNotificationLogOpensTheNotifiersLogAndReloadsTheSameViewer)
{
    TTestNotifier notifier;
    Create();
    Form->show();

    // Offered only once the notifier has written its file.
    OpenMenuOf(Form->ViewNotificationLogItem);
    EXPECT_FALSE(Form->ViewNotificationLogItem->isEnabled());
    for (int i = 1; i <= 80; ++i)
        notifier.Notify(QStringLiteral("12/12/2026 09:%1  Alarm %2 notified by mail").arg(i % 60).arg(i));
    OpenMenuOf(Form->ViewNotificationLogItem);
    ASSERT_TRUE(Form->ViewNotificationLogItem->isEnabled());

    Form->ViewNotificationLogItem->trigger();
    QPointer<TAlarmNotificationLog> viewer = Form->findChild<TAlarmNotificationLog*>();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), notifier.LogFileName);
    EXPECT_EQ(viewer->Memo->toPlainText().trimmed(), notifier.Lines.join(QLatin1Char('\n')));
    const QScrollBar* bar = viewer->Memo->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());

    // Chosen again, the same window shows what the notifier wrote since.
    notifier.Notify(QStringLiteral("12/12/2026 10:00  Alarm 81 notified by mail"));
    Form->ViewNotificationLogItem->trigger();
    EXPECT_EQ(Form->findChildren<TAlarmNotificationLog*>().size(), 1);
    EXPECT_TRUE(viewer->Memo->toPlainText().contains(QStringLiteral("Alarm 81")));

    // The file gone after the menu opened: the warning names it and the viewer opens empty.
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
    OpenMenuOf(Form->ViewNotificationLogItem);
    ASSERT_TRUE(Form->ViewNotificationLogItem->isEnabled());
    ASSERT_TRUE(QFile::remove(notifier.LogFileName));
    Form->ViewNotificationLogItem->trigger();
    viewer = Form->findChild<TAlarmNotificationLog*>();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->Memo->toPlainText().isEmpty());
    const QString warnings = ShownWarnings().join(QLatin1Char('\n'));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Cannot open the alarm notification log file: '") + notifier.LogFileName
                                  + QStringLiteral("'.")))
        << warnings.toStdString();
    OpenMenuOf(Form->ViewNotificationLogItem);
    EXPECT_FALSE(Form->ViewNotificationLogItem->isEnabled());
}

TEST_F(MainFormSmallWindows, AboutShowsThisBuildsVersionModally)
{
    Create();
    Form->show();
    QString version;
    QString caption;
    bool modal = false;
    AnswerModal([&](QWidget* w) {
        if (auto* box = qobject_cast<TAboutOvdBoxForm*>(w)) {
            version = box->VersionNumberLabel->text();
            caption = box->windowTitle();
            modal = box->isModal() && box->parentWidget() == Form.get();
            box->CloseButton->click();
        } else {
            w->close();
        }
    });
    Form->AboutItem->trigger();
    EXPECT_EQ(version, QStringLiteral("Version %1  (Build %2)")
                           .arg(QStringLiteral(OVD_TEST_PROJECT_VERSION))
                           .arg(OVD_TEST_VERSION_BUILD));
    EXPECT_EQ(caption, QStringLiteral("Ovidane"));
    EXPECT_TRUE(modal);
    // The box was freed when it closed.
    EXPECT_EQ(Form->findChild<TAboutOvdBoxForm*>(), nullptr);
}

}  // namespace
}  // namespace ovd::test
