/*
 * Checks that a keeper shows a log file in one reusable viewer window, from opening to closing.
 * The tests write the file into a temporary directory, ask the keeper to view it, and inspect the
 * viewer's text, scroll position and lifetime. Warnings appear as separate message windows, so the
 * fixture finds them among the application's top-level widgets and deletes the leftovers after the
 * test.
 */
#include "app/forms/AlarmNotificationLogFrm.h"

#include "app/forms/DictionaryMainForm.h"
#include "i18n/forms/MessageFrm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace ovd {
namespace {

class NotificationLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Owner.resize(800, 600);
        Owner.show();
    }
    void TearDown() override
    {
        // The keeper goes while Owner, its viewer's parent, still exists. Message windows left
        // over would turn up in the next test's Warnings().
        Keeper.reset();
        // topLevelWidgets() returns a list of its own, so deleting a window does not disturb the
        // loop.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TIvMessageForm*>(w))
                delete w;
        }
    }

    void Write(const QByteArray& content)
    {
        QFile file(LogFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    static QByteArray Lines(int from, int to)
    {
        QByteArray text;
        for (int i = from; i <= to; ++i)
            text += "12/12/2026 09:" + QByteArray::number(i % 60) + "  Alarm " + QByteArray::number(i) + " notified by mail\r\n";
        return text;
    }
    // The warnings shown, by their texts.
    static QStringList Warnings()
    {
        QStringList texts;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<TIvMessageForm*>(w); box && box->isVisible()) {
                for (QLabel* label : box->findChildren<QLabel*>())
                    texts << label->text();
            }
        }
        return texts;
    }

    // Declared first, so the dictionary is in place before the windows are made and is still there
    // when the members after it are destroyed.
    test::TDictionaryMainForm Main;
    QTemporaryDir Dir;
    QString LogFile = Dir.path() + QStringLiteral("/AlarmNotifier.log");
    QWidget Owner;
    // The keeper gets a function that reads LogFile when called, not a copy of the path. Owner and
    // LogFile have to be declared above it.
    std::unique_ptr<TNotificationLogKeeper> Keeper =
        std::make_unique<TNotificationLogKeeper>(&Owner, [this] { return LogFile; });
};

TEST_F(NotificationLog, OpensTheWholeFileScrolledToItsEnd)
{
    EXPECT_FALSE(Keeper->LogFileExists());
    // The literal is split so that the C is not read as a further hex digit of \xB0. That byte
    // alone is not valid UTF-8, so the degree sign expected below proves decoding by a single-byte
    // code page.
    Write(Lines(1, 300) + "Battery 25\xB0" "C\r\n");
    EXPECT_TRUE(Keeper->LogFileExists());
    Keeper->ViewNotificationLog();
    TAlarmNotificationLog* viewer = Keeper->Viewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    EXPECT_EQ(viewer->windowTitle(), LogFile);
    EXPECT_EQ(viewer->parentWidget(), &Owner);
    EXPECT_FALSE(viewer->isModal());
    EXPECT_TRUE(viewer->Memo->isReadOnly());
    EXPECT_EQ(viewer->Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    const QStringList lines = viewer->Memo->toPlainText().split(QLatin1Char('\n'));
    // 300 alarm lines, the battery line and the empty piece after the last line break make 302;
    // the battery line is therefore at index 300.
    EXPECT_EQ(lines.size(), 302);
    EXPECT_EQ(lines[0], QStringLiteral("12/12/2026 09:1  Alarm 1 notified by mail"));
    EXPECT_EQ(lines[300], QStringLiteral("Battery 25°C")) << "the code page of stored text";
    QScrollBar* bar = viewer->Memo->verticalScrollBar();
    // Without something to scroll, value and maximum would both be 0 and the next check would
    // prove nothing.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(Warnings().isEmpty());

    if (const QString dir = qEnvironmentVariable("OVD_RENDER_DIR"); !dir.isEmpty())
        viewer->grab().save(dir + QStringLiteral("/notification-log.png"));
}

TEST_F(NotificationLog, ChosenAgainTheSameWindowShowsTheFilesCurrentContent)
{
    Write(Lines(1, 5));
    Keeper->ViewNotificationLog();
    // A QPointer turns null when its window is deleted, so a replaced viewer cannot pass as the
    // same one by reusing the old address.
    QPointer<TAlarmNotificationLog> first = Keeper->Viewer();
    Write(Lines(1, 8));
    Keeper->ViewNotificationLog();
    EXPECT_EQ(Keeper->Viewer(), first.data());
    EXPECT_EQ(first->Memo->toPlainText().count(QStringLiteral("notified")), 8);

    int viewers = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        viewers += qobject_cast<TAlarmNotificationLog*>(w) != nullptr;
    EXPECT_EQ(viewers, 1);
}

TEST_F(NotificationLog, MissingFileWarnsWithItsNameAndOpensEmpty)
{
    Keeper->ViewNotificationLog();
    ASSERT_NE(Keeper->Viewer(), nullptr);
    EXPECT_TRUE(Keeper->Viewer()->isVisible());
    EXPECT_TRUE(Keeper->Viewer()->Memo->toPlainText().isEmpty());
    const QString warning = Warnings().join(QLatin1Char('\n'));
    // Warnings() gathers the text of every label in the message window, hence a search within the
    // joined text instead of an exact comparison.
    EXPECT_TRUE(warning.contains(QStringLiteral("Error: No such file or directory. Cannot open the alarm notification log file: '") +
                                 LogFile + QStringLiteral("'.")))
        << warning.toStdString();

    if (const QString dir = qEnvironmentVariable("OVD_RENDER_DIR"); !dir.isEmpty()) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TIvMessageForm*>(w))
                w->grab().save(dir + QStringLiteral("/notification-log-warning.png"));
        }
    }

    // The file appears: a second choice loads it into the same window.
    Write(Lines(1, 3));
    TAlarmNotificationLog* viewer = Keeper->Viewer();
    Keeper->ViewNotificationLog();
    EXPECT_EQ(Keeper->Viewer(), viewer);
    EXPECT_EQ(viewer->Memo->toPlainText().count(QStringLiteral("notified")), 3);
}

TEST_F(NotificationLog, ClosedItIsForgottenAndFreed)
{
    Write(Lines(1, 3));
    Keeper->ViewNotificationLog();
    QPointer<TAlarmNotificationLog> viewer = Keeper->Viewer();
    viewer->close();
    EXPECT_EQ(Keeper->Viewer(), nullptr);
    // The viewer is freed by a deferred delete, which waits for an event loop. None runs here, so
    // the event is delivered by hand; the keeper has to have dropped its pointer before that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());

    Keeper->ViewNotificationLog();
    EXPECT_NE(Keeper->Viewer(), nullptr);
    EXPECT_TRUE(Keeper->Viewer()->isVisible());
}

}  // namespace
}  // namespace ovd
