/*
 * Shows mains measurements as plain texts in a grid. The template base makes the panel, the grid
 * and the button below it; each derived constructor then places its captions and value labels, and
 * UpdateDisplay writes into those labels. A device that is not registered and one that cannot
 * measure are told apart in what the page shows. The Hesta page fills its labels by position, so
 * its constructor and its refresh must go through the quantities in the same order.
 */
#include "devices/ryndo/pages/RyndoACMeteringFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/UnknownValueTexts.h"
#include "app/pages/ValueText.h"
#include "core/Translations.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/pages/RyndoSettingsFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kGelvoACHelp = 8100;
constexpr int kHestaACHelp = 10008100;
constexpr int kACValueWidth = 80;

// Stands for a quantity the device does not offer, as opposed to the unknown text, which stands
// for a device that is not registered.
QString ACNotAvailable()
{
    return QStringLiteral("N/A");
}

const char* const kACPhaseCaptions[] = {"Phase 1", "Phase 2", "Phase 3"};

}  // namespace

// The grid is created here, before a derived constructor body runs, because those bodies call
// AddCaption and AddValue. The final stretch takes up spare height and keeps the grid and the
// button at the top.
template <class TBase>
TRyndoACMeteringFormOf<TBase>::TRyndoACMeteringFormOf(QWidget* owner, TNode& node, QWidget* parentControl,
                                                      int helpContext)
    : TBase(owner, node, parentControl), FHelpContext(helpContext)
{
    ACPanel = NewContentPanel(*this, "ACPanel");
    auto* content = new QVBoxLayout(ACPanel);
    FGrid = new QGridLayout;
    content->addLayout(FGrid);
    content->addSpacing(12);
    GoToSystemSummary = NewGoToParentButton(*this, ACPanel, "System Schematic", "GoToSystemSummary",
                                            "TRyndoACMeteringForm.GoToSystemSummaryClick");
    content->addWidget(GoToSystemSummary, 0, Qt::AlignLeft);
    content->addStretch(1);
}

template <class TBase>
void TRyndoACMeteringFormOf<TBase>::SetScrollPanel()
{
    this->ScrollPanel->adjustSize();
}

template <class TBase>
void TRyndoACMeteringFormOf<TBase>::SetHelpContexts()
{
    // The Kemba's page has no help of its own.
    if (FHelpContext)
        SetHelpContext(ACPanel, FHelpContext);
}

template <class TBase>
QLabel* TRyndoACMeteringFormOf<TBase>::AddValue(int row, int column, const char* name)
{
    // The label starts with the unknown text, so the page shows no empty cells before its first
    // refresh.
    QLabel* value = NewValueText(ACPanel, name, TUnknownValueTexts::Unknown(), kACValueWidth);
    FGrid->addWidget(value, row, column);
    return value;
}

template <class TBase>
QLabel* TRyndoACMeteringFormOf<TBase>::AddCaption(int row, int column, const char* caption, const char* name)
{
    auto* label = new QLabel(QString::fromLatin1(caption), ACPanel);
    // Captions without a name keep Qt's empty object name; the Gelvo names its own because they
    // are kept as members.
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    FGrid->addWidget(label, row, column);
    return label;
}

TGelvoACMeteringForm::TGelvoACMeteringForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoACMeteringFormOf(owner, node, parentControl, kGelvoACHelp)
{
    const char* const captions[] = {"AC Phase 1 (V)", "AC Phase 2 (V)", "AC Phase 3 (V)"};
    const char* const labelNames[] = {"L1Lbl", "L2Lbl", "L3Lbl"};
    const char* const valueNames[] = {"L1Value", "L2Value", "L3Value"};
    for (int phase = 0; phase < 3; ++phase) {
        PhaseLabels[phase] = AddCaption(phase, 0, captions[phase], labelNames[phase]);
        PhaseValues[phase] = AddValue(phase, 1, valueNames[phase]);
        // Ties each caption to its value as a Qt buddy pair.
        PhaseLabels[phase]->setBuddy(PhaseValues[phase]);
    }
}

void TGelvoACMeteringForm::UpdateDisplay()
{
    TGelvo& gelvo = Device();
    if (!gelvo.Registered) {
        // Only the values are reset here; the hints stay as they were last set.
        for (QLabel* value : PhaseValues)
            SetStaticText(value, TUnknownValueTexts::Unknown());
        return;
    }
    // Both tests are needed: the device may lack the feature, and the element pointer is used
    // below without a further check.
    if (!gelvo.HasACMetering() || !gelvo.ACMetering) {
        const QString hint = TranslateText(QStringLiteral("3 phase voltage metering is not supported by this monitor"));
        for (int phase = 0; phase < 3; ++phase) {
            PhaseLabels[phase]->setToolTip(hint);
            PhaseValues[phase]->setToolTip(hint);
        }
        return;
    }
    const char* const disabled[] = {"AC voltage measurement for phase 1 is disabled.",
                                    "AC voltage measurement for phase 2 is disabled.",
                                    "AC voltage measurement for phase 3 is disabled."};
    for (int phase = 0; phase < 3; ++phase) {
        const TMibObject* rectifier = gelvo.ACMetering->RectifierPhaseVoltage[phase];
        // A missing rectifier object counts as 0 and so gets the same hint as a disabled phase. A
        // reading of 3 gives the hint naming rectifier 3, while 0 and -1 both give the disabled
        // one.
        const int number = rectifier ? rectifier->GetIntegerValue() : 0;
        // The hint is built again only when the measuring rectifier changes.
        if (number != FRectifiers[phase]) {
            FRectifiers[phase] = number;
            const QString hint =
                number <= 0 ? TranslateText(QString::fromLatin1(disabled[phase]))
                            : TranslateFormat(QStringLiteral("The AC voltage measured by the rectifier %d."), {number});
            PhaseLabels[phase]->setToolTip(hint);
            PhaseValues[phase]->setToolTip(hint);
        }
        // The voltage is written on each refresh, unlike the hint, because it can change while the
        // same rectifier goes on measuring.
        SetStaticText(PhaseValues[phase], RyndoValueText(gelvo.ACMetering->PhaseVoltage[phase]));
    }
}

namespace {

// Cells points to a member that is an array of three objects, one per phase, so one record
// describes a whole table row.
struct THestaACRow {
    const char* Caption;
    TMibObject* (THestaACMetering::*Cells)[3];
};

// The constructor and UpdateDisplay both walk this table, so a quantity added here gets its labels
// and its readings without other changes.
const THestaACRow kHestaACRows[] = {
    {"Voltage (V)", &THestaACMetering::PhaseVoltage},
    {"Current (A)", &THestaACMetering::PhaseCurrent},
    {"Real Power (W)", &THestaACMetering::PhaseRealPower},
    {"Reactive Power (VAr)", &THestaACMetering::PhaseReactivePower},
    {"Apparent Power (VA)", &THestaACMetering::PhaseApparentPower},
    {"Power Factor", &THestaACMetering::PhasePowerFactor},
    {"Harmonic Distortion (%)", &THestaACMetering::PhaseHarmonicDistortion},
};

}  // namespace

THestaACMeteringForm::THestaACMeteringForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoACMeteringFormOf(owner, node, parentControl, kHestaACHelp)
{
    // The order of the push_back calls is the order in which UpdateDisplay fills the labels:
    // frequency, energy, then three phases for each quantity. That makes 2 + 7 * 3 = 23 labels,
    // and the power factor (quantity 5 from 0) of phase 2 is at 2 + 5 * 3 + 1 = 18.
    AddCaption(0, 0, "AC Frequency (Hz)");
    Values.push_back(AddValue(0, 1, "FrequencyValue"));
    AddCaption(1, 0, "AC Energy (kWh)");
    Values.push_back(AddValue(1, 1, "EnergyValue"));
    constexpr int kTableTop = 3;
    // Row 2 holds no widget and serves as the gap between the two single values and the table,
    // whose phase captions are in row 3.
    FGrid->setRowMinimumHeight(2, 12);
    for (int phase = 0; phase < 3; ++phase)
        AddCaption(kTableTop, phase + 1, kACPhaseCaptions[phase])->setAlignment(Qt::AlignCenter);
    int row = kTableTop + 1;
    for (const THestaACRow& quantity : kHestaACRows) {
        AddCaption(row, 0, quantity.Caption);
        for (int phase = 0; phase < 3; ++phase) {
            // Rows are numbered from 1 in the names, so the voltage of phase 1 in grid row 4 is
            // "Phase1Row1Value". The byte array is a local because AddValue takes a plain pointer
            // that must stay valid during the call.
            const QByteArray name = QStringLiteral("Phase%1Row%2Value").arg(phase + 1).arg(row - kTableTop).toLatin1();
            Values.push_back(AddValue(row, phase + 1, name.constData()));
        }
        ++row;
    }
}

void THestaACMeteringForm::UpdateDisplay()
{
    THesta& hesta = Device();
    const THestaACMetering* metering = hesta.ACMetering;
    // One branch serves three cases, and registration picks the text: unknown without it, "N/A"
    // for a registered device without channels or metering.
    if (!hesta.Registered || !hesta.SupportsChannels() || !metering) {
        const QString text = hesta.Registered ? ACNotAvailable() : TUnknownValueTexts::Unknown();
        for (QLabel* value : Values)
            SetStaticText(value, text);
        return;
    }
    // The running index must advance exactly as the constructor filled Values; a label added in
    // one place only would shift the readings after it.
    std::size_t i = 0;
    SetStaticText(Values[i++], RyndoValueText(metering->Frequency));
    SetStaticText(Values[i++], RyndoValueText(metering->Energy));
    for (const THestaACRow& quantity : kHestaACRows)
        for (int phase = 0; phase < 3; ++phase)
            SetStaticText(Values[i++], RyndoValueText((metering->*quantity.Cells)[phase]));
}

TKembaACMeteringForm::TKembaACMeteringForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoACMeteringFormOf(owner, node, parentControl, 0)
{
    const char* const names[] = {"Voltage1Value", "Voltage2Value", "Voltage3Value"};
    for (int phase = 0; phase < 3; ++phase) {
        AddCaption(0, phase + 1, kACPhaseCaptions[phase])->setAlignment(Qt::AlignCenter);
        VoltageValues[phase] = AddValue(1, phase + 1, names[phase]);
    }
    AddCaption(1, 0, "Voltage (V)");
}

void TKembaACMeteringForm::UpdateDisplay()
{
    TKemba& kemba = Device();
    // Availability is tested before registration, so an unsupported Kemba shows "N/A" even while
    // unregistered. The Hesta page decides the other way round.
    const bool available = kemba.HasThreePhaseObjects() && kemba.ACMetering;
    const QString unsupported = QStringLiteral("This version of Kemba does not support three phase voltages.");
    ACPanel->setToolTip(available ? QString() : TranslateText(unsupported));
    for (int phase = 0; phase < 3; ++phase) {
        if (!available)
            SetStaticText(VoltageValues[phase], ACNotAvailable());
        else if (!kemba.Registered)
            SetStaticText(VoltageValues[phase], TUnknownValueTexts::Unknown());
        else
            SetStaticText(VoltageValues[phase], RyndoValueText(kemba.ACMetering->PhaseVoltage[phase]));
    }
}

// The template's members are defined in this source file only, so each model's base has to be
// instantiated here for other files to link. A page for another model needs its own line.
template class TRyndoACMeteringFormOf<TGelvoForm>;
template class TRyndoACMeteringFormOf<THestaForm>;
template class TRyndoACMeteringFormOf<TKembaForm>;

}  // namespace ovd
