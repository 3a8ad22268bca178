/*
 * Draws one rack of rectifiers into a bitmap, keeps it current and answers the mouse over it.
 * BuildRackImage sizes the rack and creates its widgets; UpdateRectifiers then numbers the
 * positions and sets their states, and UpdateAlarms matches alarms to those numbers, so the
 * numbering has to come first. Both compare new states with the stored ones and redraw just the
 * cells that differ. Flash redraws the flashing LEDs, and the mouse handlers use the same numbers
 * and states for clicks and hints.
 */
#include "devices/fyrna/pages/FyrnaRack.h"

#include "alarms/RpsAlarmList.h"
#include "app/controls/Meter.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/pages/FyrnaRackPictures.h"
#include "platform/Guarded.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace ovd {
namespace {

// Colours are written blue-green-red, so 0x800000 is navy and 0x0000FF is red.
constexpr unsigned kNavy = 0x800000;
constexpr unsigned kSilver = 0xC0C0C0;
constexpr unsigned kGrey = 0x808080;

// The rack's picture on the panel: shows the rack's bitmap and hands the mouse to the rack.
class TRackImage : public QWidget {
public:
    // Keeps references to the rack and its bitmap, so the widget must not outlive the rack; the
    // rack's destructor deletes it.
    TRackImage(TFyrnaRack& rack, const QPixmap& bitmap, QWidget* panel) : QWidget(panel), FRack(rack), FBitmap(bitmap)
    {
        // Without mouse tracking, move events arrive only while a button is held, and the hints
        // would not follow the pointer.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // Source and target rectangle are the same, so just the exposed part is copied, unscaled.
        painter.drawPixmap(event->rect(), FBitmap, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        RunGuarded("TFyrnaRack.RackMouseDown", [&] { FRack.RackMouseDown(*event); });
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        RunGuarded("TFyrnaRack.RackMouseMove",
                   [&] { FRack.RackMouseMove(event->position().toPoint(), event->globalPosition().toPoint()); });
    }

private:
    TFyrnaRack& FRack;
    const QPixmap& FBitmap;
};

// Magazines and columns count from 1, while the state arrays count from 0. Every index of the form
// magazine - 1 relies on this check or on a loop that stays within the same limits.
bool InBound(int magazine, int column)
{
    return magazine >= 1 && magazine <= kRackMaxMagazines && column >= 1 && column <= kRackMaxColumns;
}

}  // namespace

int TFyrnaRackLayoutView::LargestMagazineCount() const
{
    int largest = -1;
    // The clamp keeps a rack count reported by the device from running past the array. With two
    // racks of 3 and 5 magazines the result is 5; with no racks it stays -1.
    for (int i = 0; i < std::clamp(RackCount, 0, kMaxRackCount); ++i)
        largest = std::max(largest, MagazinesPerRack[static_cast<std::size_t>(i)]);
    return largest;
}

TFyrnaRackLayoutView FyrnaRackLayoutOf(const TFyrna& fyrna)
{
    TFyrnaRackLayoutView view;
    // A device without a layout gets the view's default values, so callers need no null check.
    if (const TFyrnaRackLayout* layout = fyrna.RackLayout) {
        view.Size = layout->RectifierSize;
        view.RackCount = layout->RackCount;
        view.MagazineWidth = layout->MagazineWidth;
        view.MagazinesPerRack = layout->MagazinesPerRack;
        view.Reversed = layout->RightToLeft;
    }
    return view;
}

// The rack refers to this one device object and must not outlive it. Rectifier size and magazine
// width are taken here, while MagazinesOnRack reads the layout again on each call.
TFyrnaRack::TFyrnaRack(TFyrna& fyrna, int rackNumber, QWidget& panel, std::function<void(int)> showRectifier)
    : FFyrna(fyrna), FPanel(&panel), FShowRectifier(std::move(showRectifier)), FRackNumber(rackNumber)
{
    const TFyrnaRackLayoutView layout = FyrnaRackLayoutOf(fyrna);
    FRectifierSize = layout.Size;
    FMagazineWidth = layout.MagazineWidth;
    // Until UpdateRectifiers has run, no position carries a rectifier number.
    for (auto& row : FRectifierNumbers)
        row.fill(kRackNoPosition);
}

TFyrnaRack::~TFyrnaRack()
{
    // The panel is the parent of both widgets and may have deleted them already; the guarded
    // pointers are then null and the delete does nothing.
    delete FImage.data();
    delete FBaseShape.data();
}

int TMediumRack::Columns() const
{
    // The clamp keeps loops over the columns inside the state arrays, whatever width the device
    // reports.
    return std::clamp(FMagazineWidth, 0, kRackMaxColumns);
}

std::unique_ptr<TFyrnaRack> CreateRack(TFyrna& fyrna, int rackNumber, QWidget& panel, std::function<void(int)> showRectifier)
{
    if (FyrnaRackLayoutOf(fyrna).Size == TRectifierSize::rsLarge)
        return std::make_unique<TLargeRack>(fyrna, rackNumber, panel, std::move(showRectifier));
    return std::make_unique<TMediumRack>(fyrna, rackNumber, panel, std::move(showRectifier));
}

int TFyrnaRack::MagazinesOnRack() const
{
    const TFyrnaRackLayoutView layout = FyrnaRackLayoutOf(FFyrna);
    // Rack numbers count from 1. A number outside the range has no magazines, so the update loops
    // do nothing for it.
    return FRackNumber >= 1 && FRackNumber <= kMaxRackCount ? layout.MagazinesPerRack[static_cast<std::size_t>(FRackNumber - 1)]
                                                              : 0;
}

bool TFyrnaRack::Registered() const
{
    return FFyrna.Registered;
}

QPoint TFyrnaRack::CellOrigin(int magazine, int column) const
{
    return RackCellOrigin(FRectifierSize, FMagazineCount, magazine, column);
}

std::uint8_t TFyrnaRack::PositionState(int magazine, int column) const
{
    return InBound(magazine, column) ? FPositionState[magazine - 1][column - 1] : 0;
}

std::uint8_t TFyrnaRack::LedState(int magazine, int column) const
{
    return InBound(magazine, column) ? FLedState[magazine - 1][column - 1] : 0;
}

int TFyrnaRack::RectifierNumber(int magazine, int column) const
{
    return InBound(magazine, column)
               ? FRectifierNumbers[static_cast<std::size_t>(magazine - 1)][static_cast<std::size_t>(column - 1)]
               : kRackNoPosition;
}

void TFyrnaRack::BuildRackImage()
{
    // Sized by the largest magazine count of all racks, not by this rack's own, so the racks of a
    // device come out equally high.
    const TRackImageSize size =
        RackImageSizeOf(FRectifierSize, FMagazineWidth, FyrnaRackLayoutOf(FFyrna).LargestMagazineCount());
    FWidth = size.Width;
    FHeight = size.Height;
    FMagazineCount = size.Magazines;
    FRight = FLeft + FWidth;
    FBottom = FTop + FHeight;

    // The old widgets go before the bitmap is replaced, so a rebuild does not leave two images on
    // the panel.
    delete FImage.data();
    delete FBaseShape.data();
    FBitmap = QPixmap(FWidth, FHeight);
    FBitmap.fill(ColorFromBgr(kSilver));
    {
        QPainter painter(&FBitmap);
        painter.setPen(QPen(ColorFromBgr(kNavy), 3));
        painter.setBrush(ColorFromBgr(kSilver));
        // A pen 3 wide reaches one pixel to each side of its line. At a width of 100 the edges are
        // centred on 1 and 98, so the frame covers 0 to 2 and 97 to 99 and nothing is cut off.
        painter.drawRect(1, 1, FWidth - 3, FHeight - 3);
        painter.setPen(QPen(ColorFromBgr(kNavy), 1));
        const int pitch = RackSizeDef(FRectifierSize).MagazinePitch;
        // Draws dividers between magazines, one fewer than there are magazines: four magazines get
        // three lines.
        for (int k = 1; k < FMagazineCount; ++k)
            painter.drawLine(3, pitch * k + 2, FWidth - 3, pitch * k + 2);
    }
    auto* image = new TRackImage(*this, FBitmap, FPanel);
    image->setObjectName(QStringLiteral("FyrnaRack%1").arg(FRackNumber));
    image->setGeometry(FLeft, FTop, FWidth, FHeight);
    image->show();
    FImage = image;

    // The base is 6 pixels narrower than the rack on each side; the lower limit of 1 keeps the
    // pixmap from being null on a very narrow rack.
    QPixmap base(std::max(1, FWidth - 12), kRackBaseHeight);
    base.fill(Qt::white);
    {
        QPainter painter(&base);
        painter.setPen(QPen(ColorFromBgr(kNavy), 3));
        painter.drawRect(1, 1, base.width() - 3, base.height() - 3);
    }
    FBaseShape = new QLabel(FPanel);
    FBaseShape->setPixmap(base);
    FBaseShape->setGeometry(FLeft + 6, FBottom, base.width(), kRackBaseHeight);
    FBaseShape->show();

    // Forgets the position of the last hint, which belonged to the old image.
    FHintMagazine = -1;
    FHintColumn = -1;
}

void TFyrnaRack::Repaint(QPoint cell)
{
    if (FImage) {
        const TRackSizeDef& def = RackSizeDef(FRectifierSize);
        // Only the cell is scheduled for repainting, with a pixel around it for lines on its
        // border.
        FImage->update(QRect(cell, QSize(def.CellWidth, def.CellHeight)).adjusted(-1, -1, 1, 1));
    }
}

void TFyrnaRack::SetRectifierState(int magazine, int column, int rectifierNumber)
{
    if (!InBound(magazine, column))
        return;
    // Without data the LED decides: a lit one means alarmed without data, otherwise the position
    // is empty. A rectifier that has values overrides this with running or shut down.
    std::uint8_t state = FLedState[magazine - 1][column - 1] != 0 ? kRackAlarmedWithoutData : kRackEmpty;
    const TFyrnaRectifiers* rectifiers = FFyrna.Rectifiers;
    if (Registered() && rectifiers && rectifierNumber <= rectifiers->GetCount()) {
        const TFyrnaRectifier* rectifier = rectifiers->GetRectifier(rectifierNumber);
        if (rectifier && rectifier->HasValues())
            state = rectifier->IsShutDown() ? kRackShutDown : kRackRunning;
    }
    if (state == FPositionState[magazine - 1][column - 1])
        return;
    FPositionState[magazine - 1][column - 1] = state;
    DrawPosition(magazine, column);
    // Drawing the position paints over the LED, so a lit one has to be put back.
    if (FLedState[magazine - 1][column - 1] != 0)
        DrawLed(magazine, column);
}

void TFyrnaRack::DrawPosition(int magazine, int column)
{
    if (!InBound(magazine, column) || FBitmap.isNull())
        return;
    ++FCellsDrawn;
    const std::uint8_t state = FPositionState[magazine - 1][column - 1];
    const TRackSizeDef& def = RackSizeDef(FRectifierSize);
    const QPoint cell = CellOrigin(magazine, column);
    const TFyrnaRackPictures& pictures = FyrnaRackPictures();
    QPainter painter(&FBitmap);
    const QRect rect(cell, QSize(def.CellWidth, def.CellHeight));
    if (FRectifierSize == TRectifierSize::rsMarsuV || FRectifierSize == TRectifierSize::rsMarsuH) {
        const std::vector<QPixmap>& list =
            FRectifierSize == TRectifierSize::rsMarsuV ? pictures.SurrowVImgLst : pictures.SurrowHImgLst;
        painter.fillRect(rect, ColorFromBgr(kSilver));
        // Indexed by the position state, so this table has to change together with the state
        // codes.
        static constexpr int kImageOf[] = {1, 6, 2, 2};
        painter.drawPixmap(cell, list[static_cast<std::size_t>(kImageOf[state])]);
        if (state == kRackShutDown)
            painter.drawPixmap(cell, list[3]);
    } else {
        // An empty position, or one without a picture for its size, falls through to the plain
        // silver fill.
        const QPixmap* picture =
            state == kRackEmpty ? nullptr : pictures.RectifierPicture(FRectifierSize, state == kRackRunning);
        if (picture) {
            painter.drawPixmap(cell, *picture);
        } else {
            painter.fillRect(rect, ColorFromBgr(kSilver));
            // The fill also wipes the divider at the bottom of the cell, so it is drawn again
            // across the inner width of the rack. A cell at y 42 with a height of 40 gets its line
            // at 81.
            if (FRectifierSize == TRectifierSize::rsLarge) {
                painter.setPen(ColorFromBgr(kNavy));
                const int y = cell.y() + def.CellHeight - 1;
                painter.drawLine(3, y, FWidth - 3, y);
            }
        }
    }
    painter.end();
    Repaint(cell);
}

void TFyrnaRack::DrawLed(int magazine, int column)
{
    if (!InBound(magazine, column) || FBitmap.isNull())
        return;
    // A reference, so the choices further down see a state changed here. An empty position whose
    // LED lights becomes alarmed without data, and goes back to empty when the LED clears; the
    // state is stored before DrawPosition, which reads it from the array.
    std::uint8_t& position = FPositionState[magazine - 1][column - 1];
    const std::uint8_t led = FLedState[magazine - 1][column - 1];
    if (led != 0 && position == kRackEmpty) {
        position = kRackAlarmedWithoutData;
        DrawPosition(magazine, column);
    } else if (led == 0 && position == kRackAlarmedWithoutData) {
        position = kRackEmpty;
        DrawPosition(magazine, column);
    }
    QColor colour = RackLedColor(led, FFlashPhase);
    // An LED that would be silver is drawn grey on these two states, so that it stays visible on
    // the large rectifier's picture.
    if (FRectifierSize == TRectifierSize::rsLarge && colour == ColorFromBgr(kSilver)
        && (position == kRackAlarmedWithoutData || position == kRackShutDown))
        colour = ColorFromBgr(kGrey);
    const QPoint cell = CellOrigin(magazine, column);
    const TFyrnaRackPictures& pictures = FyrnaRackPictures();
    switch (FRectifierSize) {
    case TRectifierSize::rsMedium:
    case TRectifierSize::rsLarge: {
        // Each case opens its own painter after the DrawPosition calls, since a pixmap can have
        // only one active painter at a time.
        QPainter painter(&FBitmap);
        painter.setPen(colour);
        for (const QLine& stroke : RackLedStrokes(FRectifierSize, cell))
            painter.drawLine(stroke);
        break;
    }
    case TRectifierSize::rsTovik: {
        QPainter painter(&FBitmap);
        // The LED area is cleared first so that nothing of the previous image shows through. Red
        // takes image 3 and yellow image 2; any other colour shows image 1 on a running rectifier
        // and image 0 elsewhere.
        painter.fillRect(QRect(cell + QPoint(1, 18), QSize(5, 5)), ColorFromBgr(kSilver));
        std::size_t image = 0;
        if (colour == ColorFromBgr(0x0000FF))
            image = 3;
        else if (colour == ColorFromBgr(0x00FFFF))
            image = 2;
        else if (position == kRackRunning)
            image = 1;
        painter.drawPixmap(cell + QPoint(1, 18), pictures.LEDTovikImages[image]);
        break;
    }
    case TRectifierSize::rsMarsuV:
    case TRectifierSize::rsMarsuH: {
        // Overlays add to what is already there, so the whole cell is redrawn first to remove
        // those of the previous LED state.
        DrawPosition(magazine, column);
        const std::vector<QPixmap>& list =
            FRectifierSize == TRectifierSize::rsMarsuV ? pictures.SurrowVImgLst : pictures.SurrowHImgLst;
        QPainter painter(&FBitmap);
        if (position == kRackAlarmedWithoutData)
            painter.drawPixmap(cell, list[6]);
        else if (position == kRackShutDown)
            painter.drawPixmap(cell, list[3]);
        if (led == 1 || led == 4)
            painter.drawPixmap(cell, list[4]);
        else if (led == 2 || led == 5)
            painter.drawPixmap(cell, list[5]);
        break;
    }
    case TRectifierSize::rsKremm:
        break;
    }
    Repaint(cell);
}

void TFyrnaRack::ClearAbove(int magazines)
{
    // Clears positions above the rack's current magazine count, so magazines that have left the
    // layout do not keep their old pictures. Cells already clear are skipped and not redrawn.
    for (int m = std::max(magazines, 0) + 1; m <= kRackMaxMagazines; ++m) {
        for (int c = 1; c <= Columns(); ++c) {
            if (FLedState[m - 1][c - 1] == 0 && FPositionState[m - 1][c - 1] == 0)
                continue;
            FLedState[m - 1][c - 1] = 0;
            FPositionState[m - 1][c - 1] = 0;
            DrawPosition(m, c);
        }
    }
}

void TFyrnaRack::UpdateRectifiers()
{
    const TFyrnaRackLayoutView layout = FyrnaRackLayoutOf(FFyrna);
    const TFyrnaRectifiers* rectifiers = FFyrna.Rectifiers;
    // Numbers come before states because the loop below looks up each position's rectifier by
    // them. Without a rectifier list the two counts are passed as 0.
    FRectifierNumbers = Numbering({
        .Size = FRectifierSize,
        .RackNumber = FRackNumber,
        .MagazineWidth = FMagazineWidth,
        .MagazinesPerRack = layout.MagazinesPerRack,
        .RectifiersPerUnit = rectifiers ? rectifiers->GetRectifiersPerUnit() : 0,
        .MaxRectifiers = rectifiers ? rectifiers->GetMaxRectifiers() : 0,
    });
    const int magazines = std::min(MagazinesOnRack(), kRackMaxMagazines);
    for (int m = 1; m <= magazines; ++m) {
        for (int c = 1; c <= Columns(); ++c)
            SetRectifierState(m, c, RectifierNumber(m, c));
    }
    ClearAbove(magazines);
}

void TFyrnaRack::UpdateAlarms(bool flashPhase)
{
    // Set before any drawing, because DrawLed takes the LED colour from this phase.
    FFlashPhase = flashPhase;
    // Starts with every LED off, so an alarm that has left the list, or a missing list, turns its
    // LED off in the comparison below.
    std::uint8_t leds[kRackMaxMagazines][kRackMaxColumns]{};
    if (const TRpsAlarmList* list = FFyrna.GetRpsAlarmList()) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const auto* alarm = dynamic_cast<const TRectifierAlarm*>(list->GetAlarm(i));
            if (!alarm)
                continue;
            for (int m = 1; m <= kRackMaxMagazines; ++m) {
                for (int c = 1; c <= Columns(); ++c) {
                    // With several alarms on one rectifier the highest state code wins: codes 1
                    // and 2 give 2, and a later 4 replaces both.
                    if (RectifierNumber(m, c) == alarm->RectifierNumber())
                        leds[m - 1][c - 1] = std::max(leds[m - 1][c - 1], alarm->GetStateImageIndex());
                }
            }
        }
    }
    const int magazines = std::min(MagazinesOnRack(), kRackMaxMagazines);
    for (int m = 1; m <= magazines; ++m) {
        for (int c = 1; c <= Columns(); ++c) {
            if (leds[m - 1][c - 1] == FLedState[m - 1][c - 1])
                continue;
            // Stored before the call, since DrawLed reads the LED state from the array.
            FLedState[m - 1][c - 1] = leds[m - 1][c - 1];
            DrawLed(m, c);
        }
    }
}

void TFyrnaRack::Flash(bool flashPhase)
{
    FFlashPhase = flashPhase;
    const int magazines = std::min(MagazinesOnRack(), kRackMaxMagazines);
    for (int m = 1; m <= magazines; ++m) {
        for (int c = 1; c <= Columns(); ++c) {
            // Codes 4 and 5 are the flashing ones; steady LEDs are left alone to avoid needless
            // drawing.
            if (FLedState[m - 1][c - 1] == 4 || FLedState[m - 1][c - 1] == 5)
                DrawLed(m, c);
        }
    }
}

TFyrnaRack::THit TFyrnaRack::HitTest(QPoint point, int defaultMagazine, int defaultColumn) const
{
    const TRackHit position = RackHitTest(FRectifierSize, FMagazineCount, MagazinesOnRack(), FMagazineWidth, point,
                                          {.Magazine = defaultMagazine, .Column = defaultColumn});
    THit hit{.Column = position.Column, .Magazine = position.Magazine};
    if (position.InPosition) {
        hit.RectifierNumber = RectifierNumber(position.Magazine, position.Column);
        const TFyrnaRectifiers* rectifiers = FFyrna.Rectifiers;
        // A position can have a number beyond the rectifiers the device reports, so the number
        // must lie within 1 and the count. A true flag also implies that the rectifier list
        // exists.
        hit.IsRectifier = rectifiers && hit.RectifierNumber >= 1 && hit.RectifierNumber <= rectifiers->GetCount();
    }
    return hit;
}

void TFyrnaRack::RackMouseDown(QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || !Registered())
        return;
    const THit hit = HitTest(event.position().toPoint());
    // A click on an empty position or a blank panel does nothing, in line with the hints, which
    // offer a click only for positions that are not empty.
    if (hit.IsRectifier && PositionState(hit.Magazine, hit.Column) != kRackEmpty && FShowRectifier)
        FShowRectifier(hit.RectifierNumber);
}

void TFyrnaRack::RackMouseMove(QPoint point, QPoint globalPoint)
{
    if (!Registered() || !FImage)
        return;
    const THit hit = HitTest(point, FHintMagazine, FHintColumn);
    QString text;
    if (hit.Column == 0) {
    } else if (hit.IsRectifier) {
        // The list needs no null check here, because HitTest sets IsRectifier only when it exists.
        const TFyrnaRectifier* rectifier = FFyrna.Rectifiers->GetRectifier(hit.RectifierNumber);
        if (!rectifier)
            text.clear();
        else if (!rectifier->IsMagazineFitted())
            text = TranslateFormat(QStringLiteral("Magazine %d is not enabled on this rack"), {hit.Magazine});
        else if (PositionState(hit.Magazine, hit.Column) != kRackEmpty)
            text = TranslateFormat(QStringLiteral("Click here to view rectifier %s "), {rectifier->Name()});
        else
            text = TranslateFormat(QStringLiteral("Rectifier %s not fitted."), {rectifier->Name()});
    } else {
        text = TranslateText(QStringLiteral("Blank panel."));
    }
    // The text appears on a further move within the same position. The first move into another one
    // hides the old hint and remembers the new place, so a hint never lingers over the wrong
    // rectifier.
    if (hit.Magazine == FHintMagazine && hit.Column == FHintColumn) {
        FImage->setToolTip(text);
        if (!text.isEmpty())
            QToolTip::showText(globalPoint, text, FImage);
        return;
    }
    QToolTip::hideText();
    FImage->setToolTip(QString());
    FHintMagazine = hit.Magazine;
    FHintColumn = hit.Column;
}

}  // namespace ovd
