/*
 * Draws the racks of a Belko from its layout record and lets the user change that record.
 * UpdateDisplay is the hub: it rebuilds the images when the record has changed, refreshes each
 * from polled values and then arranges them. Edits run the other way: a drop or slot toggle
 * changes the images, WriteRackLayout packs them into a record, and SetNewRecord makes it the
 * pending value, which the next rebuild reads back. Edit mode is mirrored in an application-wide
 * flag, so a panel that goes away while editing must clear it.
 */
#include "devices/belko/pages/BelkoRackLayoutFrm.h"

#include "app/controls/DeviceImage.h"
#include "app/main/MainFrm.h"
#include "app/pages/RackRectifierCommand.h"
#include "app/users/CurrentUser.h"
#include "core/Translations.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/BelkoSystemElement.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Guarded.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QMenu>

#include <cmath>

namespace ovd {
namespace {

// Posted to the panel after a drop, so that every page of the device redraws once the drag has ended.
constexpr QEvent::Type kDropDoneEvent = static_cast<QEvent::Type>(QEvent::User + 1469);
// In this operating mode SlavesExist answers false, and a monitor's load is taken from the load
// and battery currents when both are known.
constexpr int kModeSingleController = 180;
constexpr int kSlaveAbsent = 21;

// The fallback user is static because a reference to it is returned. When the main form holds no
// user, rights are checked against this default-built one, so callers need no null test.
const TUser& CurrentUserOfApp()
{
    static const TUser nobody;
    const auto* holder = dynamic_cast<const ICurrentUserHolder*>(ApplicationMainForm());
    return holder ? holder->CurrentUser() : nobody;
}

void Colour(QWidget* shape, const QColor& colour)
{
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, colour);
    shape->setPalette(p);
}

}  // namespace

// Handed out by reference, so ToggleEditMode can assign through it and the menu can read it.
bool& RackLayoutEditingFlag()
{
    // Without a main window (a page on its own) the flag is the process's.
    static bool withoutMainWindow = false;
    if (auto* main = dynamic_cast<TMainForm*>(ApplicationMainForm()))
        return main->RackLayoutEditing;
    return withoutMainWindow;
}

TBelkoRackLayoutForm::TBelkoRackLayoutForm(QWidget* owner, TNode& node, QWidget* parentControl, int centreLeft,
                                           int centreTop)
    : TBelkoForm(owner, node, parentControl), FRack(this, this), FCentre(centreLeft, centreTop)
{
    setObjectName(QStringLiteral("BelkoRackLayoutForm"));
    // The shapes come from FRack; the panel keeps pointers to them under its own names.
    XBlockRack = FRack.Block;
    SetHelpContext(XBlockRack, kHelpTopic);
    XFrameRecLeft = FRack.Left;
    XFrameRecRight = FRack.Right;
    XFrameRecTop = FRack.Top;
    XFrameRecBottom = FRack.Bottom;
    XShelf1Rec = FRack.Shelf1;
    XShelf2Rec = FRack.Shelf2;
    XShelf3Rec = FRack.Shelf3;
    XRecBase = FRack.Plinth;

    PopupMenu = new QMenu(this);
    MRShowLoad = PopupMenu->addAction(TranslateText(QStringLiteral("Show &Load")));
    connect(MRShowLoad, &QAction::triggered, this, [this] { RunGuarded("MRShowLoadClick", [this] { MRShowLoadClick(); }); });
    MRLayout = PopupMenu->addMenu(TranslateText(QStringLiteral("&Rack Layout")));
    MRLayoutItem = MRLayout->menuAction();
    const char* presetCaptions[] = {"Default", "Preset 1", "Preset 2", "Preset 3", "Preset 4", "Preset 5"};
    for (int tag = 0; tag < 6; ++tag) {
        QAction* item = MRLayout->addAction(TranslateText(QString::fromLatin1(presetCaptions[tag])));
        item->setData(tag);
        // The tag is captured by value because the loop variable is gone by the time a click
        // arrives. Tag 0 is the default arrangement, 1 to 5 the presets.
        connect(item, &QAction::triggered, this,
                [this, tag] { RunGuarded("MRLPresetClick", [this, tag] { MRLPresetClick(tag); }); });
        MRLPresets.push_back(item);
    }
    MRLayout->addSeparator();
    MRLEditRackLayout = MRLayout->addAction(TranslateText(QStringLiteral("Edit Rack Layout")));
    MRLEditRackLayout->setCheckable(true);
    connect(MRLEditRackLayout, &QAction::triggered, this,
            [this] { RunGuarded("MREditRackLayoutClick", [this] { MREditRackLayoutClick(); }); });
    MDSeparatorAct = PopupMenu->addSeparator();
    MDSlotExist = PopupMenu->addAction(TranslateText(QStringLiteral("Slot &Exist")));
    MDSlotExist->setCheckable(true);
    connect(MDSlotExist, &QAction::triggered, this, [this] { RunGuarded("MDSlotExistClick", [this] { MDSlotExistClick(); }); });
    MDShutdown = PopupMenu->addAction(TranslateText(QStringLiteral("&Shutdown Rectifier")));
    MDShutdown->setCheckable(true);
    connect(MDShutdown, &QAction::triggered, this,
            [this] { RunGuarded("MDShutdownStartupClick", [this] { MDShutdownStartupClick(); }); });
    MDOpen = PopupMenu->addAction(TranslateText(QStringLiteral("&Open")));
    MRShowLoad->setCheckable(true);
}

TBelkoRackLayoutForm::~TBelkoRackLayoutForm()
{
    // Needed for a panel destroyed in edit mode. An earlier explicit call does no harm: it leaves
    // FEditMode false, so this one does nothing.
    FormDestroy();
}

void TBelkoRackLayoutForm::FormDestroy()
{
    // The application-wide flag never outlives the panel that set it.
    if (FEditMode)
        ToggleEditMode();
}

// Null when the device has no system element or its host data is not an editable object; callers
// test for that.
TEditableMibObject* TBelkoRackLayoutForm::LayoutObject() const
{
    return Device->System ? dynamic_cast<TEditableMibObject*>(Device->System->HostData) : nullptr;
}

// An operating mode that has not been read counts as having no slaves.
bool TBelkoRackLayoutForm::SlavesExist() const
{
    const std::optional<int> mode = Device->System ? PolledInteger(Device->System->OperatingMode) : std::nullopt;
    return mode && *mode != kModeSingleController;
}

// Requires Device->Monitors. Callers check it first, either directly or through a non-null result
// from RectifierOf.
TBelkoMonitor& TBelkoRackLayoutForm::MonitorOf(const TDeviceImage& image) const
{
    return Device->Monitors->GetMonitor(image.Monitor);
}

// Slot 0 is the monitor itself, so only slots from 1 up lead to a rectifier. The pointer refers to
// the device's own element and must not be deleted.
TBelkoRectifier* TBelkoRackLayoutForm::RectifierOf(const TDeviceImage& image) const
{
    if (image.Slot == 0 || !Device->Monitors)
        return nullptr;
    return &MonitorOf(image).Rectifiers->GetRectifier(image.Slot);
}

// Null for a pair that has no image, which is the case for every pair until the images are built.
TDeviceImage* TBelkoRackLayoutForm::Image(int monitor, int slot) const
{
    for (TDeviceImage* image : FImages)
        if (image->Monitor == monitor && image->Slot == slot)
            return image;
    return nullptr;
}

bool TBelkoRackLayoutForm::IsDevicePresent(const TDeviceImage& image) const
{
    if (!Device->Monitors)
        return false;
    if (const TBelkoRectifier* rectifier = RectifierOf(image))
        return PolledFlag(rectifier->Present).value_or(false);
    const TMibObject* present = MonitorOf(image).PresentObject;
    // A monitor counts as present until a poll says otherwise, whereas a rectifier whose flag is
    // unread counts as absent above.
    return !IsPolled(present) || present->GetIntegerValue() == 20;
}

void TBelkoRackLayoutForm::SetShowLoad(bool value)
{
    FShowLoad = value;
    UpdateDisplay();
}

void TBelkoRackLayoutForm::FreeImages()
{
    for (TDeviceImage* image : FImages)
        delete image;
    FImages.clear();
    // FMenuImage points at one of the images just deleted. The menu handlers test it for null, so
    // clearing it keeps a menu that is still open from reaching a dead image.
    FMenuImage = nullptr;
    // A drag whose image is gone has ended; the next refresh may build again.
    FDragging = false;
}

void TBelkoRackLayoutForm::UpdateDisplay()
{
    // Clearing FBuilt forces a rebuild at the next registration, even if the record is the same as
    // before.
    if (!Device->Registered) {
        FreeImages();
        FBuilt = false;
    } else {
        // Editing ends once pending changes are being sent. This comes before the images are
        // refreshed, so they are redrawn without their edit labels in the same pass.
        if (FEditMode && Device->IsSendingPendingChanges())
            ToggleEditMode();
        // A rebuild would delete the image being dragged, so both rebuilding and refreshing wait
        // until the drag is over.
        if (!FDragging) {
            const TEditableMibObject* layout = LayoutObject();
            QString text;
            if (layout && layout->GetValueIsSet()) {
                const bool pending = layout->GetState() != TEditableItemState::pcsNormal;
                const std::optional<QByteArray> raw = pending ? layout->GetNewRawValue() : layout->GetPolledRawValue();
                // A fingerprint of the record: the pending flag, then the bytes in hex. Bytes 01
                // 0A give "1010a" while pending and "0010a" when normal, so a change between the
                // two rebuilds the images even if the bytes are equal.
                text = QString::number(int(pending)) + QString::fromLatin1(raw.value_or(QByteArray()).toHex());
            }
            // Rebuilding only on a changed fingerprint lets ordinary polls update the existing
            // images in place.
            if (!FBuilt || text != FBuiltText)
                ReadRackLayout();
            for (TDeviceImage* image : FImages)
                RefreshImage(*image);
            ColourRack();
            FBuilt = true;
            FBuiltText = text;
        }
    }
    // Runs in every case; for an unregistered device the image list is empty by now.
    ArrangeImages();
}

void TBelkoRackLayoutForm::ColourRack()
{
    const TEditableMibObject* layout = LayoutObject();
    QColor colour = layout ? GetStateColor(layout->GetState()) : QColor(Qt::black);
    // Black, which is also the colour used without a layout object, is replaced by dark blue.
    // Other state colours pass through, so an edited layout can show on the frame.
    if (colour == QColor(Qt::black))
        colour = Qt::darkBlue;
    for (QFrame* shape : {XFrameRecLeft, XFrameRecRight, XFrameRecTop, XFrameRecBottom, XShelf1Rec, XShelf2Rec, XShelf3Rec})
        Colour(shape, colour);
}

void TBelkoRackLayoutForm::ReadRackLayout()
{
    FreeImages();
    const TEditableMibObject* layout = LayoutObject();
    std::optional<QByteArray> record;
    // A pending record takes precedence over the polled one, so the user sees the arrangement just
    // made. With no value set the optional stays empty and ReadRackPositions decides the places.
    if (layout && layout->GetValueIsSet())
        record = layout->GetState() != TEditableItemState::pcsNormal ? layout->GetNewRawValue()
                                                                    : layout->GetPolledRawValue();
    const TRackSlotPositions positions = ReadRackPositions(record, SlavesExist());
    // Monitor outside and slot inside gives the order that Images() promises.
    for (int monitor = 1; monitor <= kRackMonitors; ++monitor)
        for (int slot = 0; slot < kRackSlotsPerMonitor; ++slot) {
            auto* image = new TDeviceImage(XBlockRack, monitor, slot, FLabels);
            const TRackSlotPosition& p = positions[RackImageIndex(monitor, slot)];
            image->SetColumn(p.Column);
            image->SetRow(p.Row);
            image->SlotExists = p.Exists;
            // These callbacks read FEditMode when they are called, so switching edit mode takes
            // effect without a rebuild.
            image->CanDrag = [this] { return FEditMode; };
            image->AcceptsDrop = [this](TDeviceImage&) { return FEditMode; };
            image->Dropped = [this, image](TDeviceImage& source) { DropOn(*image, source); };
            image->DragStateChanged = [this](bool started) { FDragging = started; };
            // With this policy Qt leaves the context menu to the parent widget, so the click
            // reaches the panel's contextMenuEvent, which looks up the image itself.
            image->setContextMenuPolicy(Qt::NoContextMenu);
            image->show();
            FImages.push_back(image);
        }
}

void TBelkoRackLayoutForm::RefreshImage(TDeviceImage& image)
{
    if (!Device->Monitors)
        return;
    TBelkoMonitor& monitor = MonitorOf(image);
    const TBelkoRectifiers& rectifiers = *monitor.Rectifiers;
    // Monitor 1 is the master, giving 0 here; monitor 3 is slave 2.
    const int slave = image.Monitor - 1;
    std::uint16_t layers = 0;
    double load = 0;
    QString hint, label;
    if (const TBelkoRectifier* rectifier = RectifierOf(image)) {
        TRackAlarm alarm = TRackAlarm::None;
        bool urgent = false;
        // An alarm is drawn only if the rectifier reports failure and the monitor can give a
        // severity, which the call returns through urgent.
        if (PolledFlag(rectifier->Failed).value_or(false) && monitor.GetRectifierAlarmSeverity(image.Slot, urgent))
            alarm = urgent ? TRackAlarm::Urgent : TRackAlarm::NonUrgent;
        layers = RackRectifierLayers(PolledFlag(rectifier->Present), PolledNumber(rectifiers.OutputPower), alarm,
                                     PolledFlag(rectifier->ShutdownObject));
        load = RackRectifierLoad(PolledNumber(rectifier->OutputCurrent), PolledNumber(rectifiers.RatedCurrent));
        const QString current = IsPolled(rectifier->OutputCurrent) ? rectifier->OutputCurrent->GetValueAsString() : QStringLiteral("?");
        if (slave == 0) {
            hint = TranslateFormat(QStringLiteral("Master Monitor, Rectifier %d, Current %s A"), {image.Slot, current});
            label = TranslateFormat(QStringLiteral("m r%d"), {image.Slot});
        } else {
            hint = TranslateFormat(QStringLiteral("Slave %d Monitor, Rectifier %d, Current %s A"), {slave, image.Slot, current});
            label = TranslateFormat(QStringLiteral("s%d r%d"), {slave, image.Slot});
        }
    } else {
        layers = RackMonitorLayers(PolledInteger(monitor.PresentObject), PolledFlag(monitor.SummaryActive2).value_or(false),
                                   PolledFlag(monitor.SummaryActive1).value_or(false));
        // Adds up the currents of the rectifiers present. One whose current is unread adds 0 but
        // is still counted: 10 A and an unread one give 10 A over two rectifiers.
        double current = 0;
        int count = 0;
        for (int position = 1; position <= TBelkoRectifiers::kPositions; ++position) {
            const TBelkoRectifier& r = rectifiers.GetRectifier(position);
            if (PolledFlag(r.Present).value_or(false)) {
                ++count;
                current += PolledNumber(r.OutputCurrent).value_or(0);
            }
        }
        const std::optional<int> mode = Device->System ? PolledInteger(Device->System->OperatingMode) : std::nullopt;
        const std::optional<double> loadCurrent = Device->Load ? PolledNumber(Device->Load->LoadCurrent) : std::nullopt;
        const std::optional<double> batteryCurrent =
            Device->Batteries ? PolledNumber(Device->Batteries->BatteryCurrent) : std::nullopt;
        // With a single controller, load plus battery current replaces the sum: 30 A and 5 A give
        // 35 A. If either reading is missing the sum stands, and an unread mode compares unequal.
        if (mode == kModeSingleController && loadCurrent && batteryCurrent)
            current = *loadCurrent + *batteryCurrent;
        load = RackMonitorLoad(current, count, PolledNumber(rectifiers.OutputPower),
                               Device->Voltages ? PolledNumber(Device->Voltages->FloatVoltage) : std::nullopt);
        const int percent = RackLoadPercent(load);
        if (slave == 0) {
            hint = TranslateFormat(QStringLiteral("Master Monitor, Load %d%%"), {percent});
            label = TranslateText(QStringLiteral("m"));
        } else {
            hint = TranslateFormat(QStringLiteral("Slave %d Monitor, Load %d%%"), {slave, percent});
            label = TranslateFormat(QStringLiteral("s%d"), {slave});
        }
    }
    // Added last, on top of the layers chosen above, for rectifiers and monitors alike.
    if (!image.SlotExists)
        layers |= rlNotExisting;
    if (FShowLoad)
        layers |= rlLoadScale;
    image.setToolTip(hint);
    // A bar top of -1 is passed while loads are hidden.
    image.Draw(layers, FShowLoad ? RackLoadBarTop(load) : -1, FLabels, label);
}

void TBelkoRackLayoutForm::ArrangeImages()
{
    std::vector<bool> shown;
    // Must stay parallel to FImages, one entry per image in the same order. A device that is
    // present is shown even if its slot is marked as not existing, and an existing slot is shown
    // even when empty.
    for (const TDeviceImage* image : FImages)
        shown.push_back(IsDevicePresent(*image) || image->SlotExists);
    FRack.Arrange(FImages, shown, FEditMode, FCentre);
}

void TBelkoRackLayoutForm::WriteRackLayout()
{
    std::array<std::optional<TRackSlotPosition>, kRackImageCount> positions;
    for (int monitor = 1; monitor <= kRackMonitors; ++monitor)
        for (int slot = 0; slot < kRackSlotsPerMonitor; ++slot)
            if (const TDeviceImage* image = Image(monitor, slot))
                positions[RackImageIndex(monitor, slot)] = TRackSlotPosition{image->Column(), image->Row(), image->SlotExists};
    SetNewRecord(WriteRackRecord(positions));
}

// Does nothing without a layout object. Otherwise the record becomes the new value of an edit, and
// UpdateDisplay prefers it to the polled value while the object's state is not normal.
void TBelkoRackLayoutForm::SetNewRecord(const QByteArray& record)
{
    TEditableMibObject* layout = LayoutObject();
    if (!layout)
        return;
    layout->BeginEdit();
    layout->SetNewRawValue(record.constData(), static_cast<int>(record.size()));
}

void TBelkoRackLayoutForm::DropOn(TDeviceImage& target, TDeviceImage& source)
{
    // The two images trade places: a source from column 2, row 1 dropped on column 5, row 3 ends
    // there, and the target moves to 2, 1. SlotExists stays with each image.
    const int column = target.Column(), row = target.Row();
    target.SetColumn(source.Column());
    target.SetRow(source.Row());
    source.SetColumn(column);
    source.SetRow(row);
    WriteRackLayout();
    // Posted rather than called, because this runs inside the target image's own callback and a
    // redraw could rebuild the list and delete both images. Qt takes ownership of the event.
    QCoreApplication::postEvent(this, new QEvent(kDropDoneEvent));
}

bool TBelkoRackLayoutForm::event(QEvent* e)
{
    if (e->type() == kDropDoneEvent) {
        RunGuarded("TBelkoRackLayoutForm.DropDone", [this] { Device->NotifyValuesChanged(); });
        // True marks the event as handled; every other event goes on to the base class.
        return true;
    }
    return TBelkoForm::event(e);
}

// The panel's mode, the image labels and the application-wide flag must change together. Nothing
// is redrawn here, so that is left to the caller.
void TBelkoRackLayoutForm::ToggleEditMode()
{
    FEditMode = !FEditMode;
    FLabels = FEditMode;
    RackLayoutEditingFlag() = FEditMode;
}

void TBelkoRackLayoutForm::MREditRackLayoutClick()
{
    ToggleEditMode();
    UpdateDisplay();
}

void TBelkoRackLayoutForm::MRShowLoadClick()
{
    SetShowLoad(!FShowLoad);
}

void TBelkoRackLayoutForm::MRLPresetClick(int tag)
{
    // The preset goes straight into the record without touching the images; they follow when a
    // refresh sees the changed fingerprint.
    SetNewRecord(RackPresetRecord(tag));
    Device->NotifyValuesChanged();
}

void TBelkoRackLayoutForm::MDSlotExistClick()
{
    if (!FMenuImage)
        return;
    // The image has to change first, since WriteRackLayout reads the flag back from it.
    FMenuImage->SlotExists = !FMenuImage->SlotExists;
    WriteRackLayout();
    Device->NotifyValuesChanged();
}

void TBelkoRackLayoutForm::contextMenuEvent(QContextMenuEvent* e)
{
    TDeviceImage* image = nullptr;
    // childAt returns the innermost widget, which may lie inside an image, so the search climbs
    // through the parents. Reaching the panel without finding one leaves null, meaning the rack
    // itself.
    for (QWidget* w = childAt(e->pos()); w && w != this; w = w->parentWidget())
        if ((image = qobject_cast<TDeviceImage*>(w)))
            break;
    // The items must be set up before the menu opens. QMenu::popup returns at once, so FMenuImage
    // has to stay valid until an item is chosen.
    PopupOn(image);
    PopupMenu->popup(e->globalPos());
}

void TBelkoRackLayoutForm::PopupOn(TDeviceImage* image)
{
    FMenuImage = image;
    RackAndDeviceMenuPopup();
}

void TBelkoRackLayoutForm::RackAndDeviceMenuPopup()
{
    MDOpen->setVisible(false);
    MRShowLoad->setChecked(FShowLoad);
    MRShowLoad->setText(TranslateText(FShowLoad ? QStringLiteral("Hide &Load") : QStringLiteral("Show &Load")));
    MRShowLoad->setEnabled(Device->Registered);

    MRLEditRackLayout->setChecked(FEditMode);
    MRLayoutItem->setVisible(CurrentUserOfApp().HasRight(ar_ConfigChanges));
    // Only one panel may edit at a time: the submenu is enabled if no panel is editing or if this
    // one is, so the user can still leave edit mode here.
    MRLayoutItem->setEnabled(CanEdit() && (!RackLayoutEditingFlag() || FEditMode));

    MDSlotExist->setVisible(FMenuImage && FEditMode);
    MDSlotExist->setChecked(FMenuImage && FMenuImage->SlotExists);
    // Enabling matters only when the item is shown for a rectifier; shutting down or starting up
    // needs the device online.
    if (ShowRectifierShutdownItem(*MDShutdown, FMenuImage ? RectifierOf(*FMenuImage) : nullptr))
        MDShutdown->setEnabled(Device->IsOnline());
    // Comes last because it reads the visibility set just above; without either item below it, the
    // separator would stand alone.
    MDSeparatorAct->setVisible(MDSlotExist->isVisible() || MDShutdown->isVisible());
}

void TBelkoRackLayoutForm::MDShutdownStartupClick()
{
    if (!FMenuImage || !RectifierOf(*FMenuImage))
        return;
    QString name;
    MonitorOf(*FMenuImage).GetName(name);
    // Name and number are copied now, so the texts no longer depend on the image.
    const int number = FMenuImage->Slot;
    const TRackRectifierTexts texts{
        .BeingShutdown = TranslateFormat(QStringLiteral("%s monitor, Rectifier %d is being shutdown."), {name, number}),
        .BeingStartedUp =
            TranslateFormat(QStringLiteral("%s monitor, Rectifier %d is being started up."), {name, number}),
        .ShutdownQuestion = TranslateFormat(QStringLiteral("Shutdown Rectifier %d at %s monitor?"), {number, name}),
        .StartupQuestion = TranslateFormat(QStringLiteral("Startup Rectifier %d at %s monitor?"), {number, name})};
    // A lookup instead of a fixed pointer: a refresh may delete the image or the device may go
    // offline in the meantime. FreeImages clears FMenuImage, so a later call then yields null, not
    // a stale rectifier.
    const std::function<TBelkoRectifier*()> find = [this] {
        return FMenuImage && Device->IsOnline() ? RectifierOf(*FMenuImage) : nullptr;
    };
    if (ShutdownOrStartRectifier(*this, find, texts))
        UpdateDisplay();
}

}  // namespace ovd
