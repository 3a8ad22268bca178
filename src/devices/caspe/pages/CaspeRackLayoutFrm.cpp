#include "devices/caspe/pages/CaspeRackLayoutFrm.h"

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "app/controls/DeviceImage.h"
#include "core/Translations.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/caspe/CaspeRps.h"
#include "devices/framework/RackImages.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Guarded.h"

#include <QFrame>
#include <QMenu>

namespace ovd {
namespace {

// The plant-wide alarms a failed rectifier shows when it has none of its own, in that order.
constexpr int kRectifierAlarmBase = 7;
constexpr int kMultipleRectifierAlarm = 15;
constexpr int kRectifierAlarm = 14;

bool Polled(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet();
}

std::optional<bool> FlagOf(const TMibObject* obj)
{
    return Polled(obj) ? std::optional<bool>(obj->GetBooleanValue()) : std::nullopt;
}

std::optional<double> NumberOf(const TMibObject* obj)
{
    if (!Polled(obj))
        return std::nullopt;
    const TMibObjectSpec& spec = *obj->GetSpec();
    if (spec.GetSysType() == TSysType::stReal || spec.IsScaledInteger())
        return obj->GetRealValue();
    return obj->GetIntegerValue();
}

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

TCaspeRackLayoutForm::TCaspeRackLayoutForm(QWidget* owner, TNode& node, QWidget* parentControl, int anchorLeft,
                                           int anchorTop)
    : TCaspeForm(owner, node, parentControl), FAnchor(anchorLeft, anchorTop)
{
    setObjectName(QStringLiteral("CaspeRackLayoutForm"));
    XBlockRack = Shape(parentControl, QColor(0xC0, 0xC0, 0xC0));
    XBlockRack->setObjectName(QStringLiteral("XBlockRack"));
    XFrameRecLeft = Shape(XBlockRack, Qt::darkBlue);
    XFrameRecRight = Shape(XBlockRack, Qt::darkBlue);
    XFrameRecTop = Shape(XBlockRack, Qt::darkBlue);
    XFrameRecBottom = Shape(XBlockRack, Qt::darkBlue);
    XShelf1Rec = Shape(XBlockRack, Qt::darkBlue);
    XShelf2Rec = Shape(XBlockRack, Qt::darkBlue);
    XShelf3Rec = Shape(XBlockRack, Qt::darkBlue);
    XShelf1Rec->setGeometry(0, 53, 210, 1);
    XShelf2Rec->setGeometry(0, 104, 210, 1);
    XShelf3Rec->setGeometry(0, 155, 210, 1);
    XFrameRecTop->setGeometry(0, 0, 210, 3);
    XRecBase = Shape(parentControl, Qt::darkBlue);
    XRecBase->setObjectName(QStringLiteral("XRecBase"));
    // Only the rack and plinth are seen; the page itself stays out of the system page's way.
    hide();

    PopupMenu = new QMenu(this);
    MRShowLoad = PopupMenu->addAction(TranslateText(QStringLiteral("Show &Load")));
    MRShowLoad->setCheckable(true);
    connect(MRShowLoad, &QAction::triggered, this, [this] { RunGuarded("MRShowLoadClick", [this] { MRShowLoadClick(); }); });
    XBlockRack->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(XBlockRack, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Popup(XBlockRack->mapToGlobal(pos)); });
    UpdateDisplay();
}

TCaspeRackLayoutForm::~TCaspeRackLayoutForm()
{
    FreeImages();
}

void TCaspeRackLayoutForm::Popup(const QPoint& globalPos)
{
    RackAndDeviceMenuPopup();
    PopupMenu->popup(globalPos);
}

void TCaspeRackLayoutForm::MoveAnchor(QPoint anchor)
{
    FAnchor = anchor;
    ArrangeImages();
}

void TCaspeRackLayoutForm::FreeImages()
{
    for (TDeviceImage* image : FImages)
        delete image;
    FImages.clear();
}

void TCaspeRackLayoutForm::UpdateDisplay()
{
    if (!Device->Registered) {
        FreeImages();
        FBuilt = false;
    } else {
        const TMibObject* layout = Device->System ? Device->System->HostData : nullptr;
        const QString text = Polled(layout) ? layout->GetValueAsString() : QString();
        if (!FBuilt || text != FBuiltText)
            ReadRackLayout();
        for (TDeviceImage* image : FImages) {
            if (image->Slot == 0)
                RefreshMonitor(*image);
            else
                RefreshRectifier(*image);
        }
        FBuilt = true;
        FBuiltText = text;
    }
    ArrangeImages();
}

void TCaspeRackLayoutForm::ReadRackLayout()
{
    FreeImages();
    const TMibObject* layout = Device->System ? Device->System->HostData : nullptr;
    // A value of any length but the record's is no record.
    const std::optional<QByteArray> record = Polled(layout) ? layout->GetRawValue() : std::nullopt;
    const TRackSlotPositions positions = ReadRackPositions(record, false);
    for (int slot = 0; slot < kRackSlotsPerMonitor; ++slot) {
        auto* image = new TDeviceImage(XBlockRack, 1, slot, false);
        const TRackSlotPosition& p = positions[RackImageIndex(1, slot)];
        image->SetColumn(p.Column);
        image->SetRow(p.Row);
        image->SlotExists = p.Exists;
        image->CanDrag = [] { return false; };
        image->AcceptsDrop = [](TDeviceImage&) { return false; };
        image->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(image, &QWidget::customContextMenuRequested, this,
                [this, image](const QPoint& pos) { Popup(image->mapToGlobal(pos)); });
        image->show();
        FImages.push_back(image);
    }
}

TSystemAlarm* TCaspeRackLayoutForm::FindRectifierAlarm(int n) const
{
    TRpsAlarmList* alarms = Device->GetRpsAlarmList();
    if (!alarms)
        return nullptr;
    for (int id : {n + kRectifierAlarmBase, kMultipleRectifierAlarm, kRectifierAlarm})
        if (TSystemAlarm* alarm = alarms->FindSystemAlarm(id); alarm && alarm->IsActive())
            return alarm;
    return nullptr;
}

void TCaspeRackLayoutForm::RefreshRectifier(TDeviceImage& image)
{
    if (!Device->Monitor)
        return;
    const TCaspeRectifiers& rectifiers = *Device->Monitor->Rectifiers;
    const TCaspeRectifier& rectifier = rectifiers.GetRectifier(image.Slot);
    TRackAlarm alarm = TRackAlarm::None;
    if (FlagOf(rectifier.Failed).value_or(false))
        if (const TSystemAlarm* found = FindRectifierAlarm(image.Slot))
            alarm = found->IsUrgent() ? TRackAlarm::Urgent : TRackAlarm::NonUrgent;
    std::uint16_t layers = RackRectifierLayers(FlagOf(rectifier.Present), NumberOf(rectifiers.OutputPower), alarm,
                                               FlagOf(rectifier.ShutdownObject));
    const double load = RackRectifierLoad(NumberOf(rectifier.OutputCurrent), NumberOf(rectifiers.RatedCurrent));
    const QString current = rectifier.OutputCurrent ? rectifier.OutputCurrent->GetValueAsString() : QStringLiteral("?");
    if (!image.SlotExists)
        layers |= rlNotExisting;
    if (FShowLoad)
        layers |= rlLoadScale;
    image.setToolTip(TranslateFormat(QStringLiteral("Rectifier %d, Current %s A"), {image.Slot, current}));
    image.Draw(layers, FShowLoad ? RackLoadBarTop(load) : -1, false, QString());
}

void TCaspeRackLayoutForm::RefreshMonitor(TDeviceImage& image)
{
    if (!Device->Monitor)
        return;
    const TCaspeMonitor& monitor = *Device->Monitor;
    const TCaspeRectifiers& rectifiers = *monitor.Rectifiers;
    std::uint16_t layers = RackMonitorLayers(std::nullopt, FlagOf(monitor.NonUrgentSummary).value_or(false),
                                             FlagOf(monitor.UrgentSummary).value_or(false));
    double current = 0;
    int count = 0;
    for (int n = 1; n <= TCaspeRectifiers::kRectifiers; ++n) {
        const TCaspeRectifier& r = rectifiers.GetRectifier(n);
        if (FlagOf(r.Present).value_or(false)) {
            ++count;
            current += NumberOf(r.OutputCurrent).value_or(0);
        }
    }
    const std::optional<double> loadCurrent = Device->Load ? NumberOf(Device->Load->LoadCurrent) : std::nullopt;
    const std::optional<double> batteryCurrent = Device->Batteries ? NumberOf(Device->Batteries->BatteryCurrent) : std::nullopt;
    // The plant's own currents, when it reports both, stand for the rectifiers' sum.
    if (loadCurrent && batteryCurrent)
        current = *loadCurrent + *batteryCurrent;
    const double load = RackMonitorLoad(current, count, NumberOf(rectifiers.OutputPower),
                                        Device->Voltages ? NumberOf(Device->Voltages->FloatVoltage) : std::nullopt);
    if (!image.SlotExists)
        layers |= rlNotExisting;
    if (FShowLoad)
        layers |= rlLoadScale;
    image.setToolTip(TranslateFormat(QStringLiteral("Monitor, Load %d%%"), {RackLoadPercent(load)}));
    image.Draw(layers, FShowLoad ? RackLoadBarTop(load) : -1, false, QString());
}

bool TCaspeRackLayoutForm::IsDevicePresent(const TDeviceImage& image) const
{
    if (image.Slot == 0)
        return true;
    return Device->Monitor && FlagOf(Device->Monitor->Rectifiers->GetRectifier(image.Slot).Present).value_or(false);
}

void TCaspeRackLayoutForm::ArrangeImages()
{
    std::vector<TRackCell> cells;
    for (const TDeviceImage* image : FImages)
        cells.push_back({image->Column(), image->Row(), IsDevicePresent(*image) || image->SlotExists});
    const TRackArrangement arrangement = ArrangeRack(cells, false);
    for (size_t i = 0; i < FImages.size(); ++i) {
        TDeviceImage* image = FImages[i];
        image->SetColumn(arrangement.Cells[i].Column);
        image->SetRow(arrangement.Cells[i].Row);
        image->setVisible(arrangement.Cells[i].Visible);
    }
    const int firstRow = XShelf1Rec->y() - XFrameRecTop->y() - XFrameRecTop->height();
    const TRackPlacement place = PlaceRack(FAnchor, arrangement.RackSize, firstRow);
    XBlockRack->setGeometry(place.Rack);
    XRecBase->setGeometry(place.Plinth);
    const int w = place.Rack.width(), h = place.Rack.height();
    XFrameRecLeft->setGeometry(0, 0, 3, h);
    XFrameRecRight->setGeometry(w - 3, 0, 3, h);
    XFrameRecTop->setGeometry(0, 0, w, 3);
    XFrameRecBottom->setGeometry(0, h - 3, w, 3);
    for (QFrame* shelf : {XShelf1Rec, XShelf2Rec, XShelf3Rec}) {
        shelf->setGeometry(0, shelf->y(), w, 1);
        shelf->setVisible(shelf->y() < h - 3);
    }
    FExtraHeight = h - kBaseHeight;
    if (RackResized)
        RackResized();
}

void TCaspeRackLayoutForm::RackAndDeviceMenuPopup()
{
    MRShowLoad->setChecked(FShowLoad);
    MRShowLoad->setText(TranslateText(FShowLoad ? QStringLiteral("Hide &Load") : QStringLiteral("Show &Load")));
    MRShowLoad->setEnabled(Device->Registered);
}

void TCaspeRackLayoutForm::MRShowLoadClick()
{
    FShowLoad = !FShowLoad;
    UpdateDisplay();
}

}  // namespace ovd
