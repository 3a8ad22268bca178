/*
 * Draws one hot-spot definition as three sibling widgets on the page and carries user actions back
 * to the definition or its node. Layout derives the geometry from the definition and the page's
 * picture area, so the page must place its picture first. Alarm changes go through
 * UpdateAlarmFrame, blink ticks through ToggleAlarmFrame. The definition is borrowed and has to
 * outlive its use here, while the widgets are deleted with this object.
 */
#include "app/maps/HotSpot.h"

#include "app/model/MapModel.h"
#include "app/maps/AlarmFrame.h"
#include "app/maps/HotSpotBitmaps.h"
#include "app/maps/HotSpotFrm.h"
#include "app/maps/MapColours.h"
#include "app/maps/MapGeometry.h"
#include "app/maps/MapItemControl.h"
#include "core/UserMessages.h"

#include <QFileInfo>
#include <QPointer>

namespace ovd {
namespace {

void SetFill(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace

THotSpot::THotSpot(THotSpotForm& page, TMapHotSpotDef& def) : TMapItem(page), FDef(&def)
{
    AlarmFrame = new QLabel(&page);
    AlarmFrame->hide();
    HotSpotImage = new TMapItemControl(&page);
    HotSpotImage->setScaledContents(true);
    HotSpotImage->hide();
    HotSpotLabel = new TMapItemControl(&page);
    WireControl(*HotSpotImage);
    WireControl(*HotSpotLabel);
    // Each raise puts a widget above its siblings, so this order leaves the caption on top and the
    // frame at the bottom.
    AlarmFrame->raise();
    HotSpotImage->raise();
    HotSpotLabel->raise();
    HotSpotLabel->show();
    UpdateCursors();
    Layout();
    UpdateAlarmFrame();
}

// The page is the widgets' Qt parent and would keep them until its own end; deleting them here
// lets a single hot spot disappear at once.
THotSpot::~THotSpot()
{
    delete AlarmFrame;
    delete HotSpotImage;
    delete HotSpotLabel;
}

TNode* THotSpot::Node() const
{
    return FDef->Node;
}

void THotSpot::LoadPicture()
{
    const QString path = FDef->GetBitmapPath();
    // A loaded picture is kept until the path changes. A failed load is tried again at each
    // layout, so a file that turns up later is still shown.
    if (path == FLoadedPicture && (FHasPicture || path.isEmpty()))
        return;
    FLoadedPicture = path;
    QPixmap picture = LoadDefaultHotSpotBitmap(path);
    if (picture.isNull() && !path.isEmpty() && !IsDefaultBitmapName(path) && QFileInfo::exists(path))
        picture.load(path);
    FHasPicture = !picture.isNull();
    HotSpotImage->setPixmap(picture);
}

void THotSpot::Layout()
{
    HotSpotLabel->setText(Node() ? Node()->GetDisplayCaption() : FDef->Name);
    HotSpotLabel->setFont(StreamingFontToQFont(FDef->Font));
    QPalette palette = HotSpotLabel->palette();
    palette.setColor(QPalette::WindowText, ColourToQColor(FDef->Font.Colour));
    HotSpotLabel->setPalette(palette);
    if (FDef->Transparent)
        HotSpotLabel->setAutoFillBackground(false);
    else
        SetFill(*HotSpotLabel, ColourToQColor(FDef->Colour));
    // Has to follow the text and font, because the layout below works from the caption's final
    // size.
    HotSpotLabel->adjustSize();

    LoadPicture();
    const QSize pictureSize = FHasPicture ? HotSpotImage->pixmap().size() : QSize();
    const THotSpotGeometry g =
        LayoutHotSpot(FPage.PictureArea(), FDef->X, FDef->Y, HotSpotLabel->size(), pictureSize, FDef->Scale);
    HotSpotLabel->setGeometry(g.Caption);
    if (FHasPicture) {
        HotSpotImage->setGeometry(g.Picture);
        HotSpotImage->show();
    } else {
        HotSpotImage->setGeometry(QRect(g.Caption.topLeft(), QSize(0, 0)));
        HotSpotImage->hide();
    }
    // Set even while the frame is hidden, so that a later alarm shows it in the right place.
    AlarmFrame->setGeometry(g.Frame);
}

void THotSpot::UpdateAlarmFrame()
{
    const int state = Node() ? Node()->AlarmState : 0;
    const QColor colour = AlarmFrameColour(state);
    // State 0, which also stands for a definition without a node, has no valid colour and so no
    // frame.
    if (!colour.isValid()) {
        AlarmFrame->hide();
        return;
    }
    SetFill(*AlarmFrame, colour);
    AlarmFrame->show();
}

void THotSpot::ToggleAlarmFrame()
{
    const int state = Node() ? Node()->AlarmState : 0;
    // isHidden tells the frame's own state, whereas isVisible would also be false while the page
    // itself is not shown.
    const bool visible = !AlarmFrame->isHidden();
    if (AlarmFrameVisibleAfterTick(visible, state) == visible)
        return;
    if (visible)
        AlarmFrame->hide();
    else
        UpdateAlarmFrame();
}

void THotSpot::Open()
{
    // The browser replaces this page when it navigates: not from inside the page's own event.
    QPointer<THotSpotForm> page(&FPage);
    TNode* node = Node();
    if (!node)
        return;
    QMetaObject::invokeMethod(
        &FPage,
        [page, node] {
            if (page && page->Browser())
                page->Browser()->GoToNode(*node);
        },
        Qt::QueuedConnection);
}

void THotSpot::UpdateCursors()
{
    const Qt::CursorShape shape = FEditMode && FPage.IsPlacingNewItem() ? Qt::DragMoveCursor : Qt::PointingHandCursor;
    HotSpotImage->setCursor(shape);
    HotSpotLabel->setCursor(shape);
}

QPoint THotSpot::Corner() const
{
    return HotSpotLabel->pos();
}

void THotSpot::StorePosition(QPoint mapPosition)
{
    FDef->X = mapPosition.x();
    FDef->Y = mapPosition.y();
}

void THotSpot::ShowMenu(QPoint globalPos)
{
    FPage.ShowHotSpotMenu(*this, globalPos);
}

void THotSpot::StartRename()
{
    // The callback holds this object, so the page has to drop an open edit before it deletes the
    // hot spot.
    FPage.StartInlineEdit(HotSpotLabel->geometry(), HotSpotLabel->text(),
                          [this](const QString& name) { AcceptRename(name); });
}

void THotSpot::AcceptRename(const QString& name)
{
    TNode* node = Node();
    if (node && name != node->Caption) {
        // Hot spots are found by name: the tree's name rules hold here too.
        QString errorText;
        if (node->ValidateCaption(name, errorText))
            node->SetCaption(name);
        else
            ShowWarningBox(errorText);
    }
    // A new caption changes the label's size, and with it the place of the picture and frame.
    Layout();
}

}  // namespace ovd
