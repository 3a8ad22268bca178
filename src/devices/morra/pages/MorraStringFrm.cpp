/*
 * Shows one string of the battery and leads on to its blocs. The constructor builds every widget
 * for the full 25 blocs, and UpdateDisplay later fills them from the device, which may have fewer.
 * Each refresh first loads AlarmStates, which the table and the bloc buttons then read, so that
 * step has to come before them. The string is looked up anew through String() on each use and is
 * not stored, as the device may no longer have it. Clicks on a bar or a button both end in
 * GoToBloc.
 */
#include "devices/morra/pages/MorraStringFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/SchematicValues.h"
#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/MorraStrings.h"
#include "devices/morra/MorraSystemElements.h"
#include "devices/morra/pages/MorraImages.h"
#include "devices/morra/pages/MorraMarkTable.h"
#include "devices/morra/pages/MorraSystemFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "platform/Guarded.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace ovd {
namespace {

constexpr int kStringBlocSpacing = 16;
constexpr QSize kChartSize{760, 320};
// UpdateTable fills its cells by position, so a column added or moved here needs the same change
// in the cells array there.
const char* const kBlocColumns[] = {"Bloc No.",           "Voltage (mV)",           "Rated Capacity (Ah)",
                                    "Precise Capacity (Ah)", "Estimated Capacity (Ah)", "State Of Health"};

}  // namespace

TMorraStringForm::TMorraStringForm(QWidget* owner, TNode& node, QWidget* parentControl, int stringIndex)
    : TMorraForm(owner, node, parentControl), StringIndex(stringIndex)
{
    setObjectName(QStringLiteral("MorraStringForm"));
    ContentPanel = NewContentPanel(*this, "MorraStringPanel");
    auto* column = new QVBoxLayout(ContentPanel);
    // Each row holds a reference to a label member, which NewMorraValuePanel sets; the members are
    // null until that call returns.
    const std::vector<TMorraValueRow> rows = {
        {ReserveTimeValue, "String Reserve Time", "ReserveTimeValue", "min"},
        {ReserveChargeValue, "String Reserve Charge", "ReserveChargeValue", "Ah"},
        {PreciseCapacityValue, "String Precise Capacity", "PreciseCapacityValue", "Ah"},
        {EstimatedCapacityValue, "String Estimated Capacity", "EstimatedCapacityValue", "Ah"},
        {StateOfHealthValue, "String State Of Health", "StateOfHealthValue", nullptr},
        {CurrentValue, "String Current", "CurrentValue", "A"},
        {TemperatureValue, "String Temperature", "TemperatureValue", "dC"},
        {RatedCapacityValue, "Rated String Capacity", "RatedCapacityValue", "Ah"},
    };
    column->addWidget(NewMorraValuePanel(ContentPanel, FValues, rows, FTemperatureUnits));

    ButtonPanel = new QWidget(ContentPanel);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    for (int b = 0; b < kBlocs; ++b) {
        TBlocInfo info = NewMorraBlocButton(ButtonPanel, QStringLiteral("BlocButton%1").arg(b + 1), b);
        info.Button->move(b * kStringBlocSpacing, 0);
        connect(info.Button, &QToolButton::clicked, this,
                [this, b] { RunGuarded("TMorraStringForm.BlocButtonClick", [this, b] { GoToBloc(b); }); });
        BlocInfos[static_cast<size_t>(b)] = info;
    }
    // The panel has no layout, so its size is worked out from the buttons: 24 steps of 16 plus one
    // button of 16 make 400 wide, 20 high.
    ButtonPanel->setFixedSize((kBlocs - 1) * kStringBlocSpacing + BlocInfos[0].Button->width(),
                              BlocInfos[0].Button->height());
    column->addWidget(ButtonPanel, 0, Qt::AlignHCenter);

    PageControl = new QTabWidget(ContentPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The order of these four calls matters: SetHelpContexts reaches the table and lifetime tabs
    // as widgets 1 and 3, and the saved form state stores the index of the open tab.
    QWidget* chartTab = NewMorraTab(PageControl, "ChartTab", "Chart");
    QWidget* tableTab = NewMorraTab(PageControl, "TableTab", "Table");
    QWidget* alarmsTab = NewMorraTab(PageControl, "AlarmsTab", "String Alarms");
    QWidget* lifetimeTab = NewMorraTab(PageControl, "LifetimeTab", "LifeTime Dates");

    Voltages = new QBarSet(TranslateText(QStringLiteral("Voltage, mV")));
    // Ownership passes upward: the series takes the bar set, the chart takes the series and its
    // axes, and the view takes the chart. The page's pointers to them are for access only.
    Series = new QBarSeries;
    Series->append(Voltages);
    Chart = new QChart;
    Chart->setTitle(TranslateText(QStringLiteral("Bloc Voltages")));
    Chart->addSeries(Series);
    Chart->legend()->hide();
    auto* bottom = new QBarCategoryAxis;
    bottom->setTitleText(TranslateText(QStringLiteral("Bloc Number")));
    QStringList places;
    // One category for each of the 25 places, however many blocs the string has; UpdateChart
    // supplies a value for each.
    for (int n = 1; n <= kBlocs; ++n)
        places << QString::number(n);
    bottom->append(places);
    QFont labels = bottom->labelsFont();
    labels.setPointSizeF(labels.pointSizeF() * 0.85);
    bottom->setLabelsFont(labels);
    Chart->addAxis(bottom, Qt::AlignBottom);
    // An axis can be attached only after both it and the series have been added to the chart.
    Series->attachAxis(bottom);
    auto* left = new QValueAxis;
    left->setTitleText(TranslateText(QStringLiteral("Voltage, mV")));
    left->setLabelFormat(QStringLiteral("%d"));
    Chart->addAxis(left, Qt::AlignLeft);
    Series->attachAxis(left);
    ChartView = new QChartView(Chart, chartTab);
    ChartView->setObjectName(QStringLiteral("BlocVoltageChart"));
    ChartView->setMinimumSize(kChartSize);
    PlaceTopLeft(chartTab, ChartView);
    connect(Voltages, &QBarSet::clicked, this,
            [this](int index) { RunGuarded("TMorraStringForm.ChartClick", [this, index] { BarClicked(index); }); });

    // The table is filled to its greatest length just to measure it, with 14 rows visible, and the
    // tab's minimum size is taken from the result. It is then cut back to the heading row until
    // UpdateTable adds the blocs.
    BlocTable = NewMorraTable(tableTab, "BlocTable", kMorraUrgentImage, kMorraNonUrgentImage);
    BlocTable->setColumnCount(std::size(kBlocColumns));
    // The tab takes the size of the longest string's table.
    BlocTable->setRowCount(1 + kBlocs);
    for (int c = 0; c < static_cast<int>(std::size(kBlocColumns)); ++c)
        SetMorraCell(*BlocTable, 0, c, TranslateText(QString::fromLatin1(kBlocColumns[c])));
    FitMorraColumns(*BlocTable, QStringLiteral("  "));
    FitMorraTable(*BlocTable, kVisibleTableRows);
    tableTab->setMinimumSize(BlocTable->size() + QSize(24, 24));
    BlocTable->setRowCount(1);
    PlaceTopLeft(tableTab, BlocTable);
    AlarmGrid = NewMorraAlarmGrid(alarmsTab, "AlarmGrid");
    PlaceTopLeft(alarmsTab, AlarmGrid);
    LifetimeGrid = NewMorraLifetimeGrid(lifetimeTab, "LifetimeGrid");
    PlaceTopLeft(lifetimeTab, LifetimeGrid);
    column->addWidget(PageControl, 0, Qt::AlignLeft);
    column->addStretch(1);
    // State 3 is neither urgent (2) nor non-urgent (1), so nothing shows an alarm before the first
    // update.
    AlarmStates.fill(3);
    FillMorraAlarmGrid(*AlarmGrid, {});
    FixDegreeSigns();
}

// Null when the device has no strings or fewer than this page needs, so callers have to test the
// result. Only the upper bound is checked; StringIndex must not be negative.
TMorraString* TMorraStringForm::String() const
{
    const TMorraStrings* strings = Device->Strings.get();
    return strings && StringIndex < strings->GetCount() ? &strings->GetString(StringIndex) : nullptr;
}

void TMorraStringForm::SetHelpContexts()
{
    SetHelpContext(ScrollPanel, kScrollHelp);
    SetHelpContext(ButtonPanel, kButtonHelp);
    SetHelpContext(ChartView, kChartHelp);
    // The tabs are addressed by position here, in the order in which the constructor created them.
    SetHelpContext(PageControl->widget(1), kTableHelp);
    SetHelpContext(PageControl, kPageControlHelp);
    SetHelpContext(PageControl->widget(3), kLifetimeHelp);
}

void TMorraStringForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TMorraStringForm::FixDegreeSigns()
{
    ShowTemperatureUnits(FTemperatureUnits);
}

std::unique_ptr<TRpsFormState> TMorraStringForm::CreateFormState() const
{
    // The tab is stored by index, so reordering the tabs would make an older saved state open a
    // different one.
    return std::make_unique<TMorraStringFormState>(PageControl->currentIndex());
}

void TMorraStringForm::ApplyFormState(const TRpsFormState& state)
{
    // A state of another class is ignored and the current tab stays.
    if (const auto* own = dynamic_cast<const TMorraStringFormState*>(&state))
        PageControl->setCurrentIndex(own->ActivePage);
}

void TMorraStringForm::UpdateDisplay()
{
    // Without valid data or without the string, the update ends after the value texts. Past this
    // test Device->Strings is not null either, because String() found the string in it.
    const TMorraString* string = String();
    if (!Device->IsDataValid() || !string) {
        FValues.ShowUnknown(*this);
        return;
    }
    SetStaticText(ReserveTimeValue, ValueTextOf(string->AverageReserveTime));
    SetStaticText(ReserveChargeValue, ValueTextOf(string->AverageReserveCharge));
    SetStaticText(PreciseCapacityValue, ValueTextOf(string->PreciseCapacity));
    SetStaticText(EstimatedCapacityValue, ValueTextOf(string->EstimatedCapacity));
    SetStaticText(StateOfHealthValue, ValueTextOf(string->StateOfHealth));
    SetStaticText(CurrentValue, ValueTextOf(string->Current));
    SetStaticText(TemperatureValue, ValueTextOf(string->Temperature));
    const TMorraSystemParameters* parameters = Device->SystemParameters.get();
    // The capacity getter returns a plain number, so whether the unit has reported one is checked
    // on the object itself.
    const bool rated = parameters && parameters->RatedBlocCapacity && parameters->RatedBlocCapacity->GetValueIsSet();
    SetStaticText(RatedCapacityValue,
                  rated ? QString::number(parameters->GetRatedBlocCapacity()) : TUnknownValueTexts::Unknown());
    // Resetting first keeps alarms of the previous update out of entries that GetAlarmStates may
    // not write.
    AlarmStates.fill(3);
    Device->Strings->GetAlarmStates(AlarmStates);
    UpdateChart(*string);
    UpdateTable(*string);
    QList<TAlarm*> alarms;
    string->GetActiveAlarms(alarms);
    FillMorraAlarmGrid(*AlarmGrid, alarms);
    UpdateBlocButtons(*string);
    FillMorraLifetimeGrid(*LifetimeGrid, *string, Device->Clock.get());
    // The alarm grid grows with its rows.
    SetScrollPanel();
    UpdateScrollBars();
}

// Replaces all values of the bar set, so that bar n always stands over category n + 1. Blocs
// beyond the 25 places are left out, and places beyond the string's last bloc get 0.
void TMorraStringForm::UpdateChart(const TMorraString& string)
{
    Voltages->remove(0, Voltages->count());
    const int blocs = std::min(string.GetBlocCount(), kBlocs);
    int highest = 0;
    for (int b = 0; b < blocs; ++b) {
        const int voltage = string.GetBloc(b).GetVoltageValue();
        // An unmeasured bloc keeps its place without a bar.
        const int shown = voltage == TMorraBloc::kNotMeasured ? 0 : voltage;
        Voltages->append(shown);
        highest = std::max(highest, shown);
    }
    for (int b = blocs; b < kBlocs; ++b)
        Voltages->append(0);
    const auto axes = Chart->axes(Qt::Vertical);
    if (!axes.isEmpty())
        axes.first()->setRange(0, std::max(1000, (highest / 500 + 1) * 500));
}

void TMorraStringForm::UpdateTable(const TMorraString& string)
{
    const int blocs = std::min(string.GetBlocCount(), kBlocs);
    BlocTable->setRowCount(1 + blocs);
    for (int c = 0; c < static_cast<int>(std::size(kBlocColumns)); ++c)
        SetMorraCell(*BlocTable, 0, c, TranslateText(QString::fromLatin1(kBlocColumns[c])));
    const TMorraSystemParameters* parameters = Device->SystemParameters.get();
    // The unit has one rated capacity for all blocs, so the same text is repeated in every row.
    const QString rated = ValueTextOf(parameters ? parameters->RatedBlocCapacity : nullptr);
    for (int b = 0; b < blocs; ++b) {
        const TMorraBloc& bloc = string.GetBloc(b);
        const int state = AlarmStates[static_cast<size_t>(TMorraSystemForm::BlocEntry(StringIndex, b))];
        // The first cell joins the alarm mark and the visible text with kMorraTextCellMark between
        // them. Bloc b stands in row b + 1, below the headings.
        const QString cells[] = {
            MorraAlarmCellMark(state) + kMorraTextCellMark + TranslateFormat(QStringLiteral("Bloc %d"), {b + 1}),
            bloc.GetVoltageText(),
            rated,
            ValueTextOf(bloc.PreciseCapacity),
            ValueTextOf(bloc.EstimatedCapacity),
            ValueTextOf(bloc.StateOfHealth),
        };
        for (int c = 0; c < static_cast<int>(std::size(cells)); ++c)
            SetMorraCell(*BlocTable, b + 1, c, cells[c]);
    }
    FitMorraColumns(*BlocTable, QStringLiteral("  "));
    FitMorraTable(*BlocTable, kVisibleTableRows);
}

void TMorraStringForm::UpdateBlocButtons(const TMorraString& string)
{
    for (int b = 0; b < kBlocs; ++b) {
        TBlocInfo& info = BlocInfos[static_cast<size_t>(b)];
        ShowBlocAlarmState(info, AlarmStates[static_cast<size_t>(TMorraSystemForm::BlocEntry(StringIndex, b))]);
        // All 25 buttons stay visible; those past the string's last bloc are only disabled.
        info.Button->setEnabled(b < string.GetBlocCount());
    }
}

void TMorraStringForm::BarClicked(int index)
{
    const TMorraString* string = String();
    // The chart also has places for blocs the string lacks, so the index is checked against the
    // present bloc count before moving on.
    if (string && index >= 0 && index < string->GetBlocCount())
        GoToBloc(index);
}

void TMorraStringForm::GoToBloc(int bloc)
{
    // The node is named by the untranslated caption through Format, unlike the button's hint.
    // Index 4 leads to "Bloc 5".
    GoToNodeBelow(*this, Node(), {Format(QStringLiteral("Bloc %d"), {bloc + 1})});
}

}  // namespace ovd
