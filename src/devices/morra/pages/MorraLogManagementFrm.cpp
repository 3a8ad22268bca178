/*
 * Builds four tabs of log switches from two fixed tables and keeps them in step with the device.
 * The constructor turns each group rule into a box with a check box and, for groups that have
 * logs, two counts. UpdateDisplay copies the device's settings and counts into the controls; a
 * user's tick goes the other way through CheckBoxClick, which stores it, refreshes the page and
 * saves the RPS list. FUpdating separates the two directions, so filling the page is not taken for
 * a click.
 */
#include "devices/morra/pages/MorraLogManagementFrm.h"

#include "app/pages/CaptionedRows.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/UnknownValueTexts.h"
#include "app/pages/ValueText.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/morra/MorraLogElements.h"
#include "devices/morra/MorraLogSettings.h"
#include "devices/morra/pages/MorraPageParts.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace ovd {
namespace {

constexpr int kCountWidth = 70;
constexpr int kNoteWidth = 420;

struct TTabRule {
    const char* Name;
    const char* Caption;
};

// The order is shared: TGroupRule::Tab and kTabHelp both index by it, so a tab moved here must
// move there too.
const TTabRule kTabs[] = {
    {"DischargeTab", "Discharge Logs"},
    {"FloatTab", "Float Logs"},
    {"EventsTab", "Events"},
    {"LocalTab", "Local Logging"},
};

// A group of the page: its tab, its captions, the logs it switches (none for the device's own
// logging, which has no counts) and a fixed note.
struct TGroupRule {
    int Tab;
    const char* Name;
    const char* Caption;
    const char* CheckBox;
    std::vector<TMorraUploadLog> Logs;
    const char* Note = nullptr;
};

const std::vector<TGroupRule>& GroupRules()
{
    using enum TMorraUploadLog;
    // One rule may stand for several logs: the partial discharge box switches logs A and B
    // together and shows their sums.
    static const std::vector<TGroupRule> rules = {
        {0, "FullDischarge", "Full Discharge", "Upload full discharge information from Morra", {FullDischarge},
         "The entire full discharge log will be uploaded if not in Ovidane's database."},
        {0, "PartialDischarge", "Partial Discharge", "Upload partial discharge information from Morra",
         {PartialADischarge, PartialBDischarge},
         "The entire partial discharge log will be uploaded if not in Ovidane's database."},
        {1, "WeeklyFloat", "Weekly Float", "Upload weekly float log information from Morra", {WeeklyFloat}},
        {1, "YearlyFloat", "Yearly Float", "Upload yearly float log information", {YearlyFloat},
         "All outstanding yearly log information will be uploaded if enabled."},
        {2, "Events", "Events", "Upload event log information from Morra", {EventLog}},
        {3, "Local", "Local", "Local datalogging enabled", {}},
    };
    return rules;
}

struct TCounts {
    int Total = 0;
    int Outstanding = 0;
};

// The unit's counts of one upload's log; none while its element is not made.
std::optional<TCounts> CountsOf(const TMorra& morra, TMorraUploadLog log)
{
    // The event log sits in its own element, apart from the data logs searched by LogType below.
    if (log == TMorraUploadLog::EventLog) {
        const TMorraEventlogElement* events = morra.EventlogElement.get();
        if (!events)
            return std::nullopt;
        return TCounts{events->GetTotalEntries(), events->GetOutstanding()};
    }
    // Elements not made yet are null and are passed over, so the result is empty when the wanted
    // log's element is missing.
    for (const TMorraDataLogElement* element :
         {morra.WeeklyFloatLog.get(), morra.YearlyFloatLog.get(), morra.FullDischargeLog.get(),
          morra.PartialADischargeLog.get(), morra.PartialBDischargeLog.get()})
        if (element && element->LogType == MorraUploadLogType(log))
            return TCounts{element->GetTotalEntries(), element->GetOutstanding()};
    return std::nullopt;
}

// The sums over a group's logs; none unless the device is registered and every log counted.
std::optional<TCounts> GroupCounts(const TMorra& morra, const std::vector<TMorraUploadLog>& logs)
{
    if (!morra.Registered)
        return std::nullopt;
    TCounts sum;
    // With A at 40 entries, 3 outstanding, and B at 25 and 0, the sums are 65 and 3. If B has no
    // element there is no sum at all, as 40 would pass for the full count.
    for (TMorraUploadLog log : logs) {
        const std::optional<TCounts> counts = CountsOf(morra, log);
        if (!counts)
            return std::nullopt;
        sum.Total += counts->Total;
        sum.Outstanding += counts->Outstanding;
    }
    return sum;
}

QLabel* AddCount(TCaptionedRows& rows, const char* caption, const QString& name)
{
    QLabel* value = NewValueText(rows.Panel(), name.toLatin1().constData(), QStringLiteral("0"), kCountWidth);
    rows.AddRow(caption, value);
    return value;
}

}  // namespace

TMorraLogManagementForm::TMorraLogManagementForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TMorraForm(owner, node, parentControl)
{
    setObjectName(QStringLiteral("MorraLogManagementForm"));
    ContentPanel = NewContentPanel(*this, "MorraLogManagementPanel");
    auto* column = new QVBoxLayout(ContentPanel);
    PageControl = new QTabWidget(ContentPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    column->addWidget(PageControl, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);

    // Indexed by tab number below, so the tabs must all be added before the groups are placed.
    std::vector<TCaptionedRows> tabRows;
    for (const TTabRule& tab : kTabs) {
        auto* panel = new QWidget;
        auto* grid = new QGridLayout(panel);
        grid->setColumnStretch(2, 1);
        PlaceTopLeft(NewMorraTab(PageControl, tab.Name, tab.Caption), panel);
        tabRows.emplace_back(panel, grid);
    }
    for (const TGroupRule& rule : GroupRules()) {
        TCaptionedRows& rows = tabRows[static_cast<size_t>(rule.Tab)];
        const QString name = QString::fromLatin1(rule.Name);
        TGroup group{.Logs = rule.Logs};
        group.Box = rows.BeginGroup(rule.Caption);
        group.Box->setObjectName(name + QStringLiteral("Group"));
        auto* grid = static_cast<QGridLayout*>(group.Box->layout());
        group.CheckBox = new QCheckBox(QString::fromLatin1(rule.CheckBox), group.Box);
        group.CheckBox->setObjectName(name + QStringLiteral("Cb"));
        grid->addWidget(group.CheckBox, 0, 0, 1, 2);
        if (!rule.Logs.empty()) {
            group.TotalValue = AddCount(rows, "Total event log entries in Morra", name + QStringLiteral("TotalValue"));
            group.OutstandingValue =
                AddCount(rows, "Number of records outstanding", name + QStringLiteral("OutstandingValue"));
        }
        if (rule.Note) {
            auto* note = new QLabel(QString::fromLatin1(rule.Note), group.Box);
            note->setObjectName(name + QStringLiteral("Note"));
            note->setWordWrap(true);
            note->setMinimumWidth(kNoteWidth);
            // rowCount() is one past the last row, which puts the note under the check box and
            // whatever counts the group has.
            grid->addWidget(note, grid->rowCount(), 0, 1, 2);
        }
        rows.EndGroup();
        Groups.push_back(group);
    }

    // The handlers keep an index, since an address into Groups would go stale if the vector grew.
    for (size_t g = 0; g < Groups.size(); ++g) {
        connect(Groups[g].CheckBox, &QCheckBox::toggled, this, [this, g] {
            if (FUpdating == 0)
                RunGuarded("TMorraLogManagementForm.CheckBoxClick", [this, g] { CheckBoxClick(Groups[g]); });
        });
    }
    // Connected after the tabs are added, because QTabWidget signals a current tab as soon as it
    // gets its first one.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { SetHelpContexts(); });
}

const TMorraLogManagementForm::TGroup* TMorraLogManagementForm::Group(const QString& name) const
{
    for (const TGroup& group : Groups)
        if (group.Box->objectName() == name + QStringLiteral("Group"))
            return &group;
    return nullptr;
}

std::unique_ptr<TRpsFormState> TMorraLogManagementForm::CreateFormState() const
{
    return std::make_unique<TMorraLogManagementFormState>(PageControl->currentIndex());
}

void TMorraLogManagementForm::ApplyFormState(const TRpsFormState& state)
{
    // A state of another page's class leaves the tab as it is.
    if (const auto* own = dynamic_cast<const TMorraLogManagementFormState*>(&state))
        PageControl->setCurrentIndex(own->ActivePage);
}

void TMorraLogManagementForm::RpsMessage(TMessage& message)
{
    // A batch of the event log was stored: its counts change without a poll.
    if (message.Msg == WM_MORRA_EVENTS_UPLOADED) {
        UpdateDisplay();
        return;
    }
    TMorraForm::RpsMessage(message);
}

void TMorraLogManagementForm::SetHelpContexts()
{
    // currentIndex() is -1 in a tab widget without tabs, which must not index kTabHelp.
    const int tab = std::max(0, PageControl->currentIndex());
    SetHelpContext(ContentPanel, kTabHelp[tab]);
}

void TMorraLogManagementForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TMorraLogManagementForm::UpdateDisplay()
{
    // setChecked emits toggled when the tick changes; the raised counter makes the handler ignore
    // it. Being a counter, not a flag, it stays above 0 until the outermost of nested calls ends.
    ++FUpdating;
    const bool right = HasLogManagementRight();
    for (const TGroup& group : Groups) {
        bool ticked = false;
        if (group.Logs.empty())
            ticked = Device->LogSettings && Device->LogSettings->Enabled;
        // One enabled log is enough for a tick: with partial A on and B off the box is ticked, and
        // clearing it switches both off.
        for (TMorraUploadLog log : group.Logs)
            ticked = ticked || Device->UploadLogSettings(log).Enabled;
        group.CheckBox->setChecked(ticked);
        group.CheckBox->setEnabled(right);
        // The local group has no count labels; its pointers are null.
        if (group.Logs.empty())
            continue;
        const std::optional<TCounts> counts = GroupCounts(*Device, group.Logs);
        SetStaticText(group.TotalValue, counts ? QString::number(counts->Total) : TUnknownValueTexts::Unknown());
        SetStaticText(group.OutstandingValue,
                      counts ? QString::number(counts->Outstanding) : TUnknownValueTexts::Unknown());
    }
    --FUpdating;
}

void TMorraLogManagementForm::CheckBoxClick(const TGroup& group)
{
    const bool enabled = group.CheckBox->isChecked();
    // Without LogSettings the local tick has nowhere to go, and UpdateDisplay below clears it
    // again.
    if (group.Logs.empty() && Device->LogSettings)
        Device->LogSettings->Enabled = enabled;
    // Switching an upload off cancels what it queued.
    for (TMorraUploadLog log : group.Logs)
        Device->SetUploadEnabled(log, enabled);
    // Shows what the device now holds rather than what was clicked. It has brought FUpdating back
    // to 0 by the time SaveRpsList tests it.
    UpdateDisplay();
    SaveRpsList();
}

void TMorraLogManagementForm::SaveRpsList()
{
    if (FUpdating > 0 || IsApplicationClosing())
        return;
    GetRpsList().SaveToFile();
}

}  // namespace ovd
