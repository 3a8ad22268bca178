/*
 * Checks the about box as its user meets it: version texts, translation, the component list, the
 * file opened by a click, and the modal run. The tests share a fixture with a temporary
 * configuration, create the box themselves and read or click its child widgets directly. Files the
 * box hands to the desktop are collected by a handler object that must outlive the clicks.
 */
#include "app/forms/AboutBoxFrm.h"

#include "core/TempConfigDir.h"
#include "core/VersionInfo.h"
#include "app/forms/DictionaryMainForm.h"
#include "i18n/forms/ModalSafety.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// Takes the files the box asks the desktop to open instead of starting an editor.
class TOpenedUrls : public QObject {
    Q_OBJECT
public:
    // The slot is found by its name at run time, so renaming Open would still compile but no
    // longer catch anything. The handler is process-wide, which is why the destructor takes it out
    // again.
    TOpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~TOpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> Urls;

public slots:
    void Open(const QUrl& url) { Urls << url; }
};

class AboutBox : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig("");
    }
};

TEST_F(AboutBox, ShowsTheVersionDataAndWhatTheBuildIsMadeWith)
{
    auto box = CreateForm<TAboutOvdBoxForm>();
    const TRVIVersionInfo& info = GetVersionInfo();
    const QString version = QStringLiteral("Version %1.%2.%3  (Build %4)")
                                .arg(info.FileVersionMajor())
                                .arg(info.FileVersionMinor())
                                .arg(info.FileVersionRelease())
                                .arg(info.FileVersionBuild());
    EXPECT_EQ(box->VersionNumberLabel->text(), version);
    EXPECT_EQ(box->ProductName->text(), QStringLiteral("Ovidane"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Ovidane"));
    EXPECT_TRUE(box->AssertionBuildLabel->isHidden());
    EXPECT_TRUE(box->DebugLogEnabledLabel->isHidden());
    EXPECT_TRUE(box->VersionComboBox->isHidden());

    QStringList lines;
    for (int i = 0; i < box->VersionComboBox->count(); ++i)
        lines << box->VersionComboBox->itemText(i);
    // Stops here when entries are missing, because the checks below index up to lines[2]; more
    // entries are allowed.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], version);
    EXPECT_EQ(box->VersionComboBox->currentIndex(), 0);
    EXPECT_EQ(lines[1], QStringLiteral("Qt v") + QString::fromLatin1(qVersion()));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Firebird client v3."))) << lines[2].toStdString();
}

TEST_F(AboutBox, TranslatedThroughTheMainWindowsDictionary)
{
    // Must stand before the box: the constructor installs this form as the main form, and the box
    // takes its texts while it is created. Being declared first, it also outlives the box.
    test::TDictionaryMainForm main({test::Row("Close", "Fermer")}, test::kFrench);
    auto box = CreateForm<TAboutOvdBoxForm>();
    EXPECT_EQ(box->CloseButton->text(), QStringLiteral("Fermer"));
}

TEST_F(AboutBox, DoubleClickDropsTheComponentListUnderTheVersionLine)
{
    auto box = CreateForm<TAboutOvdBoxForm>();
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QTest::mouseDClick(box->VersionNumberLabel, Qt::LeftButton);
    QAbstractItemView* list = box->VersionComboBox->view();
    ASSERT_TRUE(list->isVisible());
    EXPECT_LT(box->VersionComboBox->geometry().bottom(), 0) << "the closed box is out of sight above the window";
    EXPECT_FALSE(box->VersionComboBox->isHidden());
    const QPoint dropped = list->mapToGlobal(QPoint(0, 0));
    // The list is a window of its own, so both positions are compared on the screen. With the
    // label's top at 300 and a height of 20, the list may start at 280 or lower.
    EXPECT_GE(dropped.y(), box->VersionNumberLabel->mapToGlobal(QPoint(0, 0)).y() - box->VersionNumberLabel->height());

    // Choosing an entry hides the list again.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(box->VersionComboBox->isHidden());
    EXPECT_FALSE(list->isVisible());
}

TEST_F(AboutBox, CtrlLeftClickOnTheProductNameOpensTheWorkingConfiguration)
{
    TOpenedUrls opened;
    auto box = CreateForm<TAboutOvdBoxForm>();
    box->show();
    // Three near misses come first: no modifier, the wrong button, the wrong label. The one URL
    // found later can then come from the exact combination alone.
    QTest::mouseClick(box->ProductName, Qt::LeftButton);
    QTest::mouseClick(box->ProductName, Qt::RightButton, Qt::ControlModifier);
    QTest::mouseClick(box->VersionNumberLabel, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(opened.Urls.isEmpty());
    QTest::mouseClick(box->ProductName, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(opened.Urls.size(), 1);
    EXPECT_EQ(opened.Urls[0], QUrl::fromLocalFile(Dir() + QLatin1Char('/') + GetConfigFileName()));
}

TEST_F(AboutBox, ShownModallyAndClosedByItsButton)
{
    test::TModalSafety safety;
    bool seen = false;
    // ShowAboutBox blocks until the box closes, so the click is queued beforehand and runs inside
    // the modal loop. A failed ASSERT leaves just the lambda; seen then stays false and the check
    // after the call reports it too.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<TAboutOvdBoxForm*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        QTest::mouseClick(box->CloseButton, Qt::LeftButton);
    });
    ShowAboutBox(nullptr);
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    if (const QString dir = qEnvironmentVariable("OVD_RENDER_DIR"); !dir.isEmpty()) {
        auto box = CreateForm<TAboutOvdBoxForm>();
        box->show();
        box->grab().save(dir + QStringLiteral("/about.png"));
        QTest::mouseDClick(box->VersionNumberLabel, Qt::LeftButton);
        box->VersionComboBox->view()->window()->grab().save(dir + QStringLiteral("/about-list.png"));
    }
}

}  // namespace
}  // namespace ovd

#include "AboutBoxTest.moc"
