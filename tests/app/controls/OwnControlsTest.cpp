// The device pages' own controls: the word-wrapped speed button, the combo box that reports its
// list closing, the picker's frame, the state LED and the arrow.

#include "app/controls/Arrow.h"
#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "app/controls/OurSpeedButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(OurSpeedButton, AFlatWrappedButtonLaysItsCaptionOutWithinTheMarginsAndSpacing)
{
    TOurSpeedButton button;
    button.resize(80, 60);
    button.SetFlat(true);
    button.SetWordWrap(true);
    button.SetWordWrapMargin(16);
    button.setText(QStringLiteral("Battery Current Limit"));
    const TButtonGlyphLayout layout = button.CurrentLayout();
    // 78 inside the flat border, less 2 x 16, less the spacing of 4.
    EXPECT_EQ(layout.MeasureWidth, 42);
    // Lines break between words; a word wider than the space stands out of it alone.
    int widestWord = 0;
    for (const QString& word : button.text().split(' '))
        widestWord = std::max(widestWord, button.fontMetrics().horizontalAdvance(word));
    // The text may be as wide as the 42 pixels of wrapping width, or as its widest word if that is
    // wider in the font in use, with one pixel for rounding.
    EXPECT_LE(layout.TextBounds.width(), std::max(42, widestWord + 1));
    EXPECT_GE(layout.TextBounds.height(), 2 * button.fontMetrics().height()) << "several lines";

    button.SetWordWrap(false);
    // Without wrapping the same caption is one line, whatever its width.
    EXPECT_EQ(button.CurrentLayout().TextBounds.height(), button.fontMetrics().height());

    // A glyph beside the text takes its width from the wrapping width too.
    button.SetWordWrap(true);
    QPixmap glyph(12, 12);
    glyph.fill(Qt::red);
    button.setIcon(QIcon(glyph));
    button.setIconSize(glyph.size());
    // The 12 pixels of the glyph come off the 42, which leaves 30. With the glyph on top, below,
    // it takes height and not width, and the 42 are back.
    EXPECT_EQ(button.CurrentLayout().MeasureWidth, 30);
    button.SetLayout(TButtonLayout::blGlyphTop);
    EXPECT_EQ(button.CurrentLayout().MeasureWidth, 42);
}

TEST(OurSpeedButton, ADisabledButtonDrawsItsCaptionEmbossed)
{
    TOurSpeedButton button;
    button.resize(80, 60);
    button.SetFlat(true);
    button.SetWordWrap(true);
    button.setText(QStringLiteral("Battery Current Limit"));
    // Magenta and cyan occur nowhere else in the button, so finding them in a picture proves that
    // the light and the dark role were used. Setting a role without naming a group sets it for the
    // disabled group too, which the second picture needs.
    QPalette palette = button.palette();
    palette.setColor(QPalette::Light, QColor(0xFF, 0, 0xFF));
    palette.setColor(QPalette::Dark, QColor(0, 0xFF, 0xFF));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    button.setPalette(palette);
    // Counts exact matches only; pixels blended at the edge of a letter do not count.
    const auto countColour = [](const QImage& image, QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    };
    QImage enabled = button.grab().toImage();
    EXPECT_EQ(countColour(enabled, QColor(0xFF, 0, 0xFF)), 0);
    // Nothing but the enabled state changes between the two pictures, so the emboss comes from
    // that alone.
    button.setEnabled(false);
    QImage disabled = button.grab().toImage();
    EXPECT_GT(countColour(disabled, QColor(0xFF, 0, 0xFF)), 0) << "the highlight";
    EXPECT_GT(countColour(disabled, QColor(0, 0xFF, 0xFF)), 0) << "the shadow";
}

TEST(OurComboBox, TheCloseUpComesBeforeTheChoiceByMouseAndByKeyboard)
{
    TOurComboBox combo;
    combo.addItems({"one", "two", "three"});
    combo.show();
    // The list opens relative to the window, and the clicks below need its items laid out on the
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    QStringList log;
    combo.OnDropDown = [&] { log << "dropdown"; };
    // The index is read while the list closes, so the log shows whether the choice was already
    // made by then.
    combo.OnCloseUp = [&] { log << QStringLiteral("closeup %1").arg(combo.currentIndex()); };
    QObject::connect(&combo, &QComboBox::activated, [&](int index) { log << QStringLiteral("activated %1").arg(index); });

    // A release right after the list opened would be taken for the end of the click that opened it.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    combo.showPopup();
    QCoreApplication::processEvents();
    EXPECT_TRUE(combo.IsDroppedDown());
    QAbstractItemView* view = combo.view();
    // The third row's vertical centre in the viewport's coordinates, which is what the mouse calls
    // below expect.
    const QPoint item(4, view->visualRect(combo.model()->index(2, 0)).center().y());
    QTest::mouseMove(view->viewport(), item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item);
    // The interval belongs to the whole application, so it is put back before the checks and later
    // tests see the usual one.
    QApplication::setDoubleClickInterval(doubleClick);
    // The close-up still sees index 0, and only afterwards is item 2 reported. A handler that
    // needs the new choice must wait for the activation.
    EXPECT_EQ(log, (QStringList{"dropdown", "closeup 0", "activated 2"}));
    EXPECT_FALSE(combo.IsDroppedDown());

    log.clear();
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_F4);
    QTest::keyClick(combo.view(), Qt::Key_Escape);
    // Escape closes the list without a choice: a close-up with the index as it was, and no
    // activation after it.
    EXPECT_EQ(log, (QStringList{"dropdown", "closeup 2"}));
}

TEST(OurDateTimePicker, TheFrameShowsOnlyInAColourOtherThanTheFont)
{
    TOurDateTimePicker picker;
    picker.resize(150, 24);
    picker.show();
    // A child widget counts as visible only when its parents are shown, so without this the checks
    // for visible bars could not pass.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    QFrame* top = picker.Bar(TOurDateTimePicker::bTop);
    EXPECT_FALSE(top->isVisible()) << "at creation the colour is the font's";

    picker.SetOurColor(Qt::red);
    // The frame is made of four separate bars, and a colour that differs from the text shows them
    // all.
    for (auto bar : {TOurDateTimePicker::bTop, TOurDateTimePicker::bBottom, TOurDateTimePicker::bLeft,
                     TOurDateTimePicker::bRight})
        EXPECT_TRUE(picker.Bar(bar)->isVisible());
    EXPECT_EQ(top->height(), 1);
    EXPECT_EQ(picker.Bar(TOurDateTimePicker::bLeft)->width(), 1);
    picker.SetOurBevelWidth(2);
    EXPECT_EQ(top->height(), 2);
    // The bar ends OurBevelPos above the lower edge of the contents. QRect::bottom() is the last
    // row inside the rectangle, hence the 1 added to get the edge itself.
    EXPECT_EQ(picker.Bar(TOurDateTimePicker::bBottom)->y() + 2 + picker.OurBevelPos(), picker.contentsRect().bottom() + 1);

    // Back to the text's colour hides the frame again, so the rule holds for later changes and not
    // just at creation.
    picker.SetOurColor(picker.palette().color(QPalette::Text));
    EXPECT_FALSE(top->isVisible());
}

TEST(LedSpeedButtonState, TheGlyphIsTheStatesLedAndIsReloadedOnlyOnAChange)
{
    std::vector<QPixmap> images;
    // Image i is filled with red 30 x i, so one pixel of the button's icon tells which image was
    // loaded: 0 for the first, 60 for image 2, 180 for image 6.
    for (int i = 0; i < 7; ++i) {
        QPixmap p(8, 8);
        p.fill(QColor(i * 30, 0, 0));
        images.push_back(p);
    }
    QToolButton button;
    TLedSpeedButtonState led(button, images);
    EXPECT_EQ(button.icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(0, 0, 0));
    led.SetState(9);  // Locked: image 6
    EXPECT_EQ(button.icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(180, 0, 0));
    // A newly set icon would bring a new cache key, so an equal key after the same state shows
    // that the icon was left alone.
    const qint64 key = button.icon().cacheKey();
    led.SetState(9);
    EXPECT_EQ(button.icon().cacheKey(), key);
    led.SetState(15);  // Not Triggered: image 2
    EXPECT_EQ(button.icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(60, 0, 0));
}

TEST(Arrow, SizesFollowDirectionAndTheHeadAngleIsBounded)
{
    TArrow arrow;
    EXPECT_EQ(arrow.size(), QSize(54, 11));
    arrow.SetLineDirection(TLineDirection::ldUp);
    // Turning the arrow from level to upright swaps width and height, 54 x 11 to 11 x 54; dropping
    // the head then narrows it to 6 and leaves the length.
    EXPECT_EQ(arrow.size(), QSize(11, 54));
    EXPECT_NEAR(arrow.HeadLength(), 9.6, 0.05);
    arrow.SetArrowHead(false);
    EXPECT_EQ(arrow.size(), QSize(6, 54));
    arrow.SetArrowHead(true);

    // An angle out of range is refused, not clamped, and the former 70 stays in force.
    EXPECT_THROW(arrow.SetArrowHeadAngle(85), EPropertyError);
    EXPECT_EQ(arrow.ArrowHeadAngle(), 70);
    try {
        arrow.SetArrowHeadAngle(9);
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Text(), "Arrow head angle must be between 10 and 80.");
    }
    // The limits themselves are allowed: 9 was refused, 10 is taken.
    arrow.SetArrowHeadAngle(10);
    EXPECT_EQ(arrow.ArrowHeadAngle(), 10);

    // Resizing sets the length.
    arrow.show();
    arrow.resize(11, 80);
    // The line is 4 shorter than the control: 80 - 4 = 76.
    EXPECT_EQ(arrow.LineLength(), 76);
}

TEST(Arrow, TheHeadPointsTheWayOfTheDirection)
{
    // One direction with a pixel on the head's tip and one at the far end of the line. The pens
    // for head and line differ in colour, so a head drawn at the wrong end swaps red and blue.
    struct TCase {
        TLineDirection Direction;
        QPoint Tip;
        QPoint Tail;
    };
    for (const TCase& c : {TCase{TLineDirection::ldRight, {49, 5}, {0, 5}}, TCase{TLineDirection::ldLeft, {1, 5}, {50, 5}},
                           TCase{TLineDirection::ldDown, {5, 49}, {5, 0}}, TCase{TLineDirection::ldUp, {5, 1}, {5, 50}}}) {
        TArrow arrow;
        arrow.SetLineDirection(c.Direction);
        // A white filling keeps the inside of the head from being taken for either pen.
        arrow.SetBrush(Qt::white);
        arrow.SetArrowHeadPen(QPen(Qt::red));
        arrow.SetLinePen(QPen(Qt::blue));
        const QImage image = arrow.grab().toImage();
        EXPECT_EQ(image.pixelColor(c.Tip), QColor(Qt::red)) << static_cast<int>(c.Direction);
        EXPECT_EQ(image.pixelColor(c.Tail), QColor(Qt::blue)) << static_cast<int>(c.Direction);
    }
}

}  // namespace
}  // namespace ovd

namespace ovd {
namespace {

// With OVD_RENDER_DIR set, the controls are drawn there for a person to look at.
TEST(OwnControls, Render)
{
    const QString dir = qEnvironmentVariable("OVD_RENDER_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    // The controls made below are children of the sheet, which deletes them when it goes out of
    // scope.
    QWidget sheet;
    sheet.resize(420, 200);
    int x = 10;
    for (TLineDirection d : {TLineDirection::ldUp, TLineDirection::ldDown, TLineDirection::ldLeft, TLineDirection::ldRight}) {
        auto* arrow = new TArrow(&sheet);
        arrow->SetLineDirection(d);
        arrow->SetBrush(Qt::black);
        arrow->move(x, 10);
        // The width is read after the direction is set, as it depends on it: 11 for the upright
        // arrows and 54 for the level ones, which puts them at x = 10, 31, 52 and 116.
        x += arrow->width() + 10;
    }
    // The same button enabled and disabled side by side, to compare the plain caption with the
    // embossed one.
    for (bool enabled : {true, false}) {
        auto* button = new TOurSpeedButton(&sheet);
        button->setGeometry(enabled ? 200 : 290, 10, 80, 60);
        button->SetFlat(true);
        button->SetWordWrap(true);
        button->SetWordWrapMargin(16);
        button->setText(QStringLiteral("Battery Current Limit"));
        button->setEnabled(enabled);
    }
    int y = 90;
    // Black is the usual text colour of a light palette, where the first picker shows no frame;
    // the green and the red one do.
    for (QColor colour : {QColor(Qt::black), QColor(0, 0x80, 0), QColor(Qt::red)}) {
        auto* picker = new TOurDateTimePicker(&sheet);
        picker->setGeometry(200, y, 150, 24);
        picker->SetOurColor(colour);
        y += 34;
    }
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QPixmap picture = sheet.grab();
    EXPECT_TRUE(picture.save(dir + QStringLiteral("/own-controls.png")));
    // The enlarged copy repeats pixels instead of smoothing them, so one-pixel lines can be
    // judged.
    EXPECT_TRUE(picture.scaled(picture.size() * 3).save(dir + QStringLiteral("/own-controls-x3.png")));
}

}  // namespace
}  // namespace ovd
