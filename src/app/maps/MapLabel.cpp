/*
 * Shows one label definition of a map page as a text control and writes changes of text and
 * position back to the definition. Layout rebuilds the whole look from the definition, so a change
 * goes into the definition first and Layout is called after it. The control's mouse events are
 * wired to the base item, and the overrides here give that item the label's corner, menu, click
 * and cursors.
 */
#include "app/maps/MapLabel.h"

#include "app/model/MapModel.h"
#include "app/maps/HotSpotFrm.h"
#include "app/maps/MapColours.h"
#include "app/maps/MapGeometry.h"
#include "app/maps/MapItemControl.h"
#include "app/maps/WebLink.h"

namespace ovd {

TMapLabel::TMapLabel(THotSpotForm& page, TMapLabelDef& def) : TMapItem(page), FDef(&def)
{
    MapLabelLabel = new TMapItemControl(&page);
    MapLabelLabel->setTextFormat(Qt::PlainText);
    WireControl(*MapLabelLabel);
    MapLabelLabel->raise();
    MapLabelLabel->show();
    Layout();
}

TMapLabel::~TMapLabel()
{
    // The control is a child of the page, which would otherwise go on showing it after the label
    // is gone.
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
    UpdateCursors();
    // LayoutLabel places the control by its size, so the size has to follow the new text and font
    // first.
    MapLabelLabel->adjustSize();
    MapLabelLabel->move(LayoutLabel(FPage.PictureArea(), FDef->X, FDef->Y, MapLabelLabel->size()));
}

void TMapLabel::UpdateCursors()
{
    if (FEditMode)
        MapLabelLabel->setCursor(FPage.IsPlacingNewItem() ? Qt::DragMoveCursor : Qt::ArrowCursor);
    else
        MapLabelLabel->setCursor(FDef->WebLink.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TMapLabel::Clicked()
{
    if (!FDef->WebLink.isEmpty())
        OpenLink();
}

QPoint TMapLabel::Corner() const
{
    return MapLabelLabel->pos();
}

void TMapLabel::StorePosition(QPoint mapPosition)
{
    FDef->X = mapPosition.x();
    FDef->Y = mapPosition.y();
}

void TMapLabel::ShowMenu(QPoint globalPos)
{
    FPage.ShowLabelMenu(*this, globalPos);
}

void TMapLabel::StartTextEdit()
{
    // The callback holds this, so the label must still exist when the edit ends.
    FPage.StartInlineEdit(MapLabelLabel->geometry(), FDef->Text, [this](const QString& text) { AcceptText(text); });
}

void TMapLabel::AcceptText(const QString& text)
{
    // Empty or unchanged text leaves the definition alone; Layout runs either way.
    if (!text.isEmpty() && text != FDef->Text)
        FDef->Text = text;
    Layout();
}

bool TMapLabel::OpenLink()
{
    return OpenWebLink(FDef->WebLink);
}

}  // namespace ovd
