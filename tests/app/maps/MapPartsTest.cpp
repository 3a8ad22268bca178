/*
 * Checks the parts of a map page that work without a page or a node tree: alarm frame colours and
 * blinking, the blink timer, the built-in hot-spot pictures, and the parsing and opening of web
 * links. Plain functions are run over tables of cases. The timer is fired by hand, so no test
 * waits, and the desktop's URL handlers are redirected to a recorder, so a link is seen as a call
 * rather than a started program.
 */
#include "comms/ManualTimers.h"

#include "app/model/MapModel.h"
#include "app/maps/AlarmFrame.h"
#include "app/maps/HotSpotBitmaps.h"
#include "app/maps/WebLink.h"

#include <QDesktopServices>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

TEST(AlarmFrameTest, FillsByStateAndBlinksOnlyWhileUnacknowledged)
{
    // States 4 to 6 repeat the colours of 1 to 3 and add blinking: 2 and 5 are both red, but only
    // 5 is unacknowledged. State 0 has no frame, shown by the invalid default QColor.
    const struct {
        int State;
        QColor Colour;
        bool Unacknowledged;
    } cases[] = {
        {0, QColor(), false},
        {1, QColor(Qt::yellow), false},
        {2, QColor(Qt::red), false},
        {3, QColor(Qt::magenta), false},
        {4, QColor(Qt::yellow), true},
        {5, QColor(Qt::red), true},
        {6, QColor(Qt::magenta), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlarmFrameColour(c.State), c.Colour) << c.State;
        EXPECT_EQ(IsUnacknowledgedAlarmState(c.State), c.Unacknowledged) << c.State;
        // Two ticks: an acknowledged frame stays lit, an unacknowledged one goes off and on.
        const bool once = AlarmFrameVisibleAfterTick(c.State != 0, c.State);
        // State 0 starts dark and has to stay dark through both ticks. State 5 goes lit, dark,
        // lit, while state 2 is lit throughout.
        EXPECT_EQ(once, c.State != 0 && !c.Unacknowledged) << c.State;
        EXPECT_EQ(AlarmFrameVisibleAfterTick(once, c.State), c.State != 0) << c.State;
    }
}

TEST(AlarmFrameTest, BlinkTimerTicksEveryHalfSecondUntilStopped)
{
    // Declared before the blink timer, which takes its timer from this factory, so it is destroyed
    // after it.
    TManualTimers timers;
    TBlinkTimer blink(timers.Factory());
    int ticks = 0;
    blink.SetOnTick([&ticks] { ++ticks; });
    blink.SetActive(true);
    ASSERT_TRUE(blink.IsActive());
    EXPECT_EQ(timers.At(0).LastInterval, kAlarmBlinkMs);
    timers.At(0).Fire();
    timers.At(0).Fire();
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(blink.IsActive());
    blink.SetActive(false);
    EXPECT_FALSE(blink.IsActive());
}

TEST(HotSpotBitmapsTest, EveryDefaultNameHasItsOwnPicture)
{
    // Holds the raw pixels of each picture. A set drops duplicates, so 15 entries for 15 names
    // means no two names share a drawing.
    QSet<QByteArray> drawings;
    for (const QString& name : DefaultBitmapNames()) {
        const QPixmap pixmap = LoadDefaultHotSpotBitmap(name);
        ASSERT_FALSE(pixmap.isNull()) << name.toStdString();
        const QImage image = pixmap.toImage();
        drawings.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(DefaultBitmapNames().size(), 15);
    EXPECT_EQ(drawings.size(), 15);
    EXPECT_TRUE(LoadDefaultHotSpotBitmap(QStringLiteral("Site.bmp")).isNull());
    // Found whatever the case of the name: a Belko node names its picture "DEFAULTBELKOBITMAP".
    EXPECT_EQ(LoadDefaultHotSpotBitmap(QStringLiteral("defaultmapbitmap")).toImage(),
              LoadDefaultHotSpotBitmap(QStringLiteral("DEFAULTMAPBITMAP")).toImage());
    EXPECT_EQ(LoadDefaultHotSpotBitmap(QStringLiteral("DEFAULTBELKOBITMAP")).toImage(),
              LoadDefaultHotSpotBitmap(QStringLiteral("DEFAULTBelkoBITMAP")).toImage());
    // One letter too many finds nothing, so the match is on the whole name and not on its
    // beginning.
    EXPECT_TRUE(LoadDefaultHotSpotBitmap(QStringLiteral("DEFAULTBELKOBITMAPS")).isNull());
}

TEST(WebLinkTest, OnlyWebAndMailAddressesOpen)
{
    // An empty Url means the link is refused. A link without a scheme gets http, even where a port
    // follows the host name, and a drive letter such as "C:" must not pass for a scheme.
    const struct {
        const char* Link;
        const char* Url;
    } cases[] = {
        {"http://example.com/status", "http://example.com/status"},
        {"HTTPS://example.com", "https://example.com"},
        {"mailto:ops@example.com", "mailto:ops@example.com"},
        {"  www.example.com/a  ", "http://www.example.com/a"},
        {"example.com:8080/status", "http://example.com:8080/status"},
        {"10.0.0.5", "http://10.0.0.5"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"C:\\Windows\\notepad.exe", ""},
        {"\\\\server\\share\\run.exe", ""},
        {"javascript:alert(1)", ""},
        {"smb://server/share", ""},
        {"http://", ""},
        {"mailto:", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebLinkUrl(QString::fromUtf8(c.Link)).toString(), QString::fromUtf8(c.Url)) << c.Link;
}

class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened << url; }
};

TEST(WebLinkTest, OpensThroughTheDesktopAndRefusesTheRest)
{
    // "file" is redirected too, so a file link let through by mistake would be recorded instead of
    // opened. The checks before the handlers are removed are EXPECTs, which do not leave the test
    // early, so no handler keeps pointing at the destroyed recorder.
    TUrlRecorder recorder;
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "Open");
    EXPECT_TRUE(OpenWebLink(QStringLiteral("www.example.com")));
    EXPECT_FALSE(OpenWebLink(QStringLiteral("file:///bin/sh")));
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    EXPECT_EQ(recorder.Opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com"))});
}

}  // namespace
}  // namespace ovd::test

#include "MapPartsTest.moc"
