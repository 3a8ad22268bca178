/*
 * Shows one rectifier of a device in a modal window and sends it shutdown or restart commands. The
 * constructor builds the controls, then registers the window with the device and the global alarm
 * list; showing it fills the values and the alarm items. From then on, device messages refresh the
 * values, while alarm callbacks add, change or delete single items. User actions gather alarm
 * handles or look the rectifier up by number at the moment of use, because either may disappear
 * while a dialog is open. Closing the window or losing the device ends in the same sign-off, which
 * must come before the window is destroyed.
 */
#include "devices/fyrna/pages/FyrnaRectifierFrm.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmNoteEditor.h"
#include "alarms/RpsAlarmList.h"
#include "app/pages/RPSFrm.h"
#include "app/pages/UserAction.h"
#include "app/pages/ValueText.h"
#include "app/users/User.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "db/facade/DBQueuer.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/pages/FyrnaPageRules.h"
#include "devices/fyrna/pages/FyrnaRectifierOpener.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "platform/Guarded.h"
#include "platform/Messages.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

namespace ovd {
namespace {

// Both roles are stored on column 0 of an alarm item. The handle is the item's identity:
// FindAlarmItem and the menu actions find the alarm through it, so an item without it could not be
// updated or acknowledged.
constexpr int kHandleRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
// The shutdown function may be used only while "crects-Rectifier-Shutdown" reads this.
constexpr int kShutdownAllowed = 20;
// Added to an active alarm's image index to get the cleared one, so image 1 becomes 5.
// FyrnaAlarmStateImage tests against the same value, so both functions change together.
constexpr int kInactiveImageOffset = 4;
// Each state image has this size, and the list's icon size is set from it, so the drawn
// coordinates in FyrnaAlarmStateImage must fit in 32 by 16.
constexpr int kStateImageWidth = 32;
constexpr int kStateImageHeight = 16;
// Time, date, description and priority; a column widens when its texts need more.
constexpr std::array<int, 4> kColumnWidths{90, 65, 90, 81};

// The rectifier pictures by size: the module's outline, its vents and its LED.
struct TRectifierPicture {
    TRectifierSize Size;
    int Width;
    int Height;
    QColor Body;
};
// Two positions matter besides the sizes stored in the entries: entry 0 is the fallback for an
// unlisted size, and entry 1, the widest at 94, sets the minimum width of the picture label.
constexpr std::array<TRectifierPicture, kRectifierSizeCount> kPictures{{
    {.Size = TRectifierSize::rsMedium, .Width = 32, .Height = 55, .Body = QColor(0xB8, 0xBC, 0xC4)},
    {.Size = TRectifierSize::rsLarge, .Width = 94, .Height = 26, .Body = QColor(0xA8, 0xB0, 0xBC)},
    {.Size = TRectifierSize::rsTovik, .Width = 19, .Height = 55, .Body = QColor(0xC8, 0xC4, 0xB4)},
    {.Size = TRectifierSize::rsKremm, .Width = 25, .Height = 48, .Body = QColor(0xB0, 0xC0, 0xB8)},
    {.Size = TRectifierSize::rsMarsuV, .Width = 19, .Height = 55, .Body = QColor(0xBC, 0xB8, 0xC8)},
    {.Size = TRectifierSize::rsMarsuH, .Width = 55, .Height = 19, .Body = QColor(0xBC, 0xB8, 0xC8)},
}};

// Draws the outline, then the vents, then the LED. The shape follows from the proportions alone:
// at least as high as wide counts as upright and gets horizontal vents, otherwise the vents run
// vertically.
QPixmap DrawRectifierPicture(const TRectifierPicture& picture)
{
    QPixmap pixmap(picture.Width, picture.Height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // One less than the pixmap each way, because a one-pixel pen draws the right and bottom edges
    // just outside the rectangle's size; at full size those edges would be cut off.
    const QRect body(0, 0, picture.Width - 1, picture.Height - 1);
    painter.setPen(QColor(0x40, 0x40, 0x48));
    painter.setBrush(picture.Body);
    painter.drawRect(body);
    painter.setPen(picture.Body.darker(140));
    const bool upright = picture.Height >= picture.Width;
    if (upright) {
        // Starts at 10 to stay clear of the LED, which takes up 3 to 7, and stops short of the
        // lower edge. A height of 55 gives lines at 10, 13 and so on to 49, which is 14 vents.
        for (int y = 10; y < picture.Height - 3; y += 3)
            painter.drawLine(3, y, picture.Width - 4, y);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x20, 0xC0, 0x40));
        painter.drawEllipse(QRect(3, 3, 4, 4));
    } else {
        // The same spacing along the width: 94 gives lines at 10, 13 and so on to 88, which is 27
        // vents.
        for (int x = 10; x < picture.Width - 3; x += 3)
            painter.drawLine(x, 3, x, picture.Height - 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x20, 0xC0, 0x40));
        painter.drawEllipse(QRect(3, 3, 4, 4));
    }
    return pixmap;
}

// Looks the size up by value rather than using it as an index, so the table's order need not
// follow the enumeration. A size that is not in the table gets the medium picture.
QPixmap RectifierPicture(TRectifierSize size)
{
    for (const TRectifierPicture& picture : kPictures)
        if (picture.Size == size)
            return DrawRectifierPicture(picture);
    return DrawRectifierPicture(kPictures[0]);
}

QString NotAvailable()
{
    return TranslateText(QStringLiteral("N/A"));
}

// The object's value as the device reports it; "N/A" when the interface lacks the object.
QString ObjectText(const TMibObject* object)
{
    return object ? object->GetValueAsString() : NotAvailable();
}

// Fixed with the decimals; a value that is not finite shows as the object's own text.
QString FixedText(const TMibObject* object, double value, int decimals)
{
    if (!object)
        return NotAvailable();
    return std::isfinite(value) ? FloatToStrFixed(value, decimals) : object->GetValueAsString();
}

QLabel* StaticText(QWidget* parent, const char* name)
{
    return NewValueText(parent, name, QStringLiteral("N/A"), 60, Qt::AlignRight | Qt::AlignVCenter);
}

QLabel* Caption(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

// The message boxes speak the main window's language.
TIvDictionary* MainDictionary()
{
    // Null while there is no main form, so the caller has to pass on a null dictionary as well.
    const TMultilingualForm* main = ApplicationMainForm();
    return main ? main->OwnDictionary() : nullptr;
}

// Null when the handle is no longer listed or when the listed entry is not a TAlarm. Callers must
// check the result each time, since a handle taken from an item can outlive its alarm.
TAlarm* ListedAlarm(std::uint64_t handle)
{
    return dynamic_cast<TAlarm*>(GetGlobalAlarmList().FindListedAlarm(handle));
}

}  // namespace

QPixmap FyrnaAlarmStateImage(int index)
{
    // A new pixmap has undefined contents, so it is cleared before anything else. An index outside
    // 0 to 7 therefore returns an empty picture of the normal size, and the text beside it stays
    // aligned.
    QPixmap pixmap(kStateImageWidth, kStateImageHeight);
    pixmap.fill(Qt::transparent);
    if (index < 0 || index > 7)
        return pixmap;
    // The index is read as three independent flags: odd is major, the upper half of each group of
    // four is acknowledged, and 4 or more is inactive. Index 6 is even, 6 % 4 is 2 and 6 is at
    // least 4, so it draws a yellow outline with a tick.
    const bool major = index % 2 == 1;
    const bool acknowledged = index % 4 >= 2;
    const bool inactive = index >= kInactiveImageOffset;
    const QColor colour = major ? QColor(0xE0, 0x20, 0x20) : QColor(0xF0, 0xC0, 0x00);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The lamp: filled while the alarm is active, an outline once it has cleared.
    painter.setPen(QPen(colour.darker(150), 1.5));
    painter.setBrush(inactive ? QBrush(Qt::white) : QBrush(colour));
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    // Acknowledged: a tick beside it; unacknowledged: an exclamation mark.
    if (acknowledged) {
        painter.setPen(QPen(QColor(0x20, 0x80, 0x20), 2));
        painter.drawPolyline(QPolygonF({QPointF(18, 8), QPointF(21, 12), QPointF(28, 3)}));
    } else {
        painter.setPen(QPen(colour.darker(130), 2.5));
        painter.drawLine(QPointF(23, 2.5), QPointF(23, 9));
        painter.drawPoint(QPointF(23, 12.5));
    }
    return pixmap;
}

// Translates the alarm's own state index into the order of the images drawn here, then shifts it
// if the alarm has cleared. State 5 gives 1 while active and 5 once inactive. A state that is not
// listed returns -1 before the shift, so that it cannot turn into the valid index 3.
int FyrnaAlarmImageIndex(const TAlarm& alarm)
{
    int image;
    switch (alarm.GetStateImageIndex()) {
    case 1: image = 2; break;
    case 2: image = 3; break;
    case 4: image = 0; break;
    case 5: image = 1; break;
    default: return -1;
    }
    return alarm.IsActive() ? image : image + kInactiveImageOffset;
}

// Keeps only the rectifier's number, not the reference, so the window survives the rectifier
// object being freed. The device is kept by pointer and is exchanged or cleared through
// RpsMessage.
TFyrnaRectifierForm::TFyrnaRectifierForm(QWidget* owner, TFyrnaRectifier& rectifier, TFyrna& fyrna)
    : TMultilingualForm(owner), FFyrna(&fyrna), FRectifierNumber(rectifier.Number())
{
    setObjectName(QStringLiteral("FyrnaRectifierForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // The controls must exist before the window registers anywhere: a device message or an alarm
    // callback writes straight to the labels and the list.
    CreateControls();
    FFyrna->AddObserver(this);
    FObserving = true;
    GetGlobalAlarmList().SetRectifierForm(this);
    ShowPicture();
}

TFyrnaRectifierForm::~TFyrnaRectifierForm()
{
    // Covers a window that is destroyed without having been closed through done(). After a normal
    // close FObserving is already false, so the observer is not removed a second time.
    Leave();
}

void TFyrnaRectifierForm::CreateControls()
{
    auto* outer = new QVBoxLayout(this);
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto* top = new QHBoxLayout(TopPanel);
    top->setContentsMargins(0, 0, 0, 0);
    RectifierImage = new QLabel(TopPanel);
    RectifierImage->setObjectName(QStringLiteral("RectifierImage"));
    RectifierImage->setAlignment(Qt::AlignCenter);
    // Reserves room for the widest picture plus a margin, 98 in all, so the value columns start at
    // the same place for every rectifier size.
    RectifierImage->setMinimumWidth(kPictures[1].Width + 4);
    RectifierImage->hide();
    top->addWidget(RectifierImage, 0, Qt::AlignTop);

    auto* values = new QGridLayout;
    ACIn = StaticText(TopPanel, "ACIn");
    DCOut = StaticText(TopPanel, "DCOut");
    RectCurrent = StaticText(TopPanel, "RectCurrent");
    RectPower = StaticText(TopPanel, "RectPower");
    RectHeatSinkTemp = StaticText(TopPanel, "RectHeatSinkTemp");
    RectSerialNumber = StaticText(TopPanel, "RectSerialNumber");
    values->addWidget(Caption(TopPanel, "AC In"), 0, 0);
    values->addWidget(ACIn, 0, 1);
    values->addWidget(Caption(TopPanel, "(V)"), 0, 2);
    values->addWidget(Caption(TopPanel, "DC Out"), 1, 0);
    values->addWidget(Caption(TopPanel, "Volts (V)"), 2, 0);
    values->addWidget(DCOut, 2, 1);
    values->addWidget(Caption(TopPanel, "Current (A)"), 3, 0);
    values->addWidget(RectCurrent, 3, 1);
    values->addWidget(Caption(TopPanel, "Power (W)"), 4, 0);
    values->addWidget(RectPower, 4, 1);
    HeatsinkLabel = Caption(TopPanel, "Heatsink Temperature (dC)");
    values->addWidget(HeatsinkLabel, 5, 0);
    values->addWidget(RectHeatSinkTemp, 5, 1);
    values->addWidget(Caption(TopPanel, "Rectifier Serial Number"), 6, 0);
    values->addWidget(RectSerialNumber, 6, 1, 1, 2);
    top->addLayout(values, 1);

    auto* buttons = new QVBoxLayout;
    ShutdownBtn = new QPushButton(QStringLiteral("&ShutDown"), TopPanel);
    ShutdownBtn->setObjectName(QStringLiteral("ShutdownBtn"));
    RestartBtn = new QPushButton(QStringLiteral("&Restart"), TopPanel);
    RestartBtn->setObjectName(QStringLiteral("RestartBtn"));
    for (QPushButton* button : {ShutdownBtn, RestartBtn}) {
        // Push buttons in a dialog become the Enter key's target when they have the focus. Turning
        // this off keeps Enter from starting a shutdown or restart; Close is made the default
        // instead.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    top->addLayout(buttons);
    outer->addWidget(TopPanel);

    BotPanel = new QWidget(this);
    BotPanel->setObjectName(QStringLiteral("BotPanel"));
    auto* bottom = new QVBoxLayout(BotPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    AlarmListLabel = new QLabel(QStringLiteral("Alarms"), BotPanel);
    AlarmListLabel->setObjectName(QStringLiteral("AlarmListLabel"));
    bottom->addWidget(AlarmListLabel);
    AlarmListView = new QTreeWidget(BotPanel);
    AlarmListView->setObjectName(QStringLiteral("AlarmListView"));
    AlarmListView->setRootIsDecorated(false);
    AlarmListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AlarmListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    AlarmListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AlarmListView->setIconSize(QSize(kStateImageWidth, kStateImageHeight));
    // Grid lines between the cells, as a report view draws them.
    AlarmListView->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                                                "border-bottom: 1px solid #d0d0d0; }"));
    AlarmListView->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Date"), QStringLiteral("Description"),
                                    QStringLiteral("Priority")});
    // Needs the header labels set just above, since they create the four columns whose widths it
    // sets.
    FitColumns();
    // The menu stays off until LoadAlarms has read the alarm configuration and decided whether it
    // is offered.
    AlarmListView->setContextMenuPolicy(Qt::NoContextMenu);
    bottom->addWidget(AlarmListView, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    CloseBtn = new QPushButton(QStringLiteral("Close"), BotPanel);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setDefault(true);
    closeRow->addWidget(CloseBtn);
    bottom->addLayout(closeRow);
    outer->addWidget(BotPanel, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Acknowledge1 = PopupMenu1->addAction(QStringLiteral("&Acknowledge"));
    Acknowledge1->setObjectName(QStringLiteral("Acknowledge1"));
    AcknowledgeWithNoteMI = PopupMenu1->addAction(QStringLiteral("A&cknowledge with note"));
    AcknowledgeWithNoteMI->setObjectName(QStringLiteral("AcknowledgeWithNoteMI"));
    PopupMenu1->addSeparator();
    EditNoteMI = PopupMenu1->addAction(QStringLiteral("Edit &note..."));
    EditNoteMI->setObjectName(QStringLiteral("EditNoteMI"));
    // Not offered in this window.
    DeleteNoteMI = PopupMenu1->addAction(QStringLiteral("Dele&te note"));
    DeleteNoteMI->setObjectName(QStringLiteral("DeleteNoteMI"));
    DeleteNoteMI->setVisible(false);
    DeleteNoteMI->setEnabled(false);

    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);

    // Wraps a member function so that it runs inside RunGuarded under its own name. Taking a
    // member pointer lets one wrapper serve the three menu actions and the two command buttons.
    // The names are plain text and have to be kept in step with the handlers by hand.
    const auto guarded = [this](const char* where, void (TFyrnaRectifierForm::*handler)()) {
        return [this, where, handler] { RunGuarded(where, [this, handler] { (this->*handler)(); }); };
    };
    connect(Acknowledge1, &QAction::triggered, this, guarded("TFyrnaRectifierForm.Acknowledge1Click", &TFyrnaRectifierForm::Acknowledge1Click));
    connect(AcknowledgeWithNoteMI, &QAction::triggered, this,
            guarded("TFyrnaRectifierForm.AcknowledgeWithNoteMIClick", &TFyrnaRectifierForm::AcknowledgeWithNoteMIClick));
    connect(EditNoteMI, &QAction::triggered, this, guarded("TFyrnaRectifierForm.EditNoteMIClick", &TFyrnaRectifierForm::EditNoteMIClick));
    connect(ShutdownBtn, &QPushButton::clicked, this, guarded("TFyrnaRectifierForm.ShutdownBtnClick", &TFyrnaRectifierForm::ShutdownBtnClick));
    connect(RestartBtn, &QPushButton::clicked, this, guarded("TFyrnaRectifierForm.RestartBtnClick", &TFyrnaRectifierForm::RestartBtnClick));
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Emitted only under the custom context menu policy, which LoadAlarms sets. The items are
    // enabled or disabled first, so the menu opens in its right state. The position arrives in
    // viewport coordinates, hence the mapping through the viewport rather than the list itself.
    connect(AlarmListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        RunGuarded("TFyrnaRectifierForm.PopupMenu1Popup", [this] { PopupMenu1Popup(); });
        PopupMenu1->popup(AlarmListView->viewport()->mapToGlobal(pos));
    });
}

// Fits each column to its contents, but not below its entry in kColumnWidths: a description
// needing 140 gets 140, one needing 50 gets 90. The minimum widths add up to 326, which is within
// the window's 343. Called again whenever an item's text may have changed.
void TFyrnaRectifierForm::FitColumns()
{
    for (int column = 0; column < static_cast<int>(kColumnWidths.size()); ++column) {
        AlarmListView->resizeColumnToContents(column);
        AlarmListView->setColumnWidth(column, std::max(kColumnWidths[static_cast<std::size_t>(column)],
                                                       AlarmListView->columnWidth(column)));
    }
}

// The form and its two panels share one context; the controls that have a topic of their own are
// set after them. The controls must already have been created.
void TFyrnaRectifierForm::SetHelpContexts()
{
    for (QWidget* widget : {static_cast<QWidget*>(this), TopPanel, BotPanel})
        SetHelpContext(widget, 1410);
    SetHelpContext(ACIn, 1412);
    for (QWidget* widget : {DCOut, RectCurrent, RectPower})
        SetHelpContext(widget, 1413);
    SetHelpContext(RectHeatSinkTemp, 1414);
    SetHelpContext(ShutdownBtn, 1415);
    SetHelpContext(RestartBtn, 1416);
    SetHelpContext(CloseBtn, 1417);
    SetHelpContext(AlarmListView, 1418);
}

// Called once, from the constructor. The size comes from the device's rack layout, and a device
// that has no layout yet is drawn as medium.
void TFyrnaRectifierForm::ShowPicture()
{
    const TRectifierSize size = FFyrna->RackLayout ? FFyrna->RackLayout->RectifierSize : TRectifierSize::rsMedium;
    RectifierImage->setPixmap(RectifierPicture(size));
    RectifierImage->show();
}

// Null if the device is gone, has no rectifiers element or does not know the number. The result is
// good for immediate use only: after a modal question or a device message it has to be fetched
// again.
TFyrnaRectifier* TFyrnaRectifierForm::Rectifier() const
{
    return FFyrna && FFyrna->Rectifiers ? FFyrna->Rectifiers->GetRectifier(FRectifierNumber) : nullptr;
}

void TFyrnaRectifierForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    // The dictionary keeps the degree sign as "dC".
    HeatsinkLabel->setText(FyrnaDegreeText(HeatsinkLabel->text()));
    // Loads everything anew at each show, so the window does not depend on messages that arrived
    // before it was visible.
    RunGuarded("TFyrnaRectifierForm.FormShow", [this] {
        UpdateValues();
        LoadAlarms();
        ShutdownBtn->show();
        RestartBtn->show();
    });
}

void TFyrnaRectifierForm::done(int result)
{
    // Signs off before the dialog closes, so no alarm callback or device message reaches a window
    // that is already finished. reject() also ends here, which covers the Close button and the
    // loss of the device.
    Leave();
    TMultilingualForm::done(result);
}

void TFyrnaRectifierForm::Leave()
{
    FAlarmRecs.clear();
    // The flag makes repeated calls harmless to the observer list. The null test is for a device
    // that has been destroyed, which must not be called any more.
    if (FObserving && FFyrna)
        FFyrna->RemoveObserver(this);
    FObserving = false;
    GetGlobalAlarmList().ClearRectifierForm();
}

void TFyrnaRectifierForm::RpsMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_RPS_CHANGED:
        UpdateValues();
        break;
    case WM_RPS_REPLACED:
        FollowDevice(reinterpret_cast<TRps*>(message.LParam_));
        break;
    case WM_RPS_DESTROYED:
        // The device goes: nothing is left to show.
        FObserving = false;
        FFyrna = nullptr;
        reject();
        break;
    default:
        break;
    }
}

// Moves the observation to the device that replaces the present one; the rectifier number stays,
// so the window goes on with the same number there. A null pointer or another kind of device fails
// the cast and leaves the window as it is, as does a window that no longer observes.
void TFyrnaRectifierForm::FollowDevice(TRps* next)
{
    auto* fyrna = dynamic_cast<TFyrna*>(next);
    if (!fyrna || !FObserving)
        return;
    FFyrna->RemoveObserver(this);
    FFyrna = fyrna;
    FFyrna->AddObserver(this);
    UpdateValues();
}

// Refreshes the caption, the values and the two buttons from the device's present state. It reads
// nothing from the alarm list, so it can run on each device message without disturbing the user's
// selection.
void TFyrnaRectifierForm::UpdateValues()
{
    TFyrnaRectifier* rectifier = Rectifier();
    const bool hasValues = rectifier && rectifier->HasValues();
    // Without a rectifier object there is no name to ask for, so the caption falls back to the
    // number.
    const QString name = rectifier ? rectifier->Name() : QString::number(FRectifierNumber);
    QString caption = QStringLiteral("Rectifier %s");
    // The order decides which state is shown. No values comes first, since it also covers a
    // missing rectifier and so protects the calls that follow. The pending commands come before
    // the shut-down state, so a rectifier that is shut down and being restarted reads as
    // restarting.
    if (!hasValues)
        caption = QStringLiteral("Rectifier %s Unregistered");
    else if (rectifier->IsShutdownStopPending())
        caption = QStringLiteral("Rectifier %s Restarting");
    else if (rectifier->IsShutdownStartPending())
        caption = QStringLiteral("Rectifier %s Shutting Down");
    else if (rectifier->IsShutDown())
        caption = QStringLiteral("Rectifier %s Shutdown");
    setWindowTitle(TranslateFormat(caption, {name}));

    if (hasValues) {
        const TMibObject* current = rectifier->Value(TFyrnaRectifier::rvOutputCurrent);
        const TMibObject* voltage = rectifier->Value(TFyrnaRectifier::rvOutputVoltage);
        // The power is worked out from the output current and the system voltage, not from the
        // rectifier's own output voltage: 12.5 A at 54 V shows as 675. Without a voltages element
        // the factor is 0.
        const double systemVoltage = FFyrna->Voltages ? FFyrna->Voltages->GetSystemVoltage() : 0;
        ACIn->setText(ObjectText(rectifier->Value(TFyrnaRectifier::rvAcVoltage)));
        DCOut->setText(FixedText(voltage, FyrnaNumericValue(voltage), 1));
        RectPower->setText(FixedText(current, FyrnaNumericValue(current) * systemVoltage, 0));
        RectCurrent->setText(ObjectText(current));
        RectHeatSinkTemp->setText(ObjectText(rectifier->Value(TFyrnaRectifier::rvHeatsinkTemperature)));
        // Rounded before the comparison, so a reading slightly off the whole number still matches.
        const bool allowed = FyrnaRoundedValue(FFyrna->Rectifiers->ShutdownEnable()) == kShutdownAllowed;
        const bool idle = !rectifier->IsShutdownStartPending() && !rectifier->IsShutdownStopPending();
        // Both buttons need the device's permission, no command under way and an online device.
        // The shut-down state then picks one of them, so they are not enabled at the same time.
        const bool usable = allowed && idle && FFyrna->IsOnline();
        RestartBtn->setEnabled(usable && rectifier->IsShutDown());
        ShutdownBtn->setEnabled(usable && !rectifier->IsShutDown());
    } else {
        for (QLabel* label : {ACIn, DCOut, RectPower, RectCurrent, RectHeatSinkTemp})
            label->setText(NotAvailable());
        RestartBtn->setEnabled(false);
        ShutdownBtn->setEnabled(false);
    }
    // Read outside the branch above, because the serial number hangs on the rectifier object and
    // not on its live values: an unregistered rectifier may still show it.
    const TMibObject* serial = rectifier ? rectifier->SerialNumber() : nullptr;
    RectSerialNumber->setText(serial && serial->GetValueIsSet() ? serial->GetValueAsString() : NotAvailable());
}

// Decides from the alarm configuration whether the window lists alarms, with a menu, or just
// active states, and then rebuilds the list.
void TFyrnaRectifierForm::LoadAlarms()
{
    bool enabled = false;
    if (FFyrna->AlarmConfig) {
        // One enabled configuration of the two is enough. A missing configuration, or a device
        // without an alarm configuration element, counts as not enabled.
        for (int index : {2, 3}) {
            const TFyrnaSummaryAlarmConfig* config = FFyrna->AlarmConfig->GetSummaryAlarmConfig(index);
            enabled = enabled || (config && config->IsEnabled());
        }
    }
    FPopupEnabled = enabled;
    AlarmListLabel->setText(TranslateText(enabled ? QStringLiteral("Alarms") : QStringLiteral("Active States")));
    AlarmListView->setContextMenuPolicy(enabled ? Qt::CustomContextMenu : Qt::NoContextMenu);
    // Selection and items are dropped and built again. Every alarm of the device is passed to
    // AlarmAdded, which discards those of other rectifiers, so loading and live updates share one
    // filter.
    AlarmListView->clear();
    if (TRpsAlarmList* alarms = FFyrna->GetRpsAlarmList())
        for (int i = 0; i < alarms->GetCount(); ++i)
            AlarmAdded(*alarms->GetAlarm(i));
}

// The filter for all three alarm callbacks. Device and number must both match, as another system
// can have a rectifier with the same number. Alarms that do not belong to a rectifier fail the
// cast, and after the loss of the device nothing matches.
bool TFyrnaRectifierForm::BelongsToRectifier(const TAlarm& alarm) const
{
    const auto* rectifierAlarm = dynamic_cast<const TRectifierAlarm*>(&alarm);
    return FFyrna && &alarm.Rps() == FFyrna && rectifierAlarm && rectifierAlarm->RectifierNumber() == FRectifierNumber;
}

// Fills the columns in the order of the header labels: time, date, description, priority. It does
// not set the handle, so a new item must get that from AlarmAdded.
void TFyrnaRectifierForm::FillAlarmItem(QTreeWidgetItem& item, const TAlarm& alarm) const
{
    const QDateTime time = DateTimeToQDateTime(alarm.ActivationTime());
    const TFormatSettings& settings = GetFormatSettings();
    item.setText(0, time.toString(settings.LongTimeFormat));
    item.setText(1, time.toString(settings.ShortDateFormat));
    item.setText(2, TranslateText(alarm.GetDescription()));
    item.setText(3, TranslateText(alarm.GetSeverityName()));
    if (const int image = FyrnaAlarmImageIndex(alarm); image >= 0) {
        item.setData(0, kImageRole, image);
        item.setIcon(0, FyrnaAlarmStateImage(image));
    }
}

// Searches by handle through all the items, so the list may be in any order.
QTreeWidgetItem* TFyrnaRectifierForm::FindAlarmItem(const TAlarm& alarm) const
{
    const qulonglong handle = alarm.EventAlarmHandle();
    for (int i = 0; i < AlarmListView->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = AlarmListView->topLevelItem(i); item->data(0, kHandleRole).toULongLong() == handle)
            return item;
    return nullptr;
}

void TFyrnaRectifierForm::AlarmAdded(TAlarm& alarm)
{
    if (!BelongsToRectifier(alarm))
        return;
    // An alarm that is already listed is refilled instead of added again, so a repeated notice
    // does not produce a second row.
    QTreeWidgetItem* item = FindAlarmItem(alarm);
    if (!item) {
        item = new QTreeWidgetItem(AlarmListView);
        item->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(alarm.EventAlarmHandle()));
    }
    FillAlarmItem(*item, alarm);
    FitColumns();
}

void TFyrnaRectifierForm::AlarmChanged(TAlarm& alarm)
{
    if (!BelongsToRectifier(alarm))
        return;
    // A change to an alarm that is not listed is ignored; it does not add a row.
    if (QTreeWidgetItem* item = FindAlarmItem(alarm)) {
        FillAlarmItem(*item, alarm);
        FitColumns();
    }
}

void TFyrnaRectifierForm::AlarmRemoved(TAlarm& alarm)
{
    if (BelongsToRectifier(alarm))
        delete FindAlarmItem(alarm);
}

// Sets the menu items just before the menu opens. All three start disabled, so the early return
// for a user without the right leaves nothing to choose.
void TFyrnaRectifierForm::PopupMenu1Popup()
{
    for (QAction* action : {Acknowledge1, AcknowledgeWithNoteMI, EditNoteMI})
        action->setEnabled(false);
    if (!MainFormCurrentUser().HasRight(ar_AcknowledgeAlarms))
        return;
    bool acknowledgeable = false;
    for (const QTreeWidgetItem* item : AlarmListView->selectedItems()) {
        const TAlarm* alarm = ListedAlarm(item->data(0, kHandleRole).toULongLong());
        // One selected alarm that is still listed, unacknowledged and unmasked is enough to enable
        // the action, which is then applied to the whole selection.
        if (alarm && !alarm->Acknowledged() && !alarm->Masked()) {
            acknowledgeable = true;
            break;
        }
    }
    Acknowledge1->setEnabled(acknowledgeable);
    // Notes also need an editor and a ready database. Editing a note follows the same condition,
    // so it too is offered only when the selection holds an alarm that can be acknowledged.
    const bool withNote = acknowledgeable && HasAlarmNoteEditor() && GetDBQueuer().IsDatabaseReady();
    AcknowledgeWithNoteMI->setEnabled(withNote);
    EditNoteMI->setEnabled(withNote);
}

// Copies the handles before any dialog opens, since the items may be deleted or refilled while the
// user types a note. Walking the list from the top gives list order, which the selection itself
// does not promise.
void TFyrnaRectifierForm::CollectSelectedAlarms()
{
    FAlarmRecs.clear();
    for (int i = 0; i < AlarmListView->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* item = AlarmListView->topLevelItem(i); item->isSelected())
            FAlarmRecs.push_back(item->data(0, kHandleRole).toULongLong());
}

void TFyrnaRectifierForm::AcknowledgeCollectedAlarms()
{
    // The items were enabled for the user logged on when the menu opened.
    if (!MainFormCurrentUser().HasRight(ar_AcknowledgeAlarms))
        return;
    // By handle: an alarm that has gone since the selection (even one made again at its address)
    // is not touched, and acknowledging one may free it before the next is looked up.
    TAlarmList& list = GetGlobalAlarmList();
    // Brackets the whole run as one update of the list. The catch block closes the bracket before
    // passing the exception on, so that the list is not left in its updating state.
    list.BeginUpdate();
    try {
        for (std::uint64_t handle : FAlarmRecs)
            if (TAlarm* alarm = ListedAlarm(handle); alarm && !alarm->Masked())
                alarm->Acknowledge();
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

// Checks the cheap conditions first, so the editor does not open for an empty selection or for a
// user without the right. False means that the notes were not completed, and the caller must then
// not acknowledge.
bool TFyrnaRectifierForm::EditCollectedNotes(bool apply)
{
    return !FAlarmRecs.empty() && MainFormCurrentUser().HasRight(ar_AcknowledgeAlarms)
           && EditAlarmNotes(this, FAlarmRecs, apply);
}

void TFyrnaRectifierForm::Acknowledge1Click()
{
    CollectSelectedAlarms();
    AcknowledgeCollectedAlarms();
}

void TFyrnaRectifierForm::AcknowledgeWithNoteMIClick()
{
    CollectSelectedAlarms();
    // Acknowledges only after the editor has returned true; otherwise the alarms stay as they
    // were. The collected handles are used as they stand, so a selection changed in the meantime
    // has no effect.
    if (EditCollectedNotes(false))
        AcknowledgeCollectedAlarms();
}

void TFyrnaRectifierForm::EditNoteMIClick()
{
    CollectSelectedAlarms();
    EditCollectedNotes(true);
}

void TFyrnaRectifierForm::ShutdownBtnClick()
{
    ShutdownOrRestart(true);
}

void TFyrnaRectifierForm::RestartBtnClick()
{
    ShutdownOrRestart(false);
}

// Serves both buttons: the flag chooses the texts and the command, while the access right is the
// same. Nothing is sent unless ConfirmUserAction returns true.
void TFyrnaRectifierForm::ShutdownOrRestart(bool shutdown)
{
    const TUserAction action{
        .Right = ar_RectifierShutdown,
        .Refusal =
            [shutdown](const QString& userId) {
                const QString refusal =
                    shutdown ? QStringLiteral("Cannot shut down the rectifier because user '%s' does not have rectifier "
                                              "shutdown access rights.")
                             : QStringLiteral("Cannot restart the rectifier because user '%s' does not have rectifier "
                                              "shutdown access rights.");
                return TranslateFormat(refusal, {userId});
            },
        .Question = TranslateText(shutdown ? QStringLiteral("Shut down this rectifier?")
                                           : QStringLiteral("Restart this rectifier?"))};
    if (!ConfirmUserAction(action, MainDictionary()))
        return;
    // The rectifier may have lost its data (or gone) while the question was open.
    TFyrnaRectifier* rectifier = Rectifier();
    if (!rectifier || !rectifier->HasValues())
        return;
    if (shutdown)
        rectifier->Shutdown();
    else
        rectifier->Restart();
    // Shows the new caption and button states at once instead of waiting for the device's next
    // change message.
    UpdateValues();
}

// Installs the function that creates, places and runs the window. exec() returns only when the
// window has closed, and the form is freed after that, so both references must stay valid for the
// opening call but are not kept by the opener.
void RegisterFyrnaRectifierWindow()
{
    SetFyrnaRectifierOpener([](TFyrna& fyrna, TFyrnaRectifier& rectifier) {
        std::unique_ptr<TFyrnaRectifierForm> form = CreateForm<TFyrnaRectifierForm>(ApplicationMainForm(), rectifier, fyrna);
        // Laid out first: the texts decide the size, the size the centre.
        form->adjustSize();
        // Subtracting half the form's size puts its middle on the screen's middle: for 343 by 310
        // on a free area of 1920 by 1040 starting at 0, 959 - 171 and 519 - 154 give 788, 365.
        // Without a primary screen the position is left alone.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            form->move(screen->availableGeometry().center() - form->rect().center());
        form->exec();
    });
}

}  // namespace ovd
