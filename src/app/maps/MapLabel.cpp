#include "app/maps/MapLabel.h"

#include "app/MapModel.h"
#include "app/maps/HotSpotFrm.h"
#include "app/maps/MapColours.h"
#include "app/maps/MapGeometry.h"
#include "app/maps/MapItemControl.h"
#include "app/maps/WebLink.h"

namespace ovd {

TMapLabel::TMapLabel(THotSpotForm& page, TMapLabelDef& def)
    : FPage(page), FDef(&def), FDrag([this](QPoint pos) { MoveTo(pos.x(), pos.y()); })
{
    MapLabelLabel = new TMapItemControl(&page);
    MapLabelLabel->setTextFormat(Qt::PlainText);
    MapLabelLabel->OnMouseDown = [this](Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m) { MouseDown(b, p, m); };
    MapLabelLabel->OnMouseMove = [this](QPoint p) { FDrag.Move(p); };
    MapLabelLabel->OnMouseUp = [this](Qt::MouseButton b, QPoint p) { MouseUp(b, p); };
    MapLabelLabel->OnEnter = [this] { UpdateCursor(); };
    MapLabelLabel->raise();
    MapLabelLabel->show();
    Layout();
}

TMapLabel::~TMapLabel()
{
    delete MapLabelLabel;
}

void TMapLabel::Layout()
{
    // The system writes line breaks as CR LF.
    MapLabelLabel->setText(QString(FDef->Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QFont font = StreamingFontToQFont(FDef->Font);
    const bool link = !FDef->WebLink.isEmpty();
    if (link)
        font.setUnderline(true);
    MapLabelLabel->setFont(font);
    QPalette palette = MapLabelLabel->palette();
    palette.setColor(QPalette::WindowText, ColourToQColor(FDef->Font.Colour));
    if (!FDef->Transparent)
        palette.setColor(QPalette::Window, ColourToQColor(FDef->Colour));
    MapLabelLabel->setPalette(palette);
    MapLabelLabel->setAutoFillBackground(!FDef->Transparent);
    MapLabelLabel->setToolTip(link ? FDef->WebLink : QString());
    UpdateCursor();
    MapLabelLabel->adjustSize();
    MapLabelLabel->move(LayoutLabel(FPage.PictureArea(), FDef->X, FDef->Y, MapLabelLabel->size()));
}

void TMapLabel::SetEditMode(bool on)
{
    FEditMode = on;
    FClickPending = false;
    if (!on)
        FDrag.Release(QPoint());
    UpdateCursor();
}

void TMapLabel::UpdateCursor()
{
    if (FEditMode)
        MapLabelLabel->setCursor(FPage.IsPlacingNewItem() ? Qt::DragMoveCursor : Qt::ArrowCursor);
    else
        MapLabelLabel->setCursor(FDef->WebLink.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TMapLabel::MouseDown(Qt::MouseButton button, QPoint pagePos, Qt::KeyboardModifiers modifiers)
{
    FPage.PageMouseDown();
    if (button == Qt::RightButton) {
        FPage.SetLastRightClick(pagePos);
        ShowMenu(FPage.mapToGlobal(pagePos));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (!FEditMode) {
        FClickPending = true;
        return;
    }
    const QPoint picturePos = pagePos - FPage.PictureArea().topLeft();
    if (FPage.IsPlacingNewItem() && FPage.PlaceToolItem(picturePos.x(), picturePos.y(), modifiers & Qt::ShiftModifier))
        return;
    FDrag.Press(pagePos, MapLabelLabel->pos() - pagePos);
}

void TMapLabel::MouseUp(Qt::MouseButton button, QPoint pagePos)
{
    if (button != Qt::LeftButton)
        return;
    if (FEditMode) {
        FDrag.Release(pagePos);
        return;
    }
    if (FClickPending) {
        FClickPending = false;
        if (!FDef->WebLink.isEmpty())
            OpenLink();
    }
}

void TMapLabel::MoveTo(int x, int y)
{
    const QPoint position = DropPosition(FPage.PictureArea(), QPoint(x, y));
    FDef->X = position.x();
    FDef->Y = position.y();
    Layout();
    FPage.SetLayoutModified();
}

void TMapLabel::ShowMenu(QPoint globalPos)
{
    FPage.ShowLabelMenu(*this, globalPos);
}

void TMapLabel::StartTextEdit()
{
    FPage.StartInlineEdit(MapLabelLabel->geometry(), FDef->Text, [this](const QString& text) { AcceptText(text); });
}

void TMapLabel::AcceptText(const QString& text)
{
    if (!text.isEmpty() && text != FDef->Text)
        FDef->Text = text;
    Layout();
}

bool TMapLabel::OpenLink()
{
    return OpenWebLink(FDef->WebLink);
}

}  // namespace ovd
