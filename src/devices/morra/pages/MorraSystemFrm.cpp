/*
 * Shows the whole battery as a schematic and as a table, above which stand the summary values. All
 * buttons, pictures and labels are created once for the largest battery the page can draw; updates
 * change their pictures, texts and enabled state. Creation and placing are separate steps, because
 * positions depend on the width of translated texts: PlaceSchematic runs from FormCreate and again
 * after a translation. UpdateDisplay loads AlarmStates first, and the blocs, the string pictures
 * and the table all read from it. Clicks on a string, its alarm picture or a bloc open the
 * matching node.
 */
#include "devices/morra/pages/MorraSystemFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/SchematicValues.h"
#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/morra/MorraAlarms.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/MorraStrings.h"
#include "devices/morra/MorraSystemElements.h"
#include "devices/morra/pages/MorraImages.h"
#include "devices/morra/pages/MorraMarkTable.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

// The schematic's drawing: a row per string of its button, its alarm picture, its blocs and its
// current.
constexpr int kMargin = 8;
// Rows follow each other every 40 while a button is 20 high, which leaves room under each bloc for
// the lowest voltage marker.
constexpr int kHeaderHeight = 28;
constexpr int kRowHeight = 40;
constexpr QSize kStringButtonSize{64, 20};
constexpr int kImageWidth = 16;
constexpr int kBlocButtonHeight = 20;
constexpr int kCurrentWidth = 72;

// Indexed by TTableRow, so both lists must keep the same order and length.
const char* const kRowCaptions[] = {
    "String No.",          "Urgency",
    "Current (A)",         "Voltage (mV)",
    "Temperature (dC)",    "Reserve Time (min)",
    "Reserve Charge (Ah)", "Estimated Capacity (Ah)",
    "Precise Capacity (Ah)", "State Of Health",
};
// The table has a row per quantity and a column per string. trCount comes last because it gives
// the number of rows.
enum TTableRow { trString, trUrgency, trCurrent, trVoltage, trTemperature, trReserveTime, trReserveCharge,
                 trEstimatedCapacity, trPreciseCapacity, trStateOfHealth, trCount };

// Top of a string's row, 0-based: string 0 is at 28 and string 2 at 108. Passing the number of
// strings gives the lower end of the drawing.
int RowTop(int string)
{
    return kHeaderHeight + string * kRowHeight;
}

QString TableCaption(const char* caption)
{
    // The caption is translated while it still contains dC, so the text looked up does not depend
    // on the user's unit; the unit is put in afterwards.
    return WithTemperatureUnit(TranslateText(QString::fromLatin1(caption)));
}

}  // namespace

TMorraSystemForm::TMorraSystemForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TSchematicFormOf(owner, node, parentControl)
{
    setObjectName(QStringLiteral("MorraSystemForm"));
    ContentPanel = NewContentPanel(*this, "MorraSystemPanel");
    auto* column = new QVBoxLayout(ContentPanel);
    const std::vector<TMorraValueRow> rows = {
        {ReserveTimeValue, "Battery Reserve Time", "ReserveTimeValue", "min"},
        {ReserveChargeValue, "Battery Reserve Charge", "ReserveChargeValue", "Ah"},
        {PreciseCapacityValue, "Battery Precise Capacity", "PreciseCapacityValue", "Ah"},
        {EstimatedCapacityValue, "Battery Estimated Capacity", "EstimatedCapacityValue", "Ah"},
        {StateOfHealthValue, "Battery State Of Health", "StateOfHealthValue", nullptr},
        {RatedCapacityValue, "Rated Battery Capacity", "RatedCapacityValue", "Ah"},
        {NumberOfStringsValue, "Number Of Strings", "NumberOfStringsValue", nullptr},
        {BlocsPerStringValue, "Blocs Per String", "BlocsPerStringValue", nullptr},
        {AmbientTemperatureValue, "Ambient Temperature", "AmbientTemperatureValue", "dC"},
        {BlocTypeValue, "Bloc Type", "BlocTypeValue", nullptr},
    };
    QWidget* valuesPanel = NewMorraValuePanel(ContentPanel, FValues, rows, FTemperatureUnits);
    // Ambient temperature is the only row with dC units, so its label is the first in the list. A
    // second such row placed above it would take its place here, and without one there would be no
    // first element.
    AmbientTemperatureUnits = FTemperatureUnits.front();
    column->addWidget(valuesPanel);

    PageControl = new QTabWidget(ContentPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    SchematicTab = new QWidget;
    SchematicTab->setObjectName(QStringLiteral("SchematicTab"));
    TableTab = new QWidget;
    TableTab->setObjectName(QStringLiteral("TableTab"));
    PageControl->addTab(SchematicTab, QStringLiteral("Schematic"));
    PageControl->addTab(TableTab, QStringLiteral("Table"));
    column->addWidget(PageControl, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Both tabs have to be built before FixDegreeSigns, which writes a caption into StringTable.
    BuildSchematic();
    BuildTable();
    AlarmStates.fill(3);
    FixDegreeSigns();
}

// Creates the drawing's widgets without a layout. The battery picture is positioned here, the
// marker stays hidden until a lowest bloc is known, and the rest waits for PlaceSchematic.
void TMorraSystemForm::BuildSchematic()
{
    BatteryAlarmImage = new QLabel(SchematicTab);
    BatteryAlarmImage->setObjectName(QStringLiteral("BatteryAlarmImage"));
    BatteryAlarmImage->setGeometry(kMargin, 4, 16, 20);
    CurrentCaption = new QLabel(QStringLiteral("Current (A)"), SchematicTab);
    CurrentCaption->setObjectName(QStringLiteral("CurrentCaption"));
    LowestVoltageMarker = new QLabel(SchematicTab);
    LowestVoltageMarker->setObjectName(QStringLiteral("LowestVoltageMarker"));
    LowestVoltageMarker->setPixmap(MorraLowestVoltageMarker());
    LowestVoltageMarker->resize(MorraLowestVoltageMarker().size());
    LowestVoltageMarker->hide();
    for (int s = 0; s < kStrings; ++s) {
        // A reference into the array, so that the new button is stored in the member; the alarm
        // and current labels below are done the same way.
        QToolButton*& stringButton = StringButtons[static_cast<size_t>(s)];
        stringButton = new QToolButton(SchematicTab);
        stringButton->setObjectName(QStringLiteral("StringButton%1").arg(s + 1));
        stringButton->setText(TranslateFormat(QStringLiteral("String %d"), {s + 1}));
        // The index is captured by value, since the loop variable is gone by the time of the
        // click.
        connect(stringButton, &QToolButton::clicked, this,
                [this, s] { RunGuarded("TMorraSystemForm.StringButtonClick", [this, s] { GoToString(s); }); });

        QLabel*& alarm = StringAlarmImages[static_cast<size_t>(s)];
        alarm = new QLabel(SchematicTab);
        alarm->setObjectName(QStringLiteral("StringAlarmImage%1").arg(s + 1));
        // A QLabel has no clicked signal, so eventFilter watches the picture for mouse releases.
        alarm->installEventFilter(this);

        QLabel*& current = StringCurrentTexts[static_cast<size_t>(s)];
        current = new QLabel(SchematicTab);
        current->setObjectName(QStringLiteral("StringCurrentText%1").arg(s + 1));

        for (int b = 0; b < kBlocs; ++b) {
            TBlocInfo info = NewMorraBlocButton(SchematicTab, QStringLiteral("BlocButton%1_%2").arg(s + 1).arg(b + 1), b);
            connect(info.Button, &QToolButton::clicked, this,
                    [this, s, b] { RunGuarded("TMorraSystemForm.BlocButtonClick", [this, s, b] { GoToBloc(s, b); }); });
            BlocInfos[static_cast<size_t>(s)][static_cast<size_t>(b)] = info;
        }
    }
    // These go through the complete arrays and therefore follow the loop that creates the buttons.
    UpdateBlocButtons();
    UpdateStringButtons();
}

void TMorraSystemForm::FormCreate()
{
    // Placing comes first, because it sets the minimum size of the schematic tab on which the
    // panel's size depends.
    PlaceSchematic();
    // The scroll panel holds the schematic as placed from its translated texts.
    SetScrollPanel();
    UpdateScrollBars();
}

void TMorraSystemForm::AfterTranslate()
{
    // New texts can need wider buttons, which moves everything to the right of them.
    PlaceSchematic();
}

// Lays out each row from left to right: string button, alarm picture, blocs, current. All rows
// share the same columns, so the widest string button decides where the others start. It can be
// repeated at any time, since positions are computed from the constants and the size hints only.
void TMorraSystemForm::PlaceSchematic()
{
    // The string buttons and the current column are as wide as their translated texts.
    int buttonWidth = kStringButtonSize.width();
    for (QToolButton* button : StringButtons)
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    // With the smallest button width of 64 the alarm picture starts at 8 + 64 + 6 = 78 and the
    // first bloc at 78 + 16 + 6 = 100.
    const int alarmLeft = kMargin + buttonWidth + 6;
    const int firstBlocLeft = alarmLeft + kImageWidth + 6;
    const int currentLeft = firstBlocLeft + kBlocs * kBlocSpacing + 10;
    const int currentWidth = std::max(kCurrentWidth, CurrentCaption->sizeHint().width());
    CurrentCaption->setGeometry(currentLeft, 6, currentWidth, CurrentCaption->sizeHint().height());
    for (int s = 0; s < kStrings; ++s) {
        const int top = RowTop(s);
        const auto i = static_cast<size_t>(s);
        StringButtons[i]->setGeometry(kMargin, top, buttonWidth, kStringButtonSize.height());
        StringAlarmImages[i]->setGeometry(alarmLeft, top + 1, kImageWidth, kBlocButtonHeight);
        StringCurrentTexts[i]->setGeometry(currentLeft, top, currentWidth, kBlocButtonHeight);
        for (int b = 0; b < kBlocs; ++b)
            BlocInfos[i][static_cast<size_t>(b)].Button->move(firstBlocLeft + b * kBlocSpacing, top);
    }
    // Child widgets placed by hand do not give the tab a size, so the extent of the drawing is set
    // as its minimum.
    SchematicTab->setMinimumSize(currentLeft + currentWidth + kMargin, RowTop(kStrings) + kMargin);
    // The marker is positioned from its bloc button, so it has to follow when the buttons have
    // moved. A negative index means that no bloc is marked.
    if (FMarked.first >= 0)
        UpdateLowestVoltageMarker();
}

// Starts with the caption column only; UpdateTable adds a column for each string.
void TMorraSystemForm::BuildTable()
{
    auto* layout = new QVBoxLayout(TableTab);
    StringTable = NewMorraTable(TableTab, "StringTable", kMorraUrgentMark, kMorraNonUrgentMark);
    StringTable->setRowCount(trCount);
    StringTable->setColumnCount(1);
    layout->addWidget(StringTable, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    UpdateTable();
}

// Makes the alarm pictures act like the string buttons beside them. Returning true ends the
// handling of that release; other events go on to the base class.
bool TMorraSystemForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int s = 0; s < kStrings; ++s)
            if (watched == StringAlarmImages[static_cast<size_t>(s)]) {
                RunGuarded("TMorraSystemForm.StringAlarmClick", [this, s] { GoToString(s); });
                return true;
            }
    }
    return TSchematicFormOf::eventFilter(watched, event);
}

void TMorraSystemForm::SetHelpContexts()
{
    SetHelpContext(ContentPanel, kContentHelp);
    SetHelpContext(PageControl, kPageControlHelp);
    SetHelpContext(StringTable, kTableHelp);
}

void TMorraSystemForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TMorraSystemForm::FixDegreeSigns()
{
    ShowTemperatureUnits(FTemperatureUnits);
    // The unit is part of this row's caption too, so it has to change together with the labels of
    // the values panel.
    SetMorraCell(*StringTable, trTemperature, 0, TableCaption(kRowCaptions[trTemperature]));
}

// True stands for the schematic tab and false for the table; ApplyChoice reads the value the same
// way.
bool TMorraSystemForm::SavedChoice() const
{
    return PageControl->currentWidget() == SchematicTab;
}

void TMorraSystemForm::ApplyChoice(bool schematicActive)
{
    PageControl->setCurrentWidget(schematicActive ? SchematicTab : TableTab);
}

void TMorraSystemForm::UpdateDisplay()
{
    if (!Device->IsDataValid()) {
        ShowUnknown();
        return;
    }
    ShowValues();
    // Without strings every entry stays 3, which has no alarm picture. The reset also keeps alarms
    // of an earlier update from lingering.
    AlarmStates.fill(3);
    if (Device->Strings)
        Device->Strings->GetAlarmStates(AlarmStates);
    // From here to the table, the string-related steps depend on the states just loaded; the
    // battery picture has its own source in BatteryAlarms.
    UpdateBlocButtons();
    UpdateStringButtons();
    UpdateStringAlarms();
    UpdateBatteryAlarm();
    UpdateTable();
    UpdateLowestVoltageMarker();
    // The table grows with the strings.
    SetScrollPanel();
    UpdateScrollBars();
}

void TMorraSystemForm::ShowUnknown()
{
    FValues.ShowUnknown(*this);
    // The currents in the schematic are not rows of the values panel, so they are set one by one.
    for (QLabel* current : StringCurrentTexts)
        SetStaticText(current, TranslateText(QStringLiteral("N/A")));
}

void TMorraSystemForm::ShowValues()
{
    const TMorraSummary* summary = Device->Summary.get();
    const TMorraSystemParameters* parameters = Device->SystemParameters.get();
    const TMorraStrings* strings = Device->Strings.get();
    // Reads a member of a device element that may be absent: a null element leads to ValueTextOf
    // with null, so the calls below need no checks of their own.
    const auto of = [](const auto* element, auto member) { return ValueTextOf(element ? element->*member : nullptr); };
    SetStaticText(ReserveTimeValue, of(summary, &TMorraSummary::ReserveTime));
    SetStaticText(ReserveChargeValue, of(summary, &TMorraSummary::ReserveCharge));
    SetStaticText(PreciseCapacityValue, of(summary, &TMorraSummary::PreciseCapacity));
    SetStaticText(EstimatedCapacityValue, of(summary, &TMorraSummary::EstimatedCapacity));
    SetStaticText(StateOfHealthValue, of(summary, &TMorraSummary::StateOfHealth));
    // The getter yields a plain number that cannot show whether a value was received, so the
    // object behind it is tested first.
    const bool rated = parameters && parameters->RatedBlocCapacity && parameters->RatedBlocCapacity->GetValueIsSet();
    SetStaticText(RatedCapacityValue,
                  rated ? QString::number(parameters->GetRatedBatteryCapacity()) : TUnknownValueTexts::Unknown());
    SetStaticText(NumberOfStringsValue, of(strings, &TMorraStrings::NumberOfStringsObject));
    SetStaticText(BlocsPerStringValue, of(strings, &TMorraStrings::BlocsPerStringObject));
    SetStaticText(AmbientTemperatureValue, of(summary, &TMorraSummary::AmbientTemperature));
    SetStaticText(BlocTypeValue, of(parameters, &TMorraSystemParameters::BlocType));
    // The count of string objects bounds the access by index, and the number reported by the unit
    // bounds what counts as installed. With 4 objects and 2 reported strings, only the first 2
    // currents are shown and the other labels are blank.
    const int installed = Device->Strings ? std::min(Device->Strings->GetCount(), Device->GetNumberOfStrings()) : 0;
    for (int s = 0; s < kStrings; ++s) {
        QLabel* current = StringCurrentTexts[static_cast<size_t>(s)];
        SetStaticText(current, s < installed ? ValueTextOf(Device->Strings->GetString(s).Current) : QString());
    }
}

// Sets picture and enabled state of every bloc button. With 2 strings of 24 blocs, the button at
// string index 1 and bloc index 23 is enabled, while string index 2 or bloc index 24 is disabled
// but still visible.
void TMorraSystemForm::UpdateBlocButtons()
{
    const int strings = Device->GetNumberOfStrings();
    const int blocs = Device->GetBlocsPerString();
    for (int s = 0; s < kStrings; ++s) {
        for (int b = 0; b < kBlocs; ++b) {
            TBlocInfo& info = BlocInfos[static_cast<size_t>(s)][static_cast<size_t>(b)];
            ShowBlocAlarmState(info, AlarmStates[static_cast<size_t>(BlocEntry(s, b))]);
            info.Button->setEnabled(s < strings && b < blocs);
        }
    }
}

void TMorraSystemForm::UpdateStringButtons()
{
    const int strings = Device->GetNumberOfStrings();
    for (int s = 0; s < kStrings; ++s) {
        QToolButton* button = StringButtons[static_cast<size_t>(s)];
        const bool installed = s < strings;
        button->setEnabled(installed);
        // The hint tells why a disabled button does not react.
        button->setToolTip(installed ? TranslateFormat(QStringLiteral("String %d"), {s + 1})
                                     : TranslateText(QStringLiteral("Not Installed")));
    }
}

void TMorraSystemForm::UpdateStringAlarms()
{
    for (int s = 0; s < kStrings; ++s) {
        const int image = MorraAlarmImageIndex(AlarmStates[static_cast<size_t>(StringEntry(s))]);
        QLabel* label = StringAlarmImages[static_cast<size_t>(s)];
        // A label without an alarm has to be cleared, or it would keep the picture of one that has
        // ended.
        if (image < 0)
            label->clear();
        else
            label->setPixmap(MorraImage(image));
    }
}

void TMorraSystemForm::UpdateBatteryAlarm()
{
    // A device without battery alarms is treated as state 0, which has no picture.
    const int image = MorraAlarmImageIndex(Device->BatteryAlarms ? Device->BatteryAlarms->GetWorstState() : 0);
    // FBatteryImage holds the index last shown, so the label is touched only when the picture
    // changes.
    if (image == FBatteryImage)
        return;
    FBatteryImage = image;
    if (image < 0)
        BatteryAlarmImage->clear();
    else
        BatteryAlarmImage->setPixmap(MorraImage(image));
}

// Finds the bloc with the lowest voltage in the battery and puts the marker under its button. It
// starts from nothing marked each time, so an earlier mark does not survive when no bloc has a
// reading.
void TMorraSystemForm::UpdateLowestVoltageMarker()
{
    FMarked = {-1, -1};
    // The search starts from the value for an unmeasured bloc, which relies on that value being
    // higher than real readings. Strings without a reading then fail the comparison below.
    int lowest = TMorraBloc::kNotMeasured;
    const int strings = Device->Strings ? std::min(Device->Strings->GetCount(), kStrings) : 0;
    for (int s = 0; s < strings; ++s) {
        const TMorraString& string = Device->Strings->GetString(s);
        const int voltage = string.GetLowestBlocVoltage();
        // Equal values are skipped, so the first string wins a tie: lowest voltages of 2210, 2195
        // and 2195 mark the second string. Within a string the first bloc with that voltage is
        // taken.
        if (voltage >= lowest)
            continue;
        lowest = voltage;
        for (int b = 0; b < std::min(string.GetBlocCount(), kBlocs); ++b) {
            if (string.GetBloc(b).GetVoltageValue() == voltage) {
                FMarked = {s, b};
                break;
            }
        }
    }
    if (FMarked.first < 0) {
        LowestVoltageMarker->hide();
        return;
    }
    const QToolButton* button =
        BlocInfos[static_cast<size_t>(FMarked.first)][static_cast<size_t>(FMarked.second)].Button;
    // Centred below the button: for a button 16 wide at x 100, a marker 8 wide goes to x 104. In
    // the first row its top is 28 + 20 + 1 = 49.
    LowestVoltageMarker->move(button->x() + (button->width() - LowestVoltageMarker->width()) / 2,
                              button->y() + button->height() + 1);
    LowestVoltageMarker->setToolTip(
        TranslateFormat(QStringLiteral("The lowest bloc voltage in the battery is %d (mV)."), {lowest}));
    LowestVoltageMarker->show();
}

// Also runs from BuildTable during construction, so it checks the data itself. Without valid data
// the table shrinks to its caption column.
void TMorraSystemForm::UpdateTable()
{
    const bool valid = Device->IsDataValid() && Device->Strings;
    const int strings = valid ? std::min(Device->Strings->GetCount(), Device->GetNumberOfStrings()) : 0;
    StringTable->setColumnCount(1 + strings);
    for (int row = 0; row < trCount; ++row)
        SetMorraCell(*StringTable, row, 0, TableCaption(kRowCaptions[row]));
    for (int s = 0; s < strings; ++s) {
        const TMorraString& string = Device->Strings->GetString(s);
        const int column = s + 1;
        const QString voltage =
            string.HasMeasuredBloc() ? QString::number(string.GetTotalVoltage()) : TranslateText(QStringLiteral("N/A"));
        // Each text is paired with its row, so the order of these entries is free, unlike that of
        // kRowCaptions.
        const std::pair<int, QString> cells[] = {
            {trString, TranslateText(QStringLiteral("String ")) + QString::number(s + 1)},
            {trUrgency, MorraAlarmCellMark(AlarmStates[static_cast<size_t>(StringEntry(s))])},
            {trCurrent, ValueTextOf(string.Current)},
            {trVoltage, voltage},
            {trTemperature, ValueTextOf(string.Temperature)},
            {trReserveTime, ValueTextOf(string.AverageReserveTime)},
            {trReserveCharge, ValueTextOf(string.AverageReserveCharge)},
            {trEstimatedCapacity, ValueTextOf(string.EstimatedCapacity)},
            {trPreciseCapacity, ValueTextOf(string.PreciseCapacity)},
            {trStateOfHealth, ValueTextOf(string.StateOfHealth)},
        };
        for (const auto& [row, text] : cells)
            SetMorraCell(*StringTable, row, column, text);
    }
    FitMorraColumns(*StringTable, QStringLiteral(" "));
    // All rows are meant to be visible, so the full row count is passed.
    FitMorraTable(*StringTable, trCount);
}

void TMorraSystemForm::GoToString(int string)
{
    // The caption is built with Format and stays untranslated, while the button's text is
    // translated.
    GoToNodeBelow(*this, Node(), {Format(QStringLiteral("String %d"), {string + 1})});
}

void TMorraSystemForm::GoToBloc(int string, int bloc)
{
    // The path has two steps below this node, the string and then the bloc: indices 1 and 4 lead
    // to "String 2" and "Bloc 5".
    GoToNodeBelow(*this, Node(),
                  {Format(QStringLiteral("String %d"), {string + 1}), Format(QStringLiteral("Bloc %d"), {bloc + 1})});
}

}  // namespace ovd
