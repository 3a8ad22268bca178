// Hints wrapped at the right edge of their window, and the shipped help page opened at the topic of
// the highlighted menu item.

#include "MainFormFixture.h"

#include "app/main/HintWidth.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Takes the pages the window asks the desktop to open instead of starting a browser.
class THelpPages : public QObject {
    Q_OBJECT
public:
    // QDesktopServices keeps one handler per URL scheme for the whole process and calls its slot
    // by name. Open must therefore stay a slot taking a QUrl, and the string here must match its
    // name.
    THelpPages() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // Gives the file scheme back to the desktop, so that later tests in the same process meet the
    // normal handling again.
    ~THelpPages() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> Urls;

public slots:
    void Open(const QUrl& url) { Urls << url; }
};

// Only explicit line breaks count as line ends here, so this measures the text as already wrapped.
// The result is in pixels of the given font, and an empty text gives 0.
int WidestLine(const QString& text, const QFont& font)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(line));
    return widest;
}

TEST(HintWidth, TextWrapsAtWordsWithinTheWidth)
{
    const QFont font;
    const QString sentence = QStringLiteral("Skip uploaded logs, they will be uploaded next time OVD2 runs.");
    // Limits are built from a measured word, so they hold with whatever font the machine has. The
    // sentence has eleven words, so three times this width cannot take it on one line.
    const int word = QFontMetrics(font).horizontalAdvance(QStringLiteral("uploaded "));
    struct {
        QString Text;
        int Width;
        QString Expected;  // empty: wrapped into several lines that fit
    } cases[] = {
        {QStringLiteral("Go to home"), 1000, QStringLiteral("Go to home")},
        {sentence, 0, sentence},
        {sentence, -5, sentence},
        {sentence, 3 * word, {}},
        {QStringLiteral("Age of Data\n(days:hrs:mins:sec)"), 1000, QStringLiteral("Age of Data\n(days:hrs:mins:sec)")},
    };
    // A width of 0 or below means no limit: the sentence comes back unchanged for 0 and for -5. A
    // break already in the text, as in the data age caption, is kept.
    for (const auto& c : cases) {
        const QString wrapped = WrapHintText(c.Text, font, c.Width);
        if (!c.Expected.isEmpty()) {
            EXPECT_EQ(wrapped, c.Expected) << c.Width;
            continue;
        }
        // More than one break means at least three lines, so a single lucky break is not enough.
        EXPECT_GT(wrapped.count(QLatin1Char('\n')), 1) << wrapped.toStdString();
        EXPECT_LE(WidestLine(wrapped, font), c.Width) << wrapped.toStdString();
        // The pattern matches spaces and line breaks alike, so both lists are equal only if the
        // words and their order survived.
        EXPECT_EQ(wrapped.split(QRegularExpression(QStringLiteral("\\s+"))),
                  c.Text.split(QRegularExpression(QStringLiteral("\\s+"))))
            << "no word lost or split";
    }
    // A word wider than the limit stands whole on its own line.
    EXPECT_EQ(WrapHintText(QStringLiteral("a Trelvancokavringuardian b"), font, word),
              QStringLiteral("a\nTrelvancokavringuardian\nb"));
}

class MainFormHelpAndHints : public MainFormTest {};

TEST_F(MainFormHelpAndHints, AHintNearTheRightEdgeWrapsToTheRoomLeftAndHidesInTime)
{
    Create();
    Form->resize(1000, 400);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QLabel* panel = Form->StatusPanel(2);
    const QString hint = QStringLiteral("The active page's status, mirrored from its browser window while that "
                                        "window's own status bar is hidden");
    panel->setToolTip(hint);

    struct {
        int FromRight;  // the cursor's distance from the window's right edge
        bool Wraps;
    } cases[] = {{150, true}, {950, false}};
    // With the window 1000 wide, 150 from the right puts the cursor at x = 850, with little room
    // for the long hint. 950 from the right puts it at x = 50, where the hint fits on one line.
    for (const auto& c : cases) {
        const QPoint inWindow(Form->width() - c.FromRight, Form->height() - 5);
        const QPoint global = Form->mapToGlobal(inWindow);
        // The event is built and sent by hand, so the test depends on neither the real cursor nor
        // the hover delay. It carries the same point twice, in the panel's coordinates and in the
        // screen's.
        QHelpEvent event(QEvent::ToolTip, panel->mapFromGlobal(global), global);
        QApplication::sendEvent(panel, &event);
        ASSERT_TRUE(QToolTip::isVisible()) << c.FromRight;
        const QString shown = QToolTip::text();
        EXPECT_EQ(shown.contains(QLatin1Char('\n')), c.Wraps) << shown.toStdString();
        // The limit is asked for the same panel and point the event carried, and the text is
        // measured in the tool tip's own font, which can differ from the panel's.
        EXPECT_LE(WidestLine(shown, QToolTip::font()), HintWidthLimit(*panel, global)) << shown.toStdString();
        // Each break replaces one space, so turning the breaks back into spaces must give the
        // original hint.
        EXPECT_EQ(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), hint);
        if (const QString dir = qEnvironmentVariable("OVD_RENDER_DIR"); !dir.isEmpty())
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible())
                    w->grab().save(dir + QStringLiteral("/hint-%1.png").arg(c.FromRight));
        QToolTip::hideText();
    }
    EXPECT_EQ(kHintHideMs, 4000);
}

TEST_F(MainFormHelpAndHints, F1OnAMenuItemOpensItsTopicOfTheShippedPage)
{
    THelpPages pages;
    Create();
    Form->show();
    const QString page = QDir(GetAppConfig().GetInstalledDirectory()).filePath(QStringLiteral("help/index.html"));

    // The Contents item opens the page without a fragment, so the whole URL equals the plain file
    // URL.
    Form->ContentsItem->trigger();
    ASSERT_EQ(pages.Urls.size(), 1);
    EXPECT_EQ(pages.Urls[0], QUrl::fromLocalFile(page));

    QMenu* file = Form->Frame()->menuBar()->findChild<QMenu*>();
    ASSERT_NE(file, nullptr);
    file->popup(QPoint(0, 0));
    file->setActiveAction(Form->LogOnItem);
    // The key goes to the open menu, with the log-on item highlighted, because the topic depends
    // on the highlighted item.
    QTest::keyClick(file, Qt::Key_F1);
    ASSERT_EQ(pages.Urls.size(), 2);
    EXPECT_EQ(pages.Urls[1].toLocalFile(), page);
    // The topic travels as the URL's fragment, so the local path above stays that of the page.
    EXPECT_EQ(pages.Urls[1].fragment(), QStringLiteral("1001"));
    file->close();

    // Every topic an item names is on the shipped page.
    QFile shipped(SourcePath("data/help/index.html"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(shipped.readAll());
    int named = 0;
    // An action without the property gives 0 and is skipped. The count below keeps the loop from
    // passing when hardly any item names a topic.
    for (const QAction* a : Form->Frame()->findChildren<QAction*>())
        if (const int context = a->property("HelpContext").toInt(); context > 0) {
            ++named;
            EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(context))) << context;
        }
    EXPECT_GE(named, 30);
}

// A desktop without a browser: the page cannot be opened, and the window says so.
TEST_F(MainFormHelpAndHints, ContentsSaysWhenNoBrowserStarts)
{
    Create();
    Form->show();
    // A handler without the slot fails every opening, as a desktop without a browser does.
    QObject noBrowser;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &noBrowser, "NoSuchSlot");
    QString said;
    // The answer is arranged before the trigger, because a modal box holds that call until it is
    // closed.
    AnswerModal([&](QWidget* w) {
        said = WindowText(w);
        ClickButton(w, "OK");
    });
    Form->ContentsItem->trigger();
    // Unregistered while the local handler object still exists, and before the checks.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(said.contains(QStringLiteral("No web browser could be started to show the help page"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("help/index.html"))) << said.toStdString();
}

}  // namespace
}  // namespace ovd::test

#include "MainFormHelpAndHintsTest.moc"
#include "TestPaths.h"
