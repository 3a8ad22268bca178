/*
 * Gives a device page its scrolling, its display of settings coloured by state, its edit flow and
 * its comms menu. The page observes one RPS, whose change message leads to UpdateDisplay and whose
 * destruction sets FRpsGone, after which the RPS must not be touched. An edit runs through three
 * shared fields: focus sets FEditControl, the first change sets FEditing and calls BeginEdit, and
 * EditMibObject sets FEditObject. Enter, leaving the control or losing the window then calls
 * StoreEdit and EndEdit, in that order, because EndEdit clears all three. While an edit is open,
 * CanUpdateControl keeps repaints away from its control.
 */
#include "app/pages/RPSFrm.h"

#include "app/pages/DialogFocus.h"
#include "app/users/CurrentUser.h"
#include "app/model/RpsRootNode.h"
#include "app/controls/Meter.h"
#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/StateAppearance.h"
#include "i18n/forms/MessageDlg.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibTypes.h"
#include "platform/Guarded.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

// Whether a combo box holds its setting's choices, each item's data its value (1), or the single
// unknown item (0).
constexpr const char* kComboTag = "ovdItemsTag";
// The character codes that OnEditControlKeyPress takes; EditControlEvent maps both Return and the
// keypad's Enter to the first.
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
// The TDateTime day number of 1 January 1970, added to settings that count days from then.
constexpr double kUnixEpochDays = 25569;
constexpr double kSecondsPerDay = 86400;
constexpr int kLabelGap = 8;
constexpr int kUnitsGap = 6;
// Colours here are written blue, green, red, so 0x0000FF is red and 0xFF0000 is blue.
constexpr unsigned kLedBackground = 0xC8D0D4;
constexpr int kLedSize = 13;
// The LED glyphs by image index: off, on, triggered off, pending, enabled, in transition, failed.
constexpr unsigned kLedColors[] = {0x808080, 0x00FF00, 0x008000, 0x00FFFF, 0xFF0000, 0x808000, 0x0000FF};

// Rounds up: (a + b - 1) div b.
int CeilDiv(int a, int b)
{
    // 17 by 8 gives 3. A negative a is not rounded up properly by this formula in general, but -20
    // by 8 gives -1, and the callers raise results below zero to 0.
    return (a + b - 1) / b;
}

TPropertiesOpener& PropertiesOpener()
{
    // Built on first use and handed out by reference, so that SetPropertiesOpener can swap it. It
    // starts empty, which PropertiesClick checks for.
    static TPropertiesOpener opener;
    return opener;
}

TUrlOpener& UrlOpener()
{
    // Starts with the desktop's own handler. OpenWebViewOf calls whatever is here without testing
    // it, so a replacement must be callable.
    static TUrlOpener opener = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    return opener;
}

QPixmap MakeLed(unsigned bgr)
{
    QPixmap pixmap(kLedSize, kLedSize);
    pixmap.fill(ColorFromBgr(kLedBackground));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ColorFromBgr(0x404040));
    painter.setBrush(ColorFromBgr(bgr));
    // The outline adds a pixel to the ten given here, which leaves about one pixel of background
    // on each side of the glyph.
    painter.drawEllipse(1, 1, kLedSize - 3, kLedSize - 3);
    return pixmap;
}

// A time of day in an item of no time type: seconds of the day, or minutes where the item's units
// say so.
int SecondsPerUnitOfDay(const TMibObject& obj)
{
    // An item without a spec counts in seconds. Showing and storing a time both go through this
    // factor, so a value read in minutes is also written back in minutes.
    const QString units = obj.GetSpec() ? obj.GetSpec()->Units.trimmed() : QString();
    return units == QLatin1String("min") || units == QLatin1String("minutes") ? 60 : 1;
}

// The value a control shows: the pending new value while a change waits, else the polled one.
std::int32_t ShownIntegerValue(const TEditableMibObject& obj)
{
    // Failed, invalid and conflicting changes count as waiting too, so the user keeps seeing what
    // was entered.
    return obj.GetState() == TEditableItemState::pcsNormal ? obj.GetIntegerValue() : obj.GetNewIntegerValue();
}

bool IsEditableControl(const QObject* o)
{
    // Labels are left out, so they cannot become FEditControl.
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QLineEdit*>(o)
           || qobject_cast<const QDateTimeEdit*>(o);
}

void SetFontColor(QWidget* control, const QColor& color)
{
    QPalette palette = control->palette();
    // Labels, edit fields and buttons take their text colour from different palette roles, so all
    // three are set.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    control->setPalette(palette);
}

}  // namespace

TPropertiesOpener SetPropertiesOpener(TPropertiesOpener opener)
{
    // Hands back the previous opener, so a caller that replaces it for a while can restore it.
    return std::exchange(PropertiesOpener(), std::move(opener));
}

const TPropertiesOpener& GetPropertiesOpener()
{
    return PropertiesOpener();
}

QString WebViewUrl(const QString& ipHost)
{
    // Takes the part before the first space, so "host1 spare" opens host1. Trimming comes first,
    // because a leading space would make that first part empty.
    return QStringLiteral("http://") + ipHost.trimmed().section(QLatin1Char(' '), 0, 0);
}

TUrlOpener SetUrlOpener(TUrlOpener opener)
{
    return std::exchange(UrlOpener(), std::move(opener));
}

void OpenWebViewOf(const QString& ipHost)
{
    UrlOpener()(WebViewUrl(ipHost));
}

TRPSForm::TRPSForm(QWidget* owner, TNode& node, QWidget* parentControl) : TSystemForm(owner, node, parentControl)
{
    ScrollPanel = new QWidget(this);
    ScrollPanel->setObjectName(QStringLiteral("ScrollPanel"));
    // Stays hidden until InitScrollPanel has measured and placed it.
    ScrollPanel->hide();
    HScrollBar = new QScrollBar(Qt::Horizontal, this);
    VScrollBar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {HScrollBar, VScrollBar}) {
        bar->setPageStep(0);
        bar->hide();
    }
    // One step of a bar is 8 pixels.
    connect(HScrollBar, &QScrollBar::valueChanged, this,
            [this](int position) { ScrollPanel->move(-position * kScrollStep, ScrollPanel->y()); });
    connect(VScrollBar, &QScrollBar::valueChanged, this,
            [this](int position) { ScrollPanel->move(ScrollPanel->x(), -position * kScrollStep); });
    ScrollMaskPanel = new QFrame(this);
    ScrollMaskPanel->setFrameShape(QFrame::NoFrame);
    ScrollMaskPanel->setAutoFillBackground(true);
    ScrollMaskPanel->resize(kScrollMaskSize, kScrollMaskSize);
    ScrollMaskPanel->hide();
    // An image's position in the list is its position in kLedColors, so reordering the colours
    // changes which glyph an index shows.
    for (unsigned color : kLedColors)
        LedImageList.push_back(MakeLed(color));

    // The device items go between the alarm behaviour and the properties.
    const auto insert = [this](const char* caption) {
        auto* action = new QAction(QString::fromLatin1(caption), systemMenu);
        systemMenu->insertAction(Properties, action);
        return action;
    };
    // Each call inserts directly before Properties, so the order of the calls is the order in the
    // menu.
    EnableCommsMI = insert("&Enable Comms");
    DisableCommsMI = insert("&Disable Comms");
    RefreshAlarmsMenuItem = insert("Refresh A&larms");
    RefreshDataMenuItem = insert("Re&fresh Data");
    systemMenu->insertSeparator(Properties);
    OpenWebViewMI = insert("Open &Web View");
    systemMenu->insertSeparator(Properties);
    // Qt does not support exceptions leaving a slot, so the clicks run inside RunGuarded. The name
    // is kept as a pointer, so pass a literal.
    const auto handle = [this](QAction* item, const char* where, void (TRPSForm::*click)()) {
        connect(item, &QAction::triggered, this, [this, where, click] { RunGuarded(where, [&] { (this->*click)(); }); });
    };
    handle(Properties, "TRPSForm.PropertiesClick", &TRPSForm::PropertiesClick);
    handle(EnableCommsMI, "TRPSForm.EnableCommsMIClick", &TRPSForm::EnableCommsMIClick);
    handle(DisableCommsMI, "TRPSForm.DisableCommsMIClick", &TRPSForm::DisableCommsMIClick);
    handle(RefreshDataMenuItem, "TRPSForm.RefreshDataMenuItemClick", &TRPSForm::RefreshDataMenuItemClick);
    handle(RefreshAlarmsMenuItem, "TRPSForm.RefreshAlarmsMenuItemClick", &TRPSForm::RefreshAlarmsMenuItemClick);
    handle(OpenWebViewMI, "TRPSForm.OpenWebViewMIClick", &TRPSForm::OpenWebViewMIClick);
}

TRPSForm::~TRPSForm()
{
    // A page whose RPS announced its destruction keeps no reference to it.
    if (FObservedRps && !FRpsGone)
        FObservedRps->RemoveObserver(this);
}

// The base form is set up first, then the observer, and the scroll panel comes last because it is
// sized to the contents it has by then. Without a main form FDictionary is left as it was.
void TRPSForm::Initialise()
{
    TSystemForm::Initialise();
    if (const TMultilingualForm* main = ApplicationMainForm())
        FDictionary = main->OwnDictionary();
    FObservedRps = &GetRps();
    FObservedRps->AddObserver(this);
    InitScrollPanel();
}

void TRPSForm::ObserveReplacement(TRps& next)
{
    // An RPS that has announced its destruction is not called again, even to sign off from it.
    if (FObservedRps && !FRpsGone)
        FObservedRps->RemoveObserver(this);
    FObservedRps = &next;
    // Must be cleared for the new RPS, or EndEdit would stop reporting changed values and
    // ConfirmControlAction would refuse each command as disconnected.
    FRpsGone = false;
    next.AddObserver(this);
}

QString TRPSForm::ObserverClassName() const
{
    return IvClassName(this);
}

void TRPSForm::RpsMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_RPS_CHANGED:
        UpdateDisplay();
        break;
    case WM_RPS_DESTROYED:
        // FObservedRps still holds the old address after this; the flag is what keeps the
        // destructor and ObserveReplacement from using it.
        FRpsGone = true;
        break;
    default:
        break;
    }
}

void TRPSForm::SetEditMode(bool value)
{
    TSystemForm::SetEditMode(value);
    // CanEdit depends on the edit mode, so what the controls offer has to be worked out again.
    UpdateDisplay();
}

void TRPSForm::FormShow()
{
    UpdateDisplay();
    UpdateAlarmIndicators();
}

void TRPSForm::showEvent(QShowEvent* e)
{
    TSystemForm::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and need no fresh fill.
    if (!e->spontaneous())
        RunGuarded("TRPSForm.FormShow", [this] { FormShow(); });
}

// Scrolling ----------------------------------------------------------------------------------

void TRPSForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TRPSForm::InitScrollPanel()
{
    ScrollPanel->move(0, 0);
    VScrollBar->move(VScrollBar->x(), 0);
    HScrollBar->move(0, HScrollBar->y());
    SetScrollPanel();
    ScrollPanel->show();
    // Puts the panel beneath its sibling bars and the corner mask, which would otherwise be
    // covered by it.
    ScrollPanel->lower();
    // Last, because the bars are chosen by comparing the page with the panel size set above.
    UpdateScrollBars();
}

void TRPSForm::resizeEvent(QResizeEvent* e)
{
    TSystemForm::resizeEvent(e);
    RunGuarded("TRPSForm.FormResize", [this] { UpdateScrollBars(); });
}

void TRPSForm::UpdateScrollBars()
{
    const int clientWidth = width();
    const int clientHeight = height();
    // A bar appears when the panel exceeds the page's full size in that direction; neither
    // decision takes the other bar's space into account.
    const bool horizontal = clientWidth < ScrollPanel->width();
    const bool vertical = clientHeight < ScrollPanel->height();
    HScrollBar->setVisible(horizontal);
    VScrollBar->setVisible(vertical);
    ScrollMaskPanel->setVisible(horizontal && vertical);
    // The size hint is used because a bar that has not been laid out yet has no meaningful width
    // or height of its own.
    const int barWidth = VScrollBar->sizeHint().width();
    const int barHeight = HScrollBar->sizeHint().height();
    // Each bar is shortened by the other's thickness so that they do not overlap; the mask covers
    // the corner left between them.
    if (horizontal)
        HScrollBar->setGeometry(0, clientHeight - barHeight, clientWidth - (vertical ? barWidth : 0), barHeight);
    if (vertical)
        VScrollBar->setGeometry(clientWidth - barWidth, 0, barWidth, clientHeight - (horizontal ? barHeight : 0));
    if (horizontal && vertical)
        ScrollMaskPanel->move(VScrollBar->x(), HScrollBar->y());
    for (QWidget* w : {static_cast<QWidget*>(HScrollBar), static_cast<QWidget*>(VScrollBar), static_cast<QWidget*>(ScrollMaskPanel)})
        w->raise();
    // Needs the visibility and geometry set above, as it subtracts the visible bars from the
    // page's size.
    UpdateScrollRanges();
}

void TRPSForm::UpdateScrollRanges()
{
    const int visibleWidth = width() - (VScrollBar->isVisible() ? VScrollBar->width() : 0);
    const int visibleHeight = height() - (HScrollBar->isVisible() ? HScrollBar->height() : 0);
    // Rounded up so that the last pixels can be reached: a panel 217 pixels too wide needs 28
    // steps, which move it 224. When the range shrinks, Qt lowers the bar's value to fit and the
    // panel moves back with it.
    HScrollBar->setMaximum(std::max(0, CeilDiv(ScrollPanel->width() - visibleWidth, kScrollStep)));
    VScrollBar->setMaximum(std::max(0, CeilDiv(ScrollPanel->height() - visibleHeight, kScrollStep)));
    // A page step is an eighth of the range rounded up, so a range of 28 gives 4 steps, or 32
    // pixels. It stays at least 1 when there is nothing to scroll.
    for (QScrollBar* bar : {HScrollBar, VScrollBar})
        bar->setPageStep(std::max(1, CeilDiv(bar->maximum(), kScrollStep)));
}

// Showing values ------------------------------------------------------------------------------

QColor TRPSForm::GetStateColor(TEditableItemState state) const
{
    // The top bit is masked off before comparing, so a state carrying it gets the same colour as
    // the plain state. Pending shows green, invalid and failed red, conflicting blue, anything
    // else black.
    switch (static_cast<TEditableItemState>(static_cast<std::uint8_t>(state) & 0x7F)) {
    case TEditableItemState::pcsPending:
        return ColorFromBgr(0x008000);
    case TEditableItemState::pcsInvalid:
    case TEditableItemState::pcsFailed:
        return ColorFromBgr(0x0000FF);
    case TEditableItemState::pcsConflicting:
        return ColorFromBgr(0xFF0000);
    default:
        return ColorFromBgr(0x000000);
    }
}

QColor TRPSForm::StateColorOf(const TEditableMibObject& obj) const
{
    // An object that is not valid shows red whatever its edit state is.
    return obj.IsValid() ? GetStateColor(obj.GetState()) : ColorFromBgr(0x0000FF);
}

bool TRPSForm::CanUpdateControl(const QWidget* control) const
{
    // Having the focus alone does not hold back a repaint; a begun edit or an open list does.
    // Without this a new polled value would overwrite what the user is typing.
    return !(control == FEditControl && (FEditing || FDroppedDown));
}

void TRPSForm::SetControlStateColor(QWidget* control, const TEditableMibObject& obj)
{
    SetFontColor(control, StateColorOf(obj));
}

void TRPSForm::SetStaticTextStateColor(QLabel* text, const TEditableMibObject& obj)
{
    SetControlStateColor(text, obj);
}

void TRPSForm::SetComboBoxStateColor(TOurComboBox* combo, const TEditableMibObject& obj)
{
    SetFontColor(combo, StateColorOf(obj));
}

void TRPSForm::SetDatePickerStateColor(TOurDateTimePicker* picker, const TEditableMibObject& obj)
{
    // The picker takes its colour through its own method and not through the palette the other
    // controls use.
    picker->SetOurColor(StateColorOf(obj));
}

void TRPSForm::SetStateHint(QWidget* control, const TEditableMibObject& obj)
{
    switch (obj.GetState()) {
    case TEditableItemState::pcsFailed:
        control->setToolTip(TranslateFormat(QStringLiteral("Download Failed: %s"), {obj.GetErrorText()}));
        break;
    case TEditableItemState::pcsConflicting:
        control->setToolTip(TranslateFormat(QStringLiteral("Conflict, polled value has changed from '%s' to '%s'"),
                                            {obj.GetOldValueAsString(), obj.GetPolledValueAsString()}));
        break;
    case TEditableItemState::pcsPending:
    case TEditableItemState::pcsInvalid:
        control->setToolTip(TranslateFormat(QStringLiteral("Pending change, old value: %s"), {obj.GetOldValueAsString()}));
        break;
    // Clears the hint left from an earlier change, which would otherwise stay on the control.
    case TEditableItemState::pcsNormal:
        control->setToolTip(QString());
        break;
    }
}

void TRPSForm::ShowMibObjectInEdit(QWidget* edit, const TEditableMibObject& obj)
{
    if (!CanUpdateControl(edit))
        return;
    // Setting the text emits textChanged, and on a focused control OnEditControlChanged would take
    // that for typing and open an edit.
    const QSignalBlocker detached(edit);
    SetControlStateColor(edit, obj);
    SetStateHint(edit, obj);
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setText(obj.GetValueAsString());
    else if (auto* combo = qobject_cast<QComboBox*>(edit))
        combo->setEditText(obj.GetValueAsString());
    else if (auto* label = qobject_cast<QLabel*>(edit))
        label->setText(obj.GetValueAsString());
}

void TRPSForm::ShowMibObjectInStaticText(QLabel* text, const TEditableMibObject& obj)
{
    if (!CanUpdateControl(text))
        return;
    SetStaticTextStateColor(text, obj);
    SetStateHint(text, obj);
    text->setText(obj.GetValueAsString());
}

void TRPSForm::ResetComboBox(TOurComboBox* combo)
{
    // A combo box that was not filled before also reads as 0, because a missing property converts
    // to 0. The index tells them apart: a new, empty box has -1 and still needs its "?" item.
    if (combo->property(kComboTag).toInt() == 0 && combo->currentIndex() >= 0)
        return;
    const QSignalBlocker detached(combo);
    combo->clear();
    combo->addItem(QStringLiteral("?"));
    combo->setCurrentIndex(0);
    combo->setProperty(kComboTag, 0);
}

void TRPSForm::FillComboBoxItems(TOurComboBox* combo, const TEditableMibObject& obj)
{
    FillComboBoxItems(combo, obj, ShownIntegerValue(obj));
}

void TRPSForm::FillComboBoxItems(TOurComboBox* combo, const TEditableMibObject& obj, std::int32_t shown)
{
    // The item's own list, else the words the page gives the setting; a value neither names is the
    // device's all the same, shown as its number.
    std::vector<std::pair<QString, std::int32_t>> choices;
    // The spec is used without a test, so an object shown in a combo box must have one.
    if (const TMibEnumeratedType* enumeration = obj.GetSpec()->GetEnumeratedType())
        for (int i = 0; i < enumeration->GetValueCount(); ++i)
            choices.emplace_back(enumeration->GetValue(i)->GetDisplayName(), enumeration->GetValue(i)->Value);
    else
        for (const TSettingWord& word : ChoiceWords())
            choices.emplace_back(TranslateText(QString::fromLatin1(word.Word)), word.Value);
    if (std::none_of(choices.begin(), choices.end(), [shown](const auto& choice) { return choice.second == shown; }))
        choices.emplace_back(QString::number(shown), shown);

    // An unchanged list is left alone, which keeps the current selection. A number added for an
    // unnamed value goes away by itself: with Enabled, Disabled and 7 in the box, a change to
    // Enabled makes a list of two, the counts differ and the box is refilled.
    bool same = combo->property(kComboTag).toInt() == 1 && combo->count() == static_cast<int>(choices.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemText(i) == choices[std::size_t(i)].first
               && combo->itemData(i) == QVariant(choices[std::size_t(i)].second);
    if (same)
        return;
    // Qt selects an item on its own while an empty box is filled, so the caller has to set the
    // wanted index afterwards.
    const QSignalBlocker detached(combo);
    combo->clear();
    for (const auto& [text, value] : choices)
        combo->addItem(text, value);
    // Marks the item data as real values, which lets StoreEditControlText store the number instead
    // of the text.
    combo->setProperty(kComboTag, 1);
}

std::span<const TSettingWord> TRPSForm::ChoiceWords() const
{
    // Static, because the returned span points at the words and must stay valid after the call.
    // The same words fill the choices and name the stored value, so both uses agree.
    static constexpr TSettingWord kWords[] = {{kEnableSwitchEnabled, "Enabled"}, {kEnableSwitchDisabled, "Disabled"}};
    return kWords;
}

void TRPSForm::ShowMibObjectInComboBox(TOurComboBox* combo, const TEditableMibObject& obj)
{
    if (!CanUpdateControl(combo))
        return;
    // A setting not read from the device yet has no value to select.
    if (obj.GetState() == TEditableItemState::pcsNormal && !obj.GetValueIsSet()) {
        ShowUnknownInComboBox(combo);
        return;
    }
    const std::int32_t value = ShownIntegerValue(obj);
    FillComboBoxItems(combo, obj, value);
    {
        const QSignalBlocker detached(combo);
        // The value is found in the list, because FillComboBoxItems has added it if no choice had
        // it.
        combo->setCurrentIndex(combo->findData(value));
    }
    SetComboBoxStateColor(combo, obj);
    SetStateHint(combo, obj);
}

void TRPSForm::ShowMibObjectInDatePicker(TOurDateTimePicker* picker, const TEditableMibObject& obj)
{
    if (!CanUpdateControl(picker))
        return;
    SetDatePickerStateColor(picker, obj);
    SetStateHint(picker, obj);
    // dateTimeChanged leads to OnEditDateControlChanged, which does not ask for the focus;
    // unblocked, a repaint of the current control would open an edit.
    const QSignalBlocker detached(picker);
    // The setting counts days from 1970: 0 shows 1 January 1970 and 31 shows 1 February 1970.
    picker->setDate(DateTimeToQDateTime(obj.GetIntegerValue() + kUnixEpochDays).date());
}

void TRPSForm::ShowMibObjectInTimePicker(TOurDateTimePicker* picker, const TMibObject& obj)
{
    if (!CanUpdateControl(picker))
        return;
    // A plain item can be shown as well; it has no edit state, so the picker's colour and hint are
    // left alone.
    if (const auto* editable = dynamic_cast<const TEditableMibObject*>(&obj)) {
        SetDatePickerStateColor(picker, *editable);
        SetStateHint(picker, *editable);
    }
    const QSignalBlocker detached(picker);
    // Yields the fraction of a day: 450 in minutes is 27000 seconds, or 0.3125, which shows as
    // 07:30.
    picker->setTime(DateTimeToQDateTime(obj.GetIntegerValue() * SecondsPerUnitOfDay(obj) / kSecondsPerDay).time());
}

void TRPSForm::SetStaticText(QLabel* text, const QString& s)
{
    text->setText(s);
}

void TRPSForm::DisplayState(QWidget* control, std::uint8_t state)
{
    const TStateAppearance& appearance = GetStateAppearance(state);
    QPalette palette = control->palette();
    const auto rgb = [](TRgb c) { return QColor::fromRgb(c); };
    // Window and Button are both set because labels paint their background from the first and
    // buttons from the second.
    palette.setColor(QPalette::Window, rgb(appearance.BackColor));
    palette.setColor(QPalette::Button, rgb(appearance.BackColor));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, rgb(appearance.FontColor));
    // A label does not paint its own background unless this is on.
    control->setAutoFillBackground(true);
    control->setPalette(palette);
    const QString caption = TranslateText(QString::fromLatin1(appearance.Caption));
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(caption);
}

void TRPSForm::AlignLabels(QLabel* captionLabel, QWidget* control, QLabel* unitsLabel)
{
    // Sized before it is placed, because the position is worked out from the caption's own width.
    captionLabel->adjustSize();
    captionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Puts the right edge 8 pixels left of the control and centres the caption on it: with the
    // control at x 200 and a caption 60 wide, the caption starts at 132.
    captionLabel->move(control->x() - captionLabel->width() - kLabelGap,
                       static_cast<int>(std::lround(control->y() + control->height() / 2.0 - captionLabel->height() / 2.0)));
    if (unitsLabel) {
        unitsLabel->adjustSize();
        unitsLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        unitsLabel->move(control->x() + control->width() + kUnitsGap, control->y() + 1);
    }
}

// The edit flow --------------------------------------------------------------------------------

void TRPSForm::WireEditControl(QWidget* control)
{
    // Focus and key events come through this filter, changes through the signals below. A plain
    // combo box or date edit gets the filter alone, so its changes do not start an edit.
    control->installEventFilter(this);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        connect(line, &QLineEdit::textChanged, this,
                [this, line] { RunGuarded("TRPSForm.OnEditControlChanged", [&] { OnEditControlChanged(line); }); });
    } else if (auto* combo = qobject_cast<TOurComboBox*>(control)) {
        // Qt emits activated for a user's choice and not when code sets the index, so repaints do
        // not arrive here.
        connect(combo, &QComboBox::activated, this,
                [this, combo] { RunGuarded("TRPSForm.OnEditComboControlChanged", [&] { OnEditComboControlChanged(combo); }); });
        combo->OnDropDown = [this, combo] { OnEditControlDropDown(combo); };
    } else if (auto* picker = qobject_cast<TOurDateTimePicker*>(control)) {
        connect(picker, &QDateTimeEdit::dateTimeChanged, this,
                [this, picker] { RunGuarded("TRPSForm.OnEditDateControlChanged", [&] { OnEditDateControlChanged(picker); }); });
        picker->OnDropDown = [this, picker] { OnEditControlDropDown(picker); };
        picker->OnCloseUp = [this, picker] {
            RunGuarded("TRPSForm.OnEditDateTimeControlCloseUp", [&] { OnEditDateTimeControlCloseUp(picker); });
        };
    }
}

bool TRPSForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (control && IsEditableControl(control))
        RunGuarded("TRPSForm.EditControlEvent", [&] { EditControlEvent(control, event); });
    // The event is looked at and then passed on, so Enter and Escape still reach the control
    // unless the base form takes them.
    return TSystemForm::eventFilter(watched, event);
}

void TRPSForm::EditControlEvent(QWidget* control, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        OnEditControlEnter(control);
        break;
    case QEvent::FocusOut: {
        // A list or calendar opening, or another window taking over, does not leave the control.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !QApplication::activePopupWidget())
            OnEditControlExit(control);
        break;
    }
    case QEvent::KeyPress: {
        // Other keys need nothing here; their effect arrives through the control's change signal.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            OnEditControlKeyPress(control, kKeyEnter);
        else if (key == Qt::Key_Escape)
            OnEditControlKeyPress(control, kKeyEscape);
        break;
    }
    default:
        break;
    }
}

bool TRPSForm::event(QEvent* e)
{
    const bool handled = TSystemForm::event(e);
    // A page in the main window hears that the window lost the focus as WindowDeactivate, passed
    // down to the window's children; a page in its own window hears it as an activation change.
    if (e->type() == QEvent::WindowDeactivate || (e->type() == QEvent::ActivationChange && !isActiveWindow()))
        RunGuarded("TRPSForm.FormDeactivate", [this] { FormDeactivate(); });
    return handled;
}

void TRPSForm::OnEditControlEnter(QWidget* sender)
{
    // Remembers the control but opens no edit; that waits for the first change. A null sender is
    // ignored, so callers may pass a pointer whose control has been deleted.
    if (IsEditableControl(sender))
        FEditControl = sender;
}

void TRPSForm::OnEditControlExit(QWidget* sender)
{
    // Drops a late focus loss from a control that is no longer the current one, which would
    // otherwise end somebody else's edit.
    if (!sender || sender != FEditControl)
        return;
    // Without a change there is nothing to store, but EndEdit still runs to forget the control.
    if (FEditing)
        StoreEdit();
    EndEdit();
}

void TRPSForm::OnEditControlKeyPress(QWidget* sender, int key)
{
    if (!sender || sender != FEditControl || !FEditing)
        return;
    if (key == kKeyEnter) {
        // Moving the focus away and back stores the picker's edit through OnEditControlExit. Going
        // on to the lines below would store it a second time.
        if (qobject_cast<TOurDateTimePicker*>(sender)) {
            RefocusEditControl();
            return;
        }
        StoreEdit();
        EndEdit();
        // EndEdit has cleared FEditControl although the focus did not move, so no focus event will
        // set it again; without this the next change would be ignored.
        OnEditControlEnter(sender);
    } else if (key == kKeyEscape) {
        // Must come before EndEdit, which clears the FEditObject that CancelEdit needs.
        CancelEdit();
        EndEdit();
        OnEditControlEnter(sender);
    }
}

void TRPSForm::OnEditControlChanged(QWidget* sender)
{
    // Text that changes without the focus was put there by code and does not count as an edit.
    if (sender && sender == FEditControl && sender->hasFocus())
        StartEditing();
}

void TRPSForm::OnEditComboControlChanged(QWidget* sender)
{
    if (!sender || sender != FEditControl)
        return;
    StartEditing();
    // A choice made in the dropped-down list is stored at once.
    auto* combo = qobject_cast<TOurComboBox*>(sender);
    // FDroppedDown stays true after the list has closed, and that pair marks a choice made from
    // the list. Stepping through a closed box with the arrow keys leaves the edit open until Enter
    // or until the control is left.
    if (FDroppedDown && combo && !combo->IsDroppedDown())
        CommitEdit(sender);
}

void TRPSForm::OnEditDateControlChanged(QWidget* sender)
{
    if (sender && sender == FEditControl)
        StartEditing();
}

void TRPSForm::OnEditControlDropDown(QWidget* sender)
{
    (void)sender;
    // Set before any value changes, so CanUpdateControl already keeps repaints from disturbing the
    // open list.
    FDroppedDown = true;
}

void TRPSForm::OnEditDateTimeControlCloseUp(QWidget* sender)
{
    if (sender && sender == FEditControl && FDroppedDown && FEditing)
        RefocusEditControl();
}

void TRPSForm::RefocusEditControl()
{
    // Losing the focus runs OnEditControlExit, whose EndEdit clears FEditControl, so the control
    // is remembered here. The guarded pointer turns null if storing leads to its deletion.
    QPointer<QWidget> control = FEditControl;
    // This reason is one that EditControlEvent accepts as really leaving the control, provided no
    // popup is open at that moment.
    setFocus(Qt::OtherFocusReason);
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    FDroppedDown = false;
}

void TRPSForm::FormDeactivate()
{
    // A message box raised while storing, such as the one in StoreGuarded, also takes the focus
    // while FEditing is still true. Without the dialog check that would store the same edit again.
    if (!FEditing || DialogTookFocus())
        return;
    QPointer<QWidget> control = FEditControl;
    StoreEdit();
    EndEdit();
    // The control keeps its focus inside the inactive window, so it is made current again and a
    // later change starts a new edit.
    OnEditControlEnter(control);
}

bool DialogTookFocus()
{
    const QWidget* active = QApplication::activeWindow();
    // There is no active window when another program has the focus; with no modal dialog open that
    // gives false, and the edit is stored.
    return QApplication::activeModalWidget() || (active && active->isModal());
}

void TRPSForm::StartEditing()
{
    if (FEditing)
        return;
    // Set before BeginEdit, so a repaint it may cause already leaves the control alone, and later
    // changes in the same edit do not begin it again.
    FEditing = true;
    BeginEdit();
}

void TRPSForm::CommitEdit(QWidget* control)
{
    StoreEdit();
    EndEdit();
    OnEditControlEnter(control);
    FDroppedDown = false;
}

void TRPSForm::CancelEdit()
{
    // This ends the object's own edit without storing; the page's EndEdit has to follow to reset
    // the three fields.
    if (FEditObject)
        FEditObject->EndEdit();
}

void TRPSForm::EndEdit()
{
    // Everything is cleared before the RPS is told, because a repaint that follows would otherwise
    // skip the control just edited.
    FEditControl = nullptr;
    FEditObject = nullptr;
    FEditing = false;
    FDroppedDown = false;
    // GetRps may not be used once the RPS has announced its destruction.
    if (!FRpsGone)
        GetRps().NotifyValuesChanged();
}

void TRPSForm::EditMibObject(TEditableMibObject& obj)
{
    // Only the address is kept, so the object must live until EndEdit.
    FEditObject = &obj;
    obj.BeginEdit();
}

template <class F>
void TRPSForm::StoreGuarded(F store)
{
    // If EditMibObject has not named a setting, the store is quietly skipped.
    if (!FEditObject)
        return;
    // Just Exception is answered with a warning; other types pass on to the caller. The edit is
    // not ended here, so the caller still has to call EndEdit.
    try {
        store(*FEditObject);
    } catch (const Exception& e) {
        // The object keeps its value; the repaint after EndEdit drops the refused text.
        IvMessageDlg(e.Text(), QString(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, FDictionary);
    }
}

void TRPSForm::StoreEditText(const QString& s)
{
    StoreGuarded([&](TEditableMibObject& obj) { obj.SetNewValueAsString(s); });
}

void TRPSForm::StoreEditControlText()
{
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(FEditControl.data()))
        text = line->text();
    else if (auto* combo = qobject_cast<QComboBox*>(FEditControl.data())) {
        // A setting's choice stores its value: a word the page gave has no meaning to the item.
        if (const QVariant value = combo->currentData(); combo->property(kComboTag).toInt() == 1 && value.isValid()) {
            StoreGuarded([&](TEditableMibObject& obj) {
                // The pending-change lists name the values with the same words.
                obj.SetValueForm(TValueForm::Words, ChoiceWords());
                // Comes after the form has been set, so the number is stored with its words
                // already known.
                obj.SetNewIntegerValue(value.toInt());
            });
            // The text must not be stored as well, or it would replace the value just set.
            return;
        }
        // Reached when the box does not hold a setting's filled list or its current item carries
        // no value, so the text is all there is.
        text = combo->currentText();
    }
    StoreEditText(text);
}

void TRPSForm::StoreEditDate()
{
    auto* picker = qobject_cast<QDateTimeEdit*>(FEditControl.data());
    if (!picker)
        return;
    // Taken at midnight and rounded down to a whole day number, so no part of a day reaches the
    // setting.
    const TDateTime date = std::floor(QDateTimeToDateTime(QDateTime(picker->date(), QTime(0, 0))));
    StoreGuarded([&](TEditableMibObject& obj) {
        const TMibObjectSpec* spec = obj.GetSpec();
        // An item with no display kind of its own is told that its number counts days since 1970,
        // the same reading ShowMibObjectInDatePicker uses. This precedes the store so that the
        // date is converted in that form.
        if (spec && spec->MibType && spec->MibType->DisplayKind == TMibDisplayKind::dkNone)
            obj.SetValueForm(TValueForm::DaysSince1970);
        obj.SetNewDateTimeValue(date);
    });
}

void TRPSForm::StoreEditTime()
{
    auto* picker = qobject_cast<QDateTimeEdit*>(FEditControl.data());
    if (!picker)
        return;
    // Milliseconds are dropped; the picker's date part plays no role.
    const int seconds = picker->time().msecsSinceStartOfDay() / 1000;
    StoreGuarded([&](TEditableMibObject& obj) {
        const TMibObjectSpec* spec = obj.GetSpec();
        // A true time item takes a fraction of a day: 07:30 is 27000 seconds, stored as 0.3125.
        if (spec && spec->MibType && spec->MibType->DisplayKind == TMibDisplayKind::dkTime)
            obj.SetNewDateTimeValue(seconds / kSecondsPerDay);
        else {
            obj.SetValueForm(TValueForm::TimeOfDay, {}, SecondsPerUnitOfDay(obj));
            // Whole units are stored, the rest cut off: 07:30:20 in an item of minutes becomes
            // 27020 / 60 = 450.
            obj.SetNewIntegerValue(seconds / SecondsPerUnitOfDay(obj));
        }
    });
}

void TRPSForm::LeaveEditControl()
{
    // Finishes an edit without waiting for a focus change, storing it if something was changed.
    if (FEditControl)
        OnEditControlExit(FEditControl);
}

// Rights and the command flow -------------------------------------------------------------------

const TUser& MainFormCurrentUser()
{
    // The cast gives null both when there is no main form and when the form holds no user.
    if (const auto* holder = dynamic_cast<const ICurrentUserHolder*>(ApplicationMainForm()))
        return holder->CurrentUser();
    // Static, because the function returns a reference that must stay valid.
    static const TUser nobody;
    return nobody;
}

const TUser& TRPSForm::CurrentUser() const
{
    return MainFormCurrentUser();
}

bool TRPSForm::CanEdit() const
{
    // GetRps is asked directly, so the RPS must still exist. Editing is also refused during layout
    // editing and while earlier changes are being sent.
    return GetRps().IsOnline() && !EditMode() && CurrentUser().HasRight(ar_ConfigChanges)
           && !GetRps().IsSendingPendingChanges();
}

bool TRPSForm::ConfirmControlAction(const QString& action)
{
    // The refusals set the action inside a sentence: "Stop fast charge" asks "Stop fast charge?"
    // but refuses with "Cannot stop fast charge because...".
    const QString lowerAction = action.toLower();
    const TUserAction control{.Right = ar_ControlProcesses,
                              .Refusal =
                                  [&](const QString& userId) {
                                      return TranslateFormat(QStringLiteral("Cannot %s because user '%s' does not have "
                                                                            "control process access rights."),
                                                             {lowerAction, userId});
                                  },
                              .Question = action + QLatin1Char('?')};
    if (!ConfirmUserAction(control, FDictionary))
        return false;
    // The device may have gone while the question was open.
    if (FRpsGone || !GetRps().IsOnline()) {
        UserMessageDlg(TranslateFormat(QStringLiteral("Cannot %s because the RPS is no longer connected!"), {lowerAction}),
                       TMsgDlgType::mtError, TMsgDlgBtn::mbOK, FDictionary);
        return false;
    }
    return true;
}

bool TRPSForm::HasLogManagementRight() const
{
    // Asks silently, whereas CheckLogManagementRight names the action and supplies a refusal text.
    return CurrentUser().HasRight(ar_LogManagement);
}

bool TRPSForm::CheckLogManagementRight(const QString& action)
{
    const QString lowerAction = action.toLower();
    // Unlike ConfirmControlAction this sets no question of its own, just the right and its
    // refusal.
    return ConfirmUserAction({.Right = ar_LogManagement,
                              .Refusal =
                                  [&](const QString& userId) {
                                      return TranslateFormat(QStringLiteral("Cannot %s because user '%s' does not have "
                                                                            "log management access rights."),
                                                             {lowerAction, userId});
                                  }},
                             FDictionary);
}

// The popup menu -----------------------------------------------------------------------------------

void TRPSForm::systemMenuPopup()
{
    TSystemForm::systemMenuPopup();
    // A page on any other kind of node keeps the menu as the base form has set it.
    if (!dynamic_cast<TRpsNode*>(&Node()))
        return;
    const TRps& rps = GetRps();
    Properties->setVisible(true);
    const bool editComms = CurrentUser().HasRight(ar_EditComms);
    EnableCommsMI->setVisible(editComms);
    DisableCommsMI->setVisible(editComms);
    OpenWebViewMI->setVisible(rps.HasWebInterface());
    // Comms that are still stopping cannot be enabled again until that has finished.
    EnableCommsMI->setEnabled(!rps.CommsEnabled && !rps.Stopping);
    DisableCommsMI->setEnabled(rps.CommsEnabled);
    RefreshDataMenuItem->setEnabled(rps.IsCommsActive());
    RefreshAlarmsMenuItem->setEnabled(rps.IsCommsActive());
    // The web view needs an Ethernet link and a host; OpenWebViewMIClick repeats these conditions
    // before it opens anything.
    OpenWebViewMI->setEnabled(rps.HasWebInterface() && rps.CommsSettings->LinkType == ltEthernet
                              && !rps.CommsSettings->IpHost.isEmpty());
}

void TRPSForm::AfterPropertyOrCommsChange()
{
    // In layout editing the change is marked in the browser's layout, if there is a browser;
    // otherwise the RPS list is written to its file at once.
    if (EditMode()) {
        if (Browser())
            Browser()->SetLayoutModified();
    } else {
        GetRpsList().SaveToFile();
    }
}

void TRPSForm::PropertiesClick()
{
    const TPropertiesOpener& opener = GetPropertiesOpener();
    if (!opener)
        return;
    // The page may be destroyed while the opener runs, and the callback may come after that. Both
    // check this guarded pointer before using the page, and nothing is saved unless the opener
    // returns true.
    QPointer<TRPSForm> self(this);
    if (opener(Owner(), Node(), [self] {
            if (self)
                self->PropertiesChanged();
        })
        && self)
        AfterPropertyOrCommsChange();
}

void TRPSForm::EnableCommsMIClick()
{
    TRps& rps = GetRps();
    // The item was shown for the user logged on when the menu opened.
    if (rps.CommsEnabled || !CurrentUser().HasRight(ar_EditComms))
        return;
    GetDeviceEventLog().LogCommsEnabled(rps.RpsId);
    rps.EnableComms();
    // Comes after EnableComms, so that the list is saved with the new setting.
    AfterPropertyOrCommsChange();
}

void TRPSForm::DisableCommsMIClick()
{
    TRps& rps = GetRps();
    // Tested again at the click, since the comms setting or the logged-on user may have changed
    // while the menu was open.
    if (!rps.CommsEnabled || !CurrentUser().HasRight(ar_EditComms))
        return;
    GetDeviceEventLog().LogCommsDisabled(rps.RpsId);
    rps.DisableComms();
    AfterPropertyOrCommsChange();
}

void TRPSForm::RefreshDataMenuItemClick()
{
    GetRps().PollDataNow();
}

void TRPSForm::RefreshAlarmsMenuItemClick()
{
    GetRps().PollAlarmsNow();
}

void TRPSForm::OpenWebViewMIClick()
{
    const TRps& rps = GetRps();
    // CommsSettings may have changed since the menu was shown, so the click does not rely on the
    // item's enabled state.
    if (!rps.HasWebInterface() || rps.CommsSettings->LinkType != ltEthernet || rps.CommsSettings->IpHost.isEmpty())
        return;
    OpenWebViewOf(rps.CommsSettings->IpHost);
}

}  // namespace ovd
