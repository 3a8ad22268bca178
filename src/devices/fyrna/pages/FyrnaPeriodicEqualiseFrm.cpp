/*
 * Builds the rows of the periodic equalise page, fills them from the current device and sends the
 * Stop command. The constructor ties each setting to a lookup on the Fyrna object, and
 * UpdateDisplay then shows either live data or unknown marks, depending on whether the device is
 * registered and has a periodic equalise element. Both the button's state and the click go through
 * CanStop, so the display and the command follow one rule.
 */
#include "devices/fyrna/pages/FyrnaPeriodicEqualiseFrm.h"

#include "app/controls/OurDateTimePicker.h"
#include "app/controls/OurComboBox.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

namespace ovd {
namespace {

// The control-state code at which the page shows no next start, even if the controller still
// reports a time.
constexpr int kDisabled = 1;

// Gives null when the device has no periodic equalise element. The bindings receive the device as
// an argument instead of capturing it, so a lookup works on whichever object it is handed.
TMibObject* PeriodicEqualiseObject(TFyrna& fyrna, int row)
{
    return fyrna.PeriodicEqualise ? fyrna.PeriodicEqualise->Object(row) : nullptr;
}

}  // namespace

TFyrnaPeriodicEqualiseForm::TFyrnaPeriodicEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaProcessForm(owner, node, parentControl, "PEPanel")
{
    // The order of the Add calls is the order of the rows on the page, so moving a call moves its
    // row.
    AddStatus();
    MECombo = AddCombo("Periodic Equalise", "MECombo",
                       [](TFyrna& f) { return PeriodicEqualiseObject(f, TFyrnaControlFunction::cfEnable); });
    VoltageValue = AddEdit("Charging Voltage (V)", "VoltageValue",
                           [](TFyrna& f) { return PeriodicEqualiseObject(f, TFyrnaPeriodicEqualise::peVoltage); });
    DurationValue = AddEdit("Duration (mins)", "DurationValue",
                            [](TFyrna& f) { return PeriodicEqualiseObject(f, TFyrnaPeriodicEqualise::peDuration); });
    IntervalValue = AddEdit("Interval (wks)", "IntervalValue",
                            [](TFyrna& f) { return PeriodicEqualiseObject(f, TFyrnaPeriodicEqualise::peInterval); });
    // The flag after the lookup makes this a date picker; the time of day below passes false. Each
    // call also fills in its cover label, which ShowCovers needs.
    FirstDatePicker = AddPicker(
        "First Date", "FirstDatePicker",
        [](TFyrna& f) { return PeriodicEqualiseObject(f, TFyrnaPeriodicEqualise::peFirstDate); }, true,
        UnknownStaticText1, "UnknownStaticText1");
    TimeOfDayPicker = AddPicker(
        "Time of Day", "TimeOfDayPicker",
        [](TFyrna& f) { return PeriodicEqualiseObject(f, TFyrnaPeriodicEqualise::peTimeOfDay); }, false,
        UnknownStaticText2, "UnknownStaticText2");
    FloatVoltageValue = AddValue("Float Voltage (V)", "FloatVoltageValue");
    NextActiveTimeValue = AddValue("Next Active on", "NextActiveTimeValue");
    OffSetVoltageValue = AddValue("Offset Voltage (V)", "OffSetVoltageValue");
    ElapsedTimeValue = AddValue("Elapsed time (mins)", "ElapsedTimeValue");
    StopButton = AddButton("S&top", "StopButton", [this] { StopButtonClick(); });
    // Covers start in front because nothing has been read yet; this has to follow both AddPicker
    // calls, which create the labels.
    ShowCovers(true);
}

// Works on widgets that the constructor creates, so it cannot run before the constructor has
// finished. The lists name QWidget* explicitly because their elements are of different widget
// types, from which no common type would be deduced.
void TFyrnaPeriodicEqualiseForm::SetHelpContexts()
{
    for (QWidget* w : std::initializer_list<QWidget*>{this, ContentPanel})
        SetHelpContext(w, 1220);
    SetHelpContext(StatusText, 1221);
    SetHelpContext(NextActiveTimeValue, 1222);
    SetHelpContext(StopButton, 1223);
    SetHelpContext(ElapsedTimeValue, 1224);
    SetHelpContext(DurationValue, 1225);
    SetHelpContext(VoltageValue, 1226);
    SetHelpContext(FloatVoltageValue, 1227);
    SetHelpContext(IntervalValue, 1228);
    for (QWidget* w : std::initializer_list<QWidget*>{FirstDatePicker, TimeOfDayPicker, UnknownStaticText1,
                                                      UnknownStaticText2})
        SetHelpContext(w, 1229);
    SetHelpContext(MECombo, 1180);
    SetHelpContext(ControlFunctionsButton, 1142);
}

void TFyrnaPeriodicEqualiseForm::ShowCovers(bool shown)
{
    // The one-argument ShowCovers of this class hides the inherited one, so the base name has to
    // be spelled out here.
    TFyrnaProcessForm::ShowCovers({UnknownStaticText1, UnknownStaticText2}, shown);
}

TFyrnaCommandCheck TFyrnaPeriodicEqualiseForm::CanStop() const
{
    const TFyrna& fyrna = GetFyrna();
    return PeriodicEqualiseCanStop(fyrna.IsOnline(), fyrna.GetPeriodicEqualiseState(), ConfigurationEdited());
}

void TFyrnaPeriodicEqualiseForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (fyrna.Registered && fyrna.PeriodicEqualise) {
        const int state = fyrna.GetPeriodicEqualiseState();
        ShowStatus(state);
        ShowSettings();
        ShowCovers(false);
        ShowValue(FloatVoltageValue, FloatVoltage());
        const TFyrnaPeriodicEqualise& process = *fyrna.PeriodicEqualise;
        const TMibObject* next = process.Object(TFyrnaPeriodicEqualise::peNextStartTime);
        // The disabled state is tested first, so a start time left over in the object is not shown
        // as a coming run. Otherwise the Unix time is reduced to its date, in the user's short
        // format, and the time of day is dropped.
        if (state == kDisabled || !next || !next->GetValueIsSet())
            SetStaticText(NextActiveTimeValue, TranslateText(QStringLiteral("N/A")));
        else
            SetStaticText(NextActiveTimeValue, DateTimeToQDateTime(UnixTimeToDateTime(next->GetCardinalValue()))
                                                   .date()
                                                   .toString(GetFormatSettings().ShortDateFormat));
        // An empty result means the start time or the seconds counter is not usable yet; a running
        // process then shows "0" instead of a blank.
        const QString elapsed = ElapsedOf(&process);
        ShowElapsedAndOffset(ElapsedTimeValue, OffSetVoltageValue, process.IsActive(),
                             elapsed.isEmpty() ? QStringLiteral("0") : elapsed,
                             process.Object(TFyrnaPeriodicEqualise::peVoltage));
    } else {
        ShowStatus(0);
        ShowUnknownSettings();
        ShowUnknownValues();
        ShowCovers(true);
    }
    // Runs on both paths, so the button and its hint are brought up to date for an unregistered
    // device as well.
    ShowCheck(StopButton, CanStop());
    EnableEdits();
}

void TFyrnaPeriodicEqualiseForm::StopButtonClick()
{
    LeaveEditControl();
    // CanStop is asked after the confirmation, because the process state or the connection may
    // have changed while the question was open.
    if (ConfirmControlAction(TranslateText(QStringLiteral("Stop periodic equalise"))) && CanStop().Allowed)
        GetFyrna().PeriodicEqualise->Stop();
}

}  // namespace ovd
