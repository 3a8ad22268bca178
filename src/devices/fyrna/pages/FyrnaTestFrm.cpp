/*
 * Implements what the battery-test and discharge-test pages share: the status and command area,
 * the tabs, and the link between a test's results and its graph. Derived pages supply the test,
 * its duration, its sample message and the button actions through virtual methods. Results reach
 * the graph by two paths: ShowTest brings it into line with the whole results list, and RpsMessage
 * passes on single samples as they arrive. The form state saves the chosen tab as one integer.
 */
#include "devices/fyrna/pages/FyrnaTestFrm.h"

#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/fyrna/FyrnaBatteryTest.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/pages/FyrnaTestGraph.h"
#include "platform/Messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {
namespace {

constexpr int kTabCount = 3;
constexpr double kMinutesPerDay = 1440.0;

}  // namespace

void TFyrnaTestFormState::WriteFields(TWriter& writer) const
{
    // CreateFromStream reads back exactly this one integer, so a field added here must also be
    // read there, in the same order.
    writer.WriteInteger(ActiveTab);
}

template <class TDerived>
std::unique_ptr<TRpsFormState> TFyrnaTestFormStateOf<TDerived>::CreateFromStream(TReader& reader)
{
    return std::make_unique<TDerived>(reader.ReadInteger());
}

// The template's CreateFromStream is defined in this source file, so other files can link to it
// only for the types instantiated here. A further state class needs its own line.
template class TFyrnaTestFormStateOf<TFyrnaBatteryTestFormState>;
template class TFyrnaTestFormStateOf<TFyrnaDischargeTestFormState>;

// With nextStart false the scheduled-start label stays null, so code using it must check first.
TFyrnaTestForm::TFyrnaTestForm(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName,
                               bool nextStart)
    : TFyrnaProcessForm(owner, node, parentControl, panelName)
{
    AddStatus();
    ElapsedtimeStaticText = AddValue("Elapsed Time (mins)", "ElapsedtimeStaticText");
    if (nextStart)
        NextScheduledStartStaticText = AddValue("Next scheduled start", "NextScheduledStartStaticText");
    LockoutRemainingStaticText = AddValue("Lockout time remaining (hrs:mins)", "LockoutRemainingStaticText");
    // The lambda puts the virtual call off until the click, when the derived page's override is in
    // place.
    StartButton = AddButton("&Start", "StartButton", [this] { StartButtonClick(); });
    StopButton = AddButton("S&top", "StopButton", [this] { StopButtonClick(); });

    PageControl1 = new QTabWidget(ContentPanel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    static_cast<QVBoxLayout*>(ContentPanel->layout())->addWidget(PageControl1, 1);
    ConfigurationSheet = new QWidget(PageControl1);
    ConfigurationSheet->setObjectName(QStringLiteral("ConfigurationSheet"));
    auto* sheetLayout = new QVBoxLayout(ConfigurationSheet);
    FConfigurationGrid = new QGridLayout;
    sheetLayout->addLayout(FConfigurationGrid);
    sheetLayout->addStretch();
    PageControl1->addTab(ConfigurationSheet, QStringLiteral("Configuration"));
    ActiveTestSheet = AddSheet("Graph", "ActiveTestSheet");
    // DurationDays is pure virtual and can't be called while this constructor runs. The graph just
    // stores the function here and first asks for the duration when it loads or adds results.
    Graph = new TFyrnaTestGraph(ActiveTestSheet, [this] { return DurationDays(); });
    ActiveTestSheet->layout()->addWidget(Graph);
    // The chart's sample values are unknown with the page's other values.
    for (QLabel* text : {Graph->BusVoltageStaticText, Graph->BatteryCurrentStatictext, Graph->BatteryTempStaticText})
        FPanel.Values.Add(text);
}

void TFyrnaTestForm::Initialise()
{
    TFyrnaProcessForm::Initialise();
    FixDegreeSigns();
}

void TFyrnaTestForm::FixDegreeSigns()
{
    Graph->SetTitles();
}

void TFyrnaTestForm::BeginConfiguration()
{
    BeginRows(FConfigurationGrid);
}

// Tabs are numbered in the order they are added: configuration is 0, the graph 1, and a sheet
// added by the derived page 2.
QWidget* TFyrnaTestForm::AddSheet(const char* caption, const char* name)
{
    auto* sheet = new QWidget(PageControl1);
    sheet->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(sheet);
    PageControl1->addTab(sheet, QString::fromLatin1(caption));
    return sheet;
}

// An index outside 0 to 2 leaves the present tab selected. The count includes the derived page's
// own sheet, which this class doesn't add.
void TFyrnaTestForm::SelectTab(int tab)
{
    if (tab >= 0 && tab < kTabCount)
        PageControl1->setCurrentIndex(tab);
}

int TFyrnaTestForm::ActiveTab() const
{
    return PageControl1->currentIndex();
}

// Test() must not be null here, as its results are read without a check.
void TFyrnaTestForm::ShowTest(bool active)
{
    Graph->FitCurrentLimit(GetFyrna().GetTotalCurrentLimit());
    const TFyrnaBatteryTest* test = Test();
    // The chart follows the results list, also after the device restarted it.
    const bool stale = !Graph->IsLoaded() || Graph->ChartedCount() != test->GetResultCount();
    if (active) {
        if (stale)
            Graph->LoadChart(*test);
        const QString elapsed = ElapsedOf(test);
        SetStaticText(ElapsedtimeStaticText, elapsed.isEmpty() ? QStringLiteral("0") : elapsed);
    } else {
        // An idle test without results doesn't touch the chart. ShowNoValues has to follow
        // LoadChart, which would otherwise leave the last result's values on show.
        if (stale && test->GetResultCount() > 0)
            Graph->LoadChart(*test);
        Graph->ShowNoValues();
        SetStaticText(ElapsedtimeStaticText, TranslateText(QStringLiteral("N/A")));
    }
}

// For this page's sample message, LParam_ must point to a TFyrnaBatteryTestResult. A sample
// handled here isn't passed to the base class; other messages are, and so is a sample without a
// test or a result.
void TFyrnaTestForm::RpsMessage(TMessage& message)
{
    if (message.Msg == SampleMessage() && Test() && message.LParam_) {
        const auto& result = *reinterpret_cast<const TFyrnaBatteryTestResult*>(message.LParam_);
        Graph->Sample(*Test(), result);
        // Elapsed is in days and is cut to whole minutes: 0.0105 days is 15.12 minutes and shows
        // as 15.
        SetStaticText(ElapsedtimeStaticText, QString::number(static_cast<long long>(std::trunc(result.Elapsed * kMinutesPerDay))));
        return;
    }
    TFyrnaProcessForm::RpsMessage(message);
}

}  // namespace ovd
