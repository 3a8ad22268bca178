#include "app/controls/RackFrame.h"

#include <QFrame>

namespace ovd {
namespace {

// The widest rack: seven columns.
constexpr int kRackWidth = 210;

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

void TRackFrame::BuildRackFrame(QWidget* parent)
{
    XBlockRack = Shape(parent, QColor(0xC0, 0xC0, 0xC0));
    XBlockRack->setObjectName(QStringLiteral("XBlockRack"));
    XFrameRecLeft = Shape(XBlockRack, Qt::darkBlue);
    XFrameRecRight = Shape(XBlockRack, Qt::darkBlue);
    XFrameRecTop = Shape(XBlockRack, Qt::darkBlue);
    XFrameRecBottom = Shape(XBlockRack, Qt::darkBlue);
    XShelf1Rec = Shape(XBlockRack, Qt::darkBlue);
    XShelf2Rec = Shape(XBlockRack, Qt::darkBlue);
    XShelf3Rec = Shape(XBlockRack, Qt::darkBlue);
    XShelf1Rec->setGeometry(0, 53, kRackWidth, 1);
    XShelf2Rec->setGeometry(0, 104, kRackWidth, 1);
    XShelf3Rec->setGeometry(0, 155, kRackWidth, 1);
    XFrameRecTop->setGeometry(0, 0, kRackWidth, 3);
    XRecBase = Shape(parent, Qt::darkBlue);
    XRecBase->setObjectName(QStringLiteral("XRecBase"));
}

int TRackFrame::FirstRowHeight() const
{
    return XShelf1Rec->y() - XFrameRecTop->y() - XFrameRecTop->height();
}

void TRackFrame::PlaceRackFrame(const TRackPlacement& placement)
{
    XBlockRack->setGeometry(placement.Rack);
    XRecBase->setGeometry(placement.Plinth);
    const int w = placement.Rack.width(), h = placement.Rack.height();
    XFrameRecLeft->setGeometry(0, 0, 3, h);
    XFrameRecRight->setGeometry(w - 3, 0, 3, h);
    XFrameRecTop->setGeometry(0, 0, w, 3);
    XFrameRecBottom->setGeometry(0, h - 3, w, 3);
    for (QFrame* shelf : {XShelf1Rec, XShelf2Rec, XShelf3Rec}) {
        shelf->setGeometry(0, shelf->y(), w, 1);
        shelf->setVisible(shelf->y() < h - 3);
    }
}

void TRackFrame::ColourRackFrame(const QColor& colour)
{
    for (QFrame* shape : {XFrameRecLeft, XFrameRecRight, XFrameRecTop, XFrameRecBottom, XShelf1Rec, XShelf2Rec, XShelf3Rec}) {
        QPalette p = shape->palette();
        p.setColor(QPalette::Window, colour);
        shape->setPalette(p);
    }
}

}  // namespace ovd
