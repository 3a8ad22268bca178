// Pictures of a browser window for looking at (both parts, tree only, map editing, alarm marks);
// written only when OVD_RENDER_DIR names a directory.

#include "BrowserFixture.h"

#include "app/browser/TreeImages.h"

#include <QDir>
#include <QPainter>

namespace ovd::test {
namespace {

// Sets up one browser window, brings it into several states in turn and saves a picture of each,
// then draws the tree's images in a strip. The checks cover only that editing starts and the files
// are written; what the pictures show is left to the eye.
class RenderBrowserTest : public BrowserFixture {};

TEST_F(RenderBrowserTest, WritesPictures)
{
    const QString dir = qEnvironmentVariable("OVD_RENDER_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    QDir().mkpath(dir);
    TMDIContainerForm& window = NewWindow();
    window.SubWindow()->setGeometry(0, 0, 900, 560);
    TBrowserForm& form = window.BrowserForm();
    form.TreeView->expandAll();
    form.Browser().GoToNodePath(QStringLiteral("\\Site\\North\\Rps B"));
    GetRpsList().FindRps(101)->SetStatusText(QStringLiteral("Comms Disabled"));
    auto save = [&](const char* name) {
        // Pending layout and paint events must run first, or the grab could show the previous
        // state.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.SubWindow()->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name)));
    };
    save("browser-both.png");
    form.SetViewLayout(TBrowserForm::vlTreeOnly);
    save("browser-tree-only.png");
    form.SetViewLayout(TBrowserForm::vlBoth);
    ASSERT_TRUE(Main->SetEditLayoutMode(true));
    form.Browser().GoToNodePath(QStringLiteral("\\Site\\North"));
    save("browser-edit.png");
    // Set before edit mode is left, in case that opens a box.
    Answer(QStringLiteral("No"));
    Main->SetEditLayoutMode(false);
    for (const char* path : {"\\Site", "\\Site\\South", "\\Site\\South\\Rps C"})
        Node(QString::fromLatin1(path)).AlarmState = 6;
    Node(QStringLiteral("\\Site\\Rps A")).AlarmState = 2;
    Node(QStringLiteral("\\Site\\North")).AlarmState = 1;
    Node(QStringLiteral("\\Site\\North\\Rps B")).AlarmState = 1;
    form.TreeView->collapseItem(Item(form, QStringLiteral("\\Site\\North")));
    // The alarm states above are plain field assignments that tell the tree nothing, so the marks
    // have to be refreshed before the picture.
    form.RefreshAlarmMarks();
    save("browser-alarms.png");
    // The tree's images and the alarm marks, three times their size.
    QPixmap strip(24 * 16 * 3, 16 * 3);
    strip.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is saved.
        QPainter p(&strip);
        // The strip has 24 cells of 48 pixels, 1152 in all: the tree images first, then the four
        // marks from cell kTreeImageCount on.
        for (int i = 0; i < kTreeImageCount; ++i)
            p.drawPixmap(i * 48, 0, TreeImages()[i].pixmap(16, 16).scaled(48, 48));
        for (int i = 0; i < 4; ++i)
            p.drawPixmap((kTreeImageCount + i) * 48, 0, AlarmMarkImage(kMarkMinor + i).scaled(48, 48));
    }
    EXPECT_TRUE(strip.save(dir + QStringLiteral("/tree-images.png")));
    window.SubWindow()->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Main->grab().save(dir + QStringLiteral("/main-maximised.png")));
}

}  // namespace
}  // namespace ovd::test
