/*
 * Draws the monitor and rectifiers as images on a rack that lies on another page's panel.
 * UpdateDisplay is the centre: it rebuilds the images when the layout text changes, redraws each
 * from polled values and then arranges them, which sets the extra height and calls RackResized.
 * Slot 0 is the monitor throughout, and a higher slot is the rectifier of that number. The popup
 * menu switches the load bars by flipping FShowLoad and updating again.
 */
#include "devices/caspe/pages/CaspeRackLayoutFrm.h"

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "app/controls/DeviceImage.h"
#include "core/Translations.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/caspe/CaspeRps.h"
#include "devices/framework/RackImages.h"
#include "mib/MibObject.h"
#include "platform/Guarded.h"

#include <QFrame>
#include <QMenu>

namespace ovd {
namespace {

// The plant-wide alarms a failed rectifier shows when it has none of its own, in that order.
constexpr int kRectifierAlarmBase = 7;
// Tried before the single-rectifier alarm, so it wins when both are active.
constexpr int kMultipleRectifierAlarm = 15;
constexpr int kRectifierAlarm = 14;

}  // namespace

TCaspeRackLayoutForm::TCaspeRackLayoutForm(QWidget* owner, TNode& node, QWidget* parentControl, int anchorLeft,
                                           int anchorTop)
    : TCaspeForm(owner, node, parentControl), FRack(parentControl, parentControl), FAnchor(anchorLeft, anchorTop)
{
    setObjectName(QStringLiteral("CaspeRackLayoutForm"));
    // Both frames are created by FRack on parentControl, so hiding this form does not hide them.
    XBlockRack = FRack.Block;
    XRecBase = FRack.Plinth;
    // Only the rack and plinth are seen; the page itself stays out of the system page's way.
    hide();

    PopupMenu = new QMenu(this);
    MRShowLoad = PopupMenu->addAction(TranslateText(QStringLiteral("Show &Load")));
    MRShowLoad->setCheckable(true);
    connect(MRShowLoad, &QAction::triggered, this, [this] { RunGuarded("MRShowLoadClick", [this] { MRShowLoadClick(); }); });
    XBlockRack->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(XBlockRack, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Popup(XBlockRack->mapToGlobal(pos)); });
    // Draws and arranges once at construction. RackResized is still empty then, so the owner must
    // read ExtraHeight itself afterwards.
    UpdateDisplay();
}

TCaspeRackLayoutForm::~TCaspeRackLayoutForm()
{
    FreeImages();
}

// The menu state is refreshed before opening, since the load setting or the registration may have
// changed since the last time.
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

// The images are children of the rack block, and deleting a child widget also takes it off its
// parent's list. Clearing the vector leaves no dangling pointers for the next arrangement.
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
        // Forces a rebuild when the device registers again, even if its layout text is the same as
        // before.
        FBuilt = false;
    } else {
        const TMibObject* layout = Device->System ? Device->System->HostData : nullptr;
        const QString text = IsPolled(layout) ? layout->GetValueAsString() : QString();
        // The flag is needed besides the text: a layout not yet polled gives an empty text, equal
        // to the initial FBuiltText, and without the flag the first images would not be built.
        if (!FBuilt || text != FBuiltText)
            ReadRackLayout();
        for (TDeviceImage* image : FImages) {
            if (image->Slot == 0)
                RefreshMonitor(*image);
            else
                RefreshRectifier(*image);
        }
        // Remembered only after the rebuild, so the next call compares with the layout that is on
        // the screen.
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
    const std::optional<QByteArray> record = IsPolled(layout) ? layout->GetRawValue() : std::nullopt;
    const TRackSlotPositions positions = ReadRackPositions(record, false);
    for (int slot = 0; slot < kRackSlotsPerMonitor; ++slot) {
        auto* image = new TDeviceImage(XBlockRack, 1, slot, false);
        // The positions are indexed by monitor and slot through RackImageIndex; this device uses
        // monitor 1 only.
        const TRackSlotPosition& p = positions[RackImageIndex(1, slot)];
        image->SetColumn(p.Column);
        image->SetRow(p.Row);
        image->SlotExists = p.Exists;
        // The images can be neither dragged nor dropped on, so the layout is shown as the device
        // reports it.
        image->CanDrag = [] { return false; };
        image->AcceptsDrop = [](TDeviceImage&) { return false; };
        image->setContextMenuPolicy(Qt::CustomContextMenu);
        // Each image asks for its own menu, with the position mapped from the image's coordinates
        // and not the rack block's.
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
    // The ids are tried in order and the first active alarm is returned. For rectifier 3 they are
    // 10, 15 and 14; rectifiers 1 to 6 take 8 to 13, so their own ids do not meet the two shared
    // ones.
    for (int id : {n + kRectifierAlarmBase, kMultipleRectifierAlarm, kRectifierAlarm})
        if (TSystemAlarm* alarm = alarms->FindSystemAlarm(id); alarm && alarm->IsActive())
            return alarm;
    return nullptr;
}

void TCaspeRackLayoutForm::RefreshRectifier(TDeviceImage& image)
{
    // Without a monitor element there are no rectifiers to read, and the image keeps its last
    // drawing.
    if (!Device->Monitor)
        return;
    const TCaspeRectifiers& rectifiers = *Device->Monitor->Rectifiers;
    const TCaspeRectifier& rectifier = rectifiers.GetRectifier(image.Slot);
    TRackAlarm alarm = TRackAlarm::None;
    // An unpolled Failed flag counts as not failed. A failed rectifier with no active alarm is
    // drawn without one, because the alarm supplies the urgency.
    if (PolledFlag(rectifier.Failed).value_or(false))
        if (const TSystemAlarm* found = FindRectifierAlarm(image.Slot))
            alarm = found->IsUrgent() ? TRackAlarm::Urgent : TRackAlarm::NonUrgent;
    std::uint16_t layers = RackRectifierLayers(PolledFlag(rectifier.Present), PolledNumber(rectifiers.OutputPower), alarm,
                                               PolledFlag(rectifier.ShutdownObject));
    const double load = RackRectifierLoad(PolledNumber(rectifier.OutputCurrent), PolledNumber(rectifiers.RatedCurrent));
    // The question mark stands only for a missing object; otherwise the object gives its own text.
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
    // Summary flags not yet polled count as clear.
    std::uint16_t layers = RackMonitorLayers(std::nullopt, PolledFlag(monitor.NonUrgentSummary).value_or(false),
                                             PolledFlag(monitor.UrgentSummary).value_or(false));
    double current = 0;
    int count = 0;
    for (int n = 1; n <= TCaspeRectifiers::kRectifiers; ++n) {
        const TCaspeRectifier& r = rectifiers.GetRectifier(n);
        // Only rectifiers known to be present are counted. One whose current is not polled still
        // raises the count and adds 0 A.
        if (PolledFlag(r.Present).value_or(false)) {
            ++count;
            current += PolledNumber(r.OutputCurrent).value_or(0);
        }
    }
    // Both must be polled for the plant's figures to be used. With a load of 40 A and a battery
    // current of -10 A, the battery discharging, the rectifiers give 30 A; with +10 A they give 50
    // A.
    const std::optional<double> loadCurrent = Device->Load ? PolledNumber(Device->Load->LoadCurrent) : std::nullopt;
    const std::optional<double> batteryCurrent = Device->Batteries ? PolledNumber(Device->Batteries->BatteryCurrent) : std::nullopt;
    // The plant's own currents, when it reports both, stand for the rectifiers' sum.
    if (loadCurrent && batteryCurrent)
        current = *loadCurrent + *batteryCurrent;
    // The load is taken over the rectifiers present, together with their rated output power and
    // the float voltage if polled.
    const double load = RackMonitorLoad(current, count, PolledNumber(rectifiers.OutputPower),
                                        Device->Voltages ? PolledNumber(Device->Voltages->FloatVoltage) : std::nullopt);
    if (!image.SlotExists)
        layers |= rlNotExisting;
    if (FShowLoad)
        layers |= rlLoadScale;
    image.setToolTip(TranslateFormat(QStringLiteral("Monitor, Load %d%%"), {RackLoadPercent(load)}));
    image.Draw(layers, FShowLoad ? RackLoadBarTop(load) : -1, false, QString());
}

bool TCaspeRackLayoutForm::IsDevicePresent(const TDeviceImage& image) const
{
    // The monitor counts as present without asking the device, so its image is always shown.
    if (image.Slot == 0)
        return true;
    return Device->Monitor && PolledFlag(Device->Monitor->Rectifiers->GetRectifier(image.Slot).Present).value_or(false);
}

void TCaspeRackLayoutForm::ArrangeImages()
{
    // One flag per image in the order of FImages, as Arrange takes the two side by side. A
    // rectifier that is present but has no slot in the layout is shown too, and so is an empty
    // slot the layout lists.
    std::vector<bool> shown;
    for (const TDeviceImage* image : FImages)
        shown.push_back(IsDevicePresent(*image) || image->SlotExists);
    // A rack 112 high gives an extra height of 56; one of a single shelf gives 0.
    FExtraHeight = FRack.Arrange(FImages, shown, false, FAnchor).height() - kBaseHeight;
    if (RackResized)
        RackResized();
}

void TCaspeRackLayoutForm::RackAndDeviceMenuPopup()
{
    // The action is checkable and flips its own tick when clicked, so tick and caption are both
    // set again from FShowLoad, the state that counts.
    MRShowLoad->setChecked(FShowLoad);
    MRShowLoad->setText(TranslateText(FShowLoad ? QStringLiteral("Hide &Load") : QStringLiteral("Show &Load")));
    MRShowLoad->setEnabled(Device->Registered);
}

void TCaspeRackLayoutForm::MRShowLoadClick()
{
    // The layout text has not changed, so the update redraws the existing images with or without
    // the bars and does not rebuild them.
    FShowLoad = !FShowLoad;
    UpdateDisplay();
}

}  // namespace ovd
