/*
 * Builds the strips of a rack drawing, fits them round a set of device images, and reads device
 * values for such drawings. Arranging passes the images' cells through ArrangeRack, writes the
 * resulting cells back to the images, then lets PlaceRack turn the rack size into rectangles for
 * block and plinth. The value readers are free functions that turn a missing or unpolled object
 * into an empty optional, so callers need no null check of their own.
 */
#include "app/controls/RackFrame.h"

#include "app/controls/DeviceImage.h"
#include "core/Translations.h"
#include "devices/framework/RackImages.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

#include <QFrame>

namespace ovd {
namespace {

QFrame* Shape(QWidget* parent, const QColor& colour)
{
    auto* shape = new QFrame(parent);
    shape->setAutoFillBackground(true);
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, colour);
    shape->setPalette(p);
    return shape;
}

}  // namespace

// Block has to be created before the strips and shelves, which are its children; it is the first
// member declared, so it is initialised first. The parent widgets own all the shapes.
TRackFrame::TRackFrame(QWidget* blockParent, QWidget* plinthParent)
    : Block(Shape(blockParent, QColor(0xC0, 0xC0, 0xC0))),
      Left(Shape(Block, Qt::darkBlue)),
      Right(Shape(Block, Qt::darkBlue)),
      Top(Shape(Block, Qt::darkBlue)),
      Bottom(Shape(Block, Qt::darkBlue)),
      Shelf1(Shape(Block, Qt::darkBlue)),
      Shelf2(Shape(Block, Qt::darkBlue)),
      Shelf3(Shape(Block, Qt::darkBlue)),
      Plinth(Shape(plinthParent, Qt::darkBlue))
{
    Block->setObjectName(QStringLiteral("XBlockRack"));
    Plinth->setObjectName(QStringLiteral("XRecBase"));
    // These heights stay for good, as arranging changes only a shelf's width and visibility. Under
    // the 3-pixel top strip they leave rows of 50 pixels, parted by lines of 1: 3 + 50 = 53, 53 +
    // 1 + 50 = 104, 104 + 1 + 50 = 155.
    Shelf1->setGeometry(0, 53, 210, 1);
    Shelf2->setGeometry(0, 104, 210, 1);
    Shelf3->setGeometry(0, 155, 210, 1);
    Top->setGeometry(0, 0, 210, 3);
}

QSize TRackFrame::Arrange(const std::vector<TDeviceImage*>& images, const std::vector<bool>& shown, bool editMode,
                          QPoint centre, QSize emptySize)
{
    std::vector<TRackCell> cells;
    // The shown flags must be at least as many as the images, and the index ties image, cell and
    // result together.
    for (size_t i = 0; i < images.size(); ++i)
        cells.push_back({images[i]->Column(), images[i]->Row(), shown[i]});
    const TRackArrangement arrangement = ArrangeRack(cells, editMode, emptySize);
    for (size_t i = 0; i < images.size(); ++i) {
        TDeviceImage* image = images[i];
        image->SetColumn(arrangement.Cells[i].Column);
        image->SetRow(arrangement.Cells[i].Row);
        image->setVisible(arrangement.Cells[i].Visible);
    }
    // With the top strip at y 0 and 3 high, this is 53 - 0 - 3 = 50.
    const int firstRow = Shelf1->y() - Top->y() - Top->height();
    const TRackPlacement place = PlaceRack(centre, arrangement.RackSize, firstRow);
    Block->setGeometry(place.Rack);
    Plinth->setGeometry(place.Plinth);
    const int w = place.Rack.width(), h = place.Rack.height();
    Left->setGeometry(0, 0, 3, h);
    Right->setGeometry(w - 3, 0, 3, h);
    Top->setGeometry(0, 0, w, 3);
    Bottom->setGeometry(0, h - 3, w, 3);
    for (QFrame* shelf : {Shelf1, Shelf2, Shelf3}) {
        shelf->setGeometry(0, shelf->y(), w, 1);
        // A shelf that would touch the bottom strip or lie below it is hidden: at a height of 110
        // the limit is 107, so the shelves at 53 and 104 show and the one at 155 does not.
        shelf->setVisible(shelf->y() < h - 3);
    }
    return place.Rack.size();
}

bool IsPolled(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet();
}

std::optional<bool> PolledFlag(const TMibObject* obj)
{
    return IsPolled(obj) ? std::optional<bool>(obj->GetBooleanValue()) : std::nullopt;
}

std::optional<int> PolledInteger(const TMibObject* obj)
{
    return IsPolled(obj) ? std::optional<int>(obj->GetIntegerValue()) : std::nullopt;
}

std::optional<double> PolledNumber(const TMibObject* obj)
{
    if (!IsPolled(obj))
        return std::nullopt;
    const TMibObjectSpec& spec = *obj->GetSpec();
    if (spec.GetSysType() == TSysType::stReal || spec.IsScaledInteger())
        return obj->GetRealValue();
    return obj->GetIntegerValue();
}

std::optional<int> CurrentIntegerOf(const TMibObject* obj)
{
    const auto* editable = dynamic_cast<const TEditableMibObject*>(obj);
    // An object in any state but normal answers with its own value even if it was never polled.
    // The cast gives null for a null or non-editable object, which then takes the polled path.
    if (editable && editable->GetState() != TEditableItemState::pcsNormal)
        return editable->GetIntegerValue();
    return PolledInteger(obj);
}

std::optional<double> CurrentNumberOf(const TMibObject* obj)
{
    const auto* editable = dynamic_cast<const TEditableMibObject*>(obj);
    if (editable && editable->GetState() != TEditableItemState::pcsNormal)
        return editable->GetRealValue();
    return PolledNumber(obj);
}

QString RectifierShutdownRefusal(bool shutDown, const QString& userId)
{
    // The flag picks the restart text when true, so it stands for a rectifier already shut down
    // and not for the action asked for.
    return TranslateFormat(shutDown ? QStringLiteral("Cannot restart the rectifier because user '%s' does not have "
                                                     "rectifier shutdown access rights.")
                                    : QStringLiteral("Cannot shut down the rectifier because user '%s' does not "
                                                     "have rectifier shutdown access rights."),
                           {userId});
}

}  // namespace ovd
