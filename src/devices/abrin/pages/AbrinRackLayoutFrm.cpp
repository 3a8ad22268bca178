/*
 * Turns the polled values of the Abrin's rectifiers and summaries into layered images on a rack
 * that lives on another widget's page. UpdateDisplay is the common path: it creates or frees the
 * images by whether the device is registered, refreshes them, then arranges those to be shown.
 * Slot 0 stands for the controller throughout, and RectifierOf answers null for it. The popup menu
 * remembers the image it was opened on in FMenuImage, and its handlers work from that field, so it
 * has to be cleared when the images go.
 */
#include "devices/abrin/pages/AbrinRackLayoutFrm.h"

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "app/controls/DeviceImage.h"
#include "app/pages/RackRectifierCommand.h"
#include "core/Translations.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Guarded.h"

#include <QFrame>
#include <QMenu>

namespace ovd {
namespace {

// The alarm slots a rectifier's alarm may stand in: its own (8 + n), then those over several
// rectifiers.
constexpr int kRectifierAlarmBase = 8;
// Rectifier 5 has its own slot at 8 + 5 = 13, so the shared slots start right behind the own ones.
// A sixth rectifier would run into slot 14.
constexpr int kSharedRectifierAlarms[] = {14, 15};
// Empty, the rack keeps the frame of its one row of six.
constexpr QSize kEmptyRack{181, 56};

}  // namespace

// The base form gets no parent control; the rack frame is built straight on the holding page
// instead, so it stays visible while the form itself is hidden.
TAbrinRackLayoutForm::TAbrinRackLayoutForm(QWidget* owner, TNode& node, QWidget* parentControl, int centreLeft,
                                           int centreTop)
    : TAbrinForm(owner, node, nullptr), FRack(parentControl, parentControl), FCentre(centreLeft, centreTop)
{
    setObjectName(QStringLiteral("AbrinRackLayoutForm"));
    // The panel itself is never seen: it lives, hidden, as long as the page that holds it.
    setParent(parentControl);
    hide();
    // Only the rack and its plinth are seen, on the page that holds the panel.
    XBlockRack = FRack.Block;
    XRecBase = FRack.Plinth;
    SetHelpContext(XBlockRack, kHelpTopic);
    XBlockRack->setContextMenuPolicy(Qt::CustomContextMenu);
    // Climbs from the innermost child under the pointer to the image around it and stops at the
    // rack. Over bare rack the image stays null, and the menu opens without a device.
    connect(XBlockRack, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        RunGuarded("RackAndDeviceMenuPopup", [this, pos] {
            TDeviceImage* image = nullptr;
            for (QWidget* w = XBlockRack->childAt(pos); w && w != XBlockRack; w = w->parentWidget())
                if ((image = qobject_cast<TDeviceImage*>(w)))
                    break;
            PopupOn(image);
            PopupMenu->popup(XBlockRack->mapToGlobal(pos));
        });
    });

    PopupMenu = new QMenu(this);
    MRShowLoad = PopupMenu->addAction(TranslateText(QStringLiteral("Show &Load")));
    MRShowLoad->setCheckable(true);
    connect(MRShowLoad, &QAction::triggered, this, [this] { RunGuarded("MRShowLoadClick", [this] { MRShowLoadClick(); }); });
    // The arrangement, the slot and open items of the shared rack menu never show on the Abrin's.
    MRLayoutItem = PopupMenu->addMenu(TranslateText(QStringLiteral("&Rack Layout")))->menuAction();
    MDSeparatorAct = PopupMenu->addSeparator();
    MDSlotExist = PopupMenu->addAction(TranslateText(QStringLiteral("Slot &Exist")));
    MDShutdown = PopupMenu->addAction(TranslateText(QStringLiteral("&Shutdown Rectifier")));
    MDShutdown->setCheckable(true);
    connect(MDShutdown, &QAction::triggered, this,
            [this] { RunGuarded("MDShutdownStartupClick", [this] { MDShutdownStartupClick(); }); });
    MDOpen = PopupMenu->addAction(TranslateText(QStringLiteral("&Open")));
}

void TAbrinRackLayoutForm::Initialise()
{
    TAbrinForm::Initialise();
    UpdateDisplay();
}

void TAbrinRackLayoutForm::SetShowLoad(bool value)
{
    FShowLoad = value;
    UpdateDisplay();
}

// Null means either the controller or a device whose rectifiers are not there yet. RefreshImage
// rules out the second case first, so there null can stand for the controller.
TAbrinRectifier* TAbrinRackLayoutForm::RectifierOf(const TDeviceImage& image) const
{
    if (image.Slot == 0 || !Device->Rectifiers)
        return nullptr;
    return &Device->Rectifiers->GetRectifier(image.Slot);
}

// The controller counts as present without asking the device. A rectifier whose presence has not
// been polled counts as absent.
bool TAbrinRackLayoutForm::IsDevicePresent(const TDeviceImage& image) const
{
    if (image.Slot == 0)
        return true;
    const TAbrinRectifier* rectifier = RectifierOf(image);
    return rectifier && PolledFlag(rectifier->Present).value_or(false);
}

bool TAbrinRackLayoutForm::FindRectifierAlarm(int rectifier, bool& urgent) const
{
    TRpsAlarmList* alarms = Device->GetRpsAlarmList();
    if (!alarms)
        return false;
    // Rectifier 3 asks slots 11, 14 and 15 in that order. The first active one decides, so a
    // non-urgent alarm in 11 hides an urgent one in 14. The urgent flag is written just when the
    // answer is true.
    for (int slot : {kRectifierAlarmBase + rectifier, kSharedRectifierAlarms[0], kSharedRectifierAlarms[1]}) {
        if (TSystemAlarm* alarm = alarms->FindSystemAlarm(slot); alarm && alarm->IsActive()) {
            urgent = alarm->IsUrgent();
            return true;
        }
    }
    return false;
}

void TAbrinRackLayoutForm::CreateImages()
{
    // The controller first, then rectifiers 1 to 5 in columns 1 to 5.
    for (int number = 0; number <= kRectifiers; ++number) {
        // The number serves as slot and as index in FImages, so index 0 is the controller although
        // it is drawn in column 6, right of the rectifiers.
        auto* image = new TDeviceImage(XBlockRack, 1, number, false);
        image->SetColumn(number == 0 ? kControllerColumn : number);
        image->SetRow(1);
        // With this policy Qt hands the context menu event on to the parent, so a right click on
        // an image reaches the rack's handler.
        image->setContextMenuPolicy(Qt::NoContextMenu);
        image->show();
        FImages.push_back(image);
    }
}

void TAbrinRackLayoutForm::FreeImages()
{
    // Deleting a child widget also takes it off its parent, so the rack does not delete it a
    // second time.
    for (TDeviceImage* image : FImages)
        delete image;
    FImages.clear();
    // The menu may still point at an image just deleted. Null makes a later click on the shutdown
    // item do nothing.
    FMenuImage = nullptr;
}

void TAbrinRackLayoutForm::UpdateDisplay()
{
    if (Device->Registered) {
        if (FImages.empty())
            CreateImages();
        for (TDeviceImage* image : FImages)
            RefreshImage(*image);
    } else {
        FreeImages();
    }
    // Also runs after the images are freed: with an empty list the rack goes back to its empty
    // frame.
    ArrangeImages();
}

void TAbrinRackLayoutForm::RefreshImage(TDeviceImage& image)
{
    const TAbrinRectifiers* rectifiers = Device->Rectifiers.get();
    if (!rectifiers)
        return;
    std::uint16_t layers = 0;
    double load = 0;
    QString hint;
    if (const TAbrinRectifier* rectifier = RectifierOf(image)) {
        TRackAlarm alarm = TRackAlarm::None;
        bool urgent = false;
        // An alarm is drawn when the rectifier reports failure and a matching alarm is active. A
        // failed rectifier without such an alarm gets none.
        if (PolledFlag(rectifier->Failed).value_or(false) && FindRectifierAlarm(image.Slot, urgent))
            alarm = urgent ? TRackAlarm::Urgent : TRackAlarm::NonUrgent;
        layers = RackRectifierLayers(PolledFlag(rectifier->Present), PolledNumber(rectifiers->OutputPower), alarm,
                                     PolledFlag(rectifier->ShutdownObject));
        load = RackRectifierLoad(PolledNumber(rectifier->OutputCurrent), PolledNumber(rectifiers->RatedCurrent));
        const QString current = rectifier->OutputCurrent ? rectifier->OutputCurrent->GetValueAsString() : QStringLiteral("?");
        hint = TranslateFormat(QStringLiteral("Rectifier %d, Current %s A"), {image.Slot, current});
    } else {
        const TAbrinAlarmElement* alarms = Device->AlarmElement.get();
        layers = RackMonitorLayers(std::nullopt, alarms && PolledFlag(alarms->NonUrgentSummary).value_or(false),
                                   alarms && PolledFlag(alarms->UrgentSummary).value_or(false));
        // Adds up the present rectifiers' currents as a fallback for the system current. An
        // unknown current adds 0, but the rectifier still counts.
        double current = 0;
        int count = 0;
        for (int number = 1; number <= kRectifiers; ++number) {
            const TAbrinRectifier& r = rectifiers->GetRectifier(number);
            if (PolledFlag(r.Present).value_or(false)) {
                ++count;
                current += PolledNumber(r.OutputCurrent).value_or(0);
            }
        }
        const std::optional<double> loadCurrent = Device->Load ? PolledNumber(Device->Load->LoadCurrent) : std::nullopt;
        const std::optional<double> batteryCurrent =
            Device->Batteries ? PolledNumber(Device->Batteries->BatteryCurrent) : std::nullopt;
        // When both are known, load plus battery current replaces the sum: 40 A of load and 10 A
        // into the battery give 50 A. One of them alone would leave out part of the current, so
        // the rectifier sum stays.
        if (loadCurrent && batteryCurrent)
            current = *loadCurrent + *batteryCurrent;
        load = RackMonitorLoad(current, count, PolledInteger(rectifiers->OutputPower),
                               Device->Voltages ? CurrentNumberOf(Device->Voltages->FloatVoltage) : std::nullopt);
        hint = TranslateFormat(QStringLiteral("Load %d%%"), {RackLoadPercent(load)});
    }
    if (FShowLoad)
        layers |= rlLoadScale;
    image.setToolTip(hint);
    // A bar top of -1 stands for no bar while loads are hidden.
    image.Draw(layers, FShowLoad ? RackLoadBarTop(load) : -1, false, QString());
}

void TAbrinRackLayoutForm::ArrangeImages()
{
    std::vector<bool> shown;
    // The flags run parallel to FImages by index, so one is pushed per image. An absent rectifier
    // keeps its place while its SlotExists is set.
    for (const TDeviceImage* image : FImages)
        shown.push_back(IsDevicePresent(*image) || image->SlotExists);
    FRack.Arrange(FImages, shown, false, FCentre, kEmptyRack);
}

void TAbrinRackLayoutForm::PopupOn(TDeviceImage* image)
{
    FMenuImage = image;
    RackAndDeviceMenuPopup();
}

void TAbrinRackLayoutForm::RackAndDeviceMenuPopup()
{
    // Clicking a checkable action flips its own mark, so mark and caption are set again from
    // FShowLoad at each opening.
    MRShowLoad->setChecked(FShowLoad);
    MRShowLoad->setText(TranslateText(FShowLoad ? QStringLiteral("Hide &Load") : QStringLiteral("Show &Load")));
    for (QAction* hidden : {MDOpen, MDSlotExist, MRLayoutItem})
        hidden->setVisible(false);
    ShowRectifierShutdownItem(*MDShutdown, FMenuImage ? RectifierOf(*FMenuImage) : nullptr);
    // Comes last because it reads the visibility set just above. With the other two hidden, the
    // separator follows the shutdown item.
    MDSeparatorAct->setVisible(MDOpen->isVisible() || MDShutdown->isVisible() || MDSlotExist->isVisible());
}

void TAbrinRackLayoutForm::MRShowLoadClick()
{
    SetShowLoad(!FShowLoad);
}

void TAbrinRackLayoutForm::MDShutdownStartupClick()
{
    if (!FMenuImage)
        return;
    const int number = FMenuImage->Slot;
    const TRackRectifierTexts texts{
        .BeingShutdown = TranslateFormat(QStringLiteral("Rectifier %d is being shutdown."), {number}),
        .BeingStartedUp = TranslateFormat(QStringLiteral("Rectifier %d is being started up."), {number}),
        .ShutdownQuestion = TranslateFormat(QStringLiteral("Shutdown Rectifier %d?"), {number}),
        .StartupQuestion = TranslateFormat(QStringLiteral("Startup Rectifier %d?"), {number})};
    // Looks the rectifier up afresh on each call instead of keeping a pointer. If the images are
    // freed or the device goes offline in the meantime, it yields null.
    const std::function<TAbrinRectifier*()> find = [this] {
        return FMenuImage && Device->IsOnline() ? RectifierOf(*FMenuImage) : nullptr;
    };
    if (ShutdownOrStartRectifier(*this, find, texts))
        UpdateDisplay();
}

}  // namespace ovd
