/*
 * Builds and maintains a device's alarm configuration: four summary alarms, the numbered system
 * alarms and the rectifier alarms. The element at the end owns them all in AllConfigs and passes
 * the polling hooks on to them, while its other lists hold plain pointers into it. System alarms
 * are added as their count becomes known, and the list of reported alarms is rebuilt after each
 * arrival or change of the second configuration list. The alarm classes can also make detached
 * copies, which own their cells and stay out of the device's poll lists.
 */
#include "devices/fyrna/FyrnaAlarmConfigElement.h"

#include "core/Format.h"
#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

namespace ovd {
namespace {

constexpr int kEnabled = 20;
constexpr int kUrgent = 210;
constexpr int kRelease4 = 3;

// The order matters: RebuildReported puts rows 0 and 1 before the system alarms and rows 2 and 3
// after them, and the Status of row 0 serves as the test for whether an interface has alarm
// configuration at all.
const TFyrnaSummaryAlarmRow kSummaryRows[] = {
    {.Urgent = true, .Status = "csua-Urgent-Alarm", .Report = "csua-Report", .Name = "Urgent Summary Alarm"},
    {.Urgent = false, .Status = "csna-Non-Urgent-Alarm", .Report = "csna-Report", .Name = "Non Urgent Summary Alarm"},
    {.Urgent = true, .Status = "cuarect-Urgent-Alarm", .Report = "cuarect-Report", .Name = "Urgent Rectifier Summary Alarm"},
    {.Urgent = false, .Status = "cnarect-Non-Urgent-Alarm", .Report = "cnarect-Report",
     .Name = "Non Urgent Rectifier Summary Alarm"},
};
// Summaries 2 and 3 are the rectifier summaries, which the alarm machines copy.
constexpr int kFirstCopyableSummary = 2;

const QString kSystemAlarmCount = QStringLiteral("ca-Num-Of-System-Alarms");

const TMibSpec& ConfigSpecOf(const IFyrnaDevice& device)
{
    // A missing specification and one of another type both end in the exception, so the CreateCopy
    // methods that come here can throw.
    const auto* spec = dynamic_cast<const TMibSpec*>(device.GetConfigMibSpec());
    if (!spec)
        throw EDontLikeThoseMibObjects(QStringLiteral("The device has no interface loaded."));
    return *spec;
}

// A cell the copy owns, in no poll list.
TMibObject* OwnCell(std::vector<std::unique_ptr<TMibObject>>& owned, const TMibSpec& spec, const QString& name, int n)
{
    owned.push_back(spec.CreateTableCell(name, {n}));
    // The pointer refers to the object and not to the vector's slot, so it stays valid when the
    // vector grows.
    return owned.back().get();
}

// Out of the pending-change list and poll list 2, then released; each becomes null.
void ReleaseFromList2(TFyrnaElement& element, std::initializer_list<TMibObject**> objects)
{
    // Pointers to the members are passed so that the members themselves are reset. Null entries
    // are skipped, which allows optional objects and repeated calls.
    for (TMibObject** obj : objects) {
        if (!*obj)
            continue;
        element.DetachEditableObject(*obj);
        element.ReleaseConfig2Object(*obj);
        element.ReleaseObject(*obj);
    }
}

}  // namespace

int FyrnaConfigCrc(const TRps& rps)
{
    // A device without a polling manager gives 0.
    return rps.PollingManager ? rps.PollingManager->GetConfigCrc() : 0;
}

void FyrnaMarkUnset(TMibObject* obj)
{
    // Null is accepted, so callers can pass cells that the interface did not provide.
    if (obj)
        obj->SetRawValue(nullptr, 0);
}

// --- System alarm

TFyrnaSystemAlarmConfig::TFyrnaSystemAlarmConfig(IFyrnaDevice& device, int alarmNumber)
    : TFyrnaReportedAlarmConfig(device), AlarmNumber(alarmNumber)
{
}

TFyrnaSystemAlarmConfig::~TFyrnaSystemAlarmConfig()
{
    // A copy's cells belong to FOwned and were never put in the device's lists, so there is
    // nothing to withdraw. The qualified call states that no override of a derived class runs from
    // a destructor.
    if (!IsCopy)
        TFyrnaSystemAlarmConfig::DestroyMibObjects();
}

void TFyrnaSystemAlarmConfig::MibSpecAvailable()
{
    const QList<int> cell{AlarmNumber};
    Status = GetConfig1TableObject(QStringLiteral("csa-Status"), cell);
    // With configuration version 190 or lower no group cell is requested, and GetGroup answers 0
    // when Group is null.
    if (Device().GetConfigVersion() > 190)
        Group = GetEditableConfig1TableObject(QStringLiteral("csa-Group"), cell);
    // These three belong to the second list and wait for UpdateConfig2Objects, which creates them
    // once the alarm is enabled.
    Report = Label = Urgency = nullptr;
    Config2Created = false;
}

void TFyrnaSystemAlarmConfig::DestroyMibObjects()
{
    if (IsCopy)
        return;
    // The second-list cells go first. Of the first-list cells, Group was created as editable and
    // therefore also has to leave the pending-change list; Status was not.
    ReleaseConfig2Objects();
    ReleaseConfig1Object(Status);
    ReleaseObject(Status);
    DetachEditableObject(Group);
    ReleaseConfig1Object(Group);
    ReleaseObject(Group);
}

// Only an enabled alarm costs a read of its urgency, label and reporting setting.
void TFyrnaSystemAlarmConfig::UpdateConfig2Objects()
{
    if (IsCopy)
        return;
    // Config2Created makes repeated calls harmless: cells are created on the change to enabled and
    // released on the change back, and otherwise nothing happens.
    if (IsEnabled() && !Config2Created) {
        const QList<int> cell{AlarmNumber};
        Urgency = CreateConfigTableObject(QStringLiteral("csa-Urgency"), cell, 1);
        Label = CreateEditableTableObject(QStringLiteral("csa-Alpha-Label"), cell, 1);
        // Report stays null for real-time version 38 or lower, so its users have to allow for
        // that.
        if (Device().GetRealTimeVersion() > 38)
            Report = CreateEditableTableObject(QStringLiteral("csa-Report"), cell, 1);
        Config2Created = true;
    } else if (!IsEnabled() && Config2Created) {
        ReleaseConfig2Objects();
    }
}

void TFyrnaSystemAlarmConfig::ReleaseConfig2Objects()
{
    ReleaseFromList2(*this, {&Urgency, &Label, &Report});
    Config2Created = false;
}

// The variable name is the key of the report setting in rule texts and the pending-change list.
void TFyrnaSystemAlarmConfig::NameReportObject()
{
    // The cast also gives null for a missing Report. An alarm in a non-zero group keeps the name
    // it had. Alarm 5 labelled "Door" becomes "Alarm Report[5] Door".
    auto* report = dynamic_cast<TEditableMibObject*>(Report);
    if (report && GetGroup() == 0)
        report->SetVariableName(Format("Alarm Report[%d] %s", {AlarmNumber, GetName()}));
}

QString TFyrnaSystemAlarmConfig::GetName() const
{
    // The name is empty until the label has been read, which includes alarms that are not enabled
    // and so have no label cell.
    return Label && Label->GetValueIsSet() ? Label->GetValueAsString() : QString();
}

bool TFyrnaSystemAlarmConfig::IsEnabled() const
{
    return FyrnaHolds(Status, kEnabled);
}

bool TFyrnaSystemAlarmConfig::IsUrgent() const
{
    return FyrnaHolds(Urgency, kUrgent);
}

int TFyrnaSystemAlarmConfig::GetGroup() const
{
    if (!Group || !Group->GetValueIsSet())
        return 0;
    // On this release without a Pontal the group is reported as 0, whatever number the cell holds.
    if (Device().GetRelease() == kRelease4 && !Device().GetPontal())
        return 0;
    return Group->GetIntegerValue();
}

std::unique_ptr<TFyrnaSystemAlarmConfig> TFyrnaSystemAlarmConfig::CreateCopy() const
{
    const TMibSpec& spec = ConfigSpecOf(Device());
    auto copy = std::make_unique<TFyrnaSystemAlarmConfig>(Device(), AlarmNumber);
    // Set before any cell is created: if creating one throws, the copy's destructor already knows
    // to leave the device's lists alone.
    copy->IsCopy = true;
    copy->Status = OwnCell(copy->FOwned, spec, QStringLiteral("csa-Status"), AlarmNumber);
    copy->Urgency = OwnCell(copy->FOwned, spec, QStringLiteral("csa-Urgency"), AlarmNumber);
    // The copy gets no Report cell, and this method does not transfer the current values into the
    // new cells.
    copy->Label = OwnCell(copy->FOwned, spec, QStringLiteral("csa-Alpha-Label"), AlarmNumber);
    if (Device().GetConfigVersion() > 190)
        copy->Group = OwnCell(copy->FOwned, spec, QStringLiteral("csa-Group"), AlarmNumber);
    return copy;
}

void TFyrnaSystemAlarmConfig::ClearCopyValues()
{
    // FOwned is filled for copies alone, so on the device's own alarm this loop does nothing.
    for (const std::unique_ptr<TMibObject>& obj : FOwned)
        FyrnaMarkUnset(obj.get());
}

// --- Summary alarm

TFyrnaSummaryAlarmConfig::TFyrnaSummaryAlarmConfig(IFyrnaDevice& device, const TFyrnaSummaryAlarmRow& row, bool copyable)
    : TFyrnaReportedAlarmConfig(device), Row(row), Copyable(copyable)
{
}

TFyrnaSummaryAlarmConfig::~TFyrnaSummaryAlarmConfig()
{
    if (!IsCopy)
        TFyrnaSummaryAlarmConfig::DestroyMibObjects();
}

void TFyrnaSummaryAlarmConfig::MibSpecAvailable()
{
    Status = CreateConfigObject(QString::fromLatin1(Row.Status));
    // Some interfaces give no summary a reporting setting.
    const QString report = QString::fromLatin1(Row.Report);
    // Both conditions are needed: a version above 38 does not guarantee that this particular
    // summary has the setting. Report is not created otherwise.
    if (Device().GetRealTimeVersion() > 38 && ConfigSpecOf(Device()).HasMibComponent(report))
        Report = CreateEditableObject(report);
}

void TFyrnaSummaryAlarmConfig::DestroyMibObjects()
{
    // The copy's Status is owned by FOwnedStatus and must not go through the device's release
    // calls.
    if (IsCopy)
        return;
    ReleaseFromList2(*this, {&Status, &Report});
}

QString TFyrnaSummaryAlarmConfig::GetName() const
{
    return TranslateText(QString::fromLatin1(Row.Name));
}

bool TFyrnaSummaryAlarmConfig::IsEnabled() const
{
    return FyrnaHolds(Status, kEnabled);
}

std::unique_ptr<TFyrnaSummaryAlarmConfig> TFyrnaSummaryAlarmConfig::CreateCopy() const
{
    // The first two summaries cannot be copied, so callers must expect null.
    if (!Copyable)
        return nullptr;
    auto copy = std::make_unique<TFyrnaSummaryAlarmConfig>(Device(), Row, Copyable);
    copy->IsCopy = true;
    copy->FOwnedStatus = ConfigSpecOf(Device()).CreateMibObject(QString::fromLatin1(Row.Status));
    // Status is a plain alias of the owned object, so the getters work the same on a copy and on
    // the original.
    copy->Status = copy->FOwnedStatus.get();
    return copy;
}

void TFyrnaSummaryAlarmConfig::ClearCopyValue()
{
    if (Copyable)
        FyrnaMarkUnset(FOwnedStatus.get());
}

// --- Rectifier alarm

TFyrnaRectifierAlarmConfig::TFyrnaRectifierAlarmConfig(IFyrnaDevice& device, int alarmNumber, QString name)
    : TFyrnaElement(device), AlarmNumber(alarmNumber), Name(std::move(name))
{
}

TFyrnaRectifierAlarmConfig::~TFyrnaRectifierAlarmConfig()
{
    if (!IsCopy)
        TFyrnaRectifierAlarmConfig::DestroyMibObjects();
}

void TFyrnaRectifierAlarmConfig::MibSpecAvailable()
{
    // Name is the enumeration's own spelling, since it forms part of both object names; GetName
    // translates it for display.
    UrgentEnable = CreateConfigObject(QStringLiteral("cuarect-") + Name);
    NonUrgentEnable = CreateConfigObject(QStringLiteral("cnarect-") + Name);
}

void TFyrnaRectifierAlarmConfig::DestroyMibObjects()
{
    if (IsCopy)
        return;
    ReleaseFromList2(*this, {&UrgentEnable, &NonUrgentEnable});
}

QString TFyrnaRectifierAlarmConfig::GetName() const
{
    return TranslateText(Name);
}

bool TFyrnaRectifierAlarmConfig::IsEnabled() const
{
    // Both settings must have been read before the alarm counts as enabled. If the urgent one is
    // read as enabled and the other is still unread, the answer is false, although IsUrgent can
    // already be true.
    const bool bothRead = UrgentEnable && UrgentEnable->GetValueIsSet() && NonUrgentEnable && NonUrgentEnable->GetValueIsSet();
    return bothRead && (FyrnaHolds(UrgentEnable, kEnabled) || FyrnaHolds(NonUrgentEnable, kEnabled));
}

bool TFyrnaRectifierAlarmConfig::IsUrgent() const
{
    return FyrnaHolds(UrgentEnable, kEnabled);
}

std::unique_ptr<TFyrnaRectifierAlarmConfig> TFyrnaRectifierAlarmConfig::CreateCopy() const
{
    const TMibSpec& spec = ConfigSpecOf(Device());
    auto copy = std::make_unique<TFyrnaRectifierAlarmConfig>(Device(), AlarmNumber, Name);
    copy->IsCopy = true;
    copy->FOwned.push_back(spec.CreateMibObject(QStringLiteral("cuarect-") + Name));
    copy->FOwned.push_back(spec.CreateMibObject(QStringLiteral("cnarect-") + Name));
    // The indexes follow the two insertions above: urgent first, then non-urgent.
    copy->UrgentEnable = copy->FOwned[0].get();
    copy->NonUrgentEnable = copy->FOwned[1].get();
    return copy;
}

void TFyrnaRectifierAlarmConfig::ClearCopyValues()
{
    for (const std::unique_ptr<TMibObject>& obj : FOwned)
        FyrnaMarkUnset(obj.get());
}

// --- Element

TFyrnaAlarmConfigElement::TFyrnaAlarmConfigElement(IFyrnaDevice& device) : TFyrnaElement(device) {}

TFyrnaAlarmConfigElement::~TFyrnaAlarmConfigElement()
{
    // Destroying the configurations here runs their destructors, which withdraw their objects
    // while this element still exists.
    TFyrnaAlarmConfigElement::DestroyMibObjects();
}

TFyrnaSystemAlarmConfig* TFyrnaAlarmConfigElement::GetSystemAlarmConfig(int index) const
{
    // An index outside the list gives null instead of failing, as in the two getters below.
    return index >= 0 && index < GetSystemAlarmCount() ? SystemAlarms[static_cast<size_t>(index)] : nullptr;
}

TFyrnaRectifierAlarmConfig* TFyrnaAlarmConfigElement::GetRectifierAlarmConfig(int index) const
{
    return index >= 0 && index < GetRectifierAlarmCount() ? RectifierAlarms[static_cast<size_t>(index)] : nullptr;
}

TFyrnaSummaryAlarmConfig* TFyrnaAlarmConfigElement::GetSummaryAlarmConfig(int index) const
{
    return index >= 0 && index < static_cast<int>(Summaries.size()) ? Summaries[static_cast<size_t>(index)] : nullptr;
}

// Older interfaces without the alarm configuration get none: the element stays empty.
void TFyrnaAlarmConfigElement::MibSpecAvailable()
{
    const auto* config = dynamic_cast<const TMibSpec*>(Device().GetConfigMibSpec());
    const TMibSpec* realTime = Device().GetRealTimeMibSpec();
    if (!config || !realTime || !config->HasMibComponent(QString::fromLatin1(kSummaryRows[0].Status)))
        return;
    for (int i = 0; i < static_cast<int>(std::size(kSummaryRows)); ++i) {
        // Rows 2 and 3 become copyable, rows 0 and 1 do not.
        auto summary = std::make_unique<TFyrnaSummaryAlarmConfig>(Device(), kSummaryRows[i], i >= kFirstCopyableSummary);
        // The plain pointer is taken before ownership moves into AllConfigs in the next statement.
        Summaries.push_back(summary.get());
        AllConfigs.push_back(std::move(summary));
    }
    // The kinds of rectifier alarm come from the real-time interface. Without that enumerated type
    // there are no rectifier alarms; with it they are numbered from 1 in the order of its values.
    if (const auto* kinds = dynamic_cast<const TMibEnumeratedType*>(realTime->FindMibType(QStringLiteral("Rectifier-Alarm")))) {
        for (int i = 0; i < kinds->GetValueCount(); ++i) {
            auto alarm = std::make_unique<TFyrnaRectifierAlarmConfig>(Device(), i + 1, kinds->GetValue(i)->Name);
            RectifierAlarms.push_back(alarm.get());
            AllConfigs.push_back(std::move(alarm));
        }
    }
    // This must precede BindSystemAlarms, which calls the same hook on every alarm it creates; in
    // the other order those alarms would create their objects twice.
    ForEachConfig(&TFyrnaElement::MibSpecAvailable);
    if (config->HasMibComponent(kSystemAlarmCount))
        SystemAlarmCountObject = CreateConfigObject(kSystemAlarmCount);
    BindSystemAlarms();
}

// The system alarms follow once their count has been read: the table may allow far more rows
// than the controller has alarms. They stand between the summaries and the rectifier alarms.
void TFyrnaAlarmConfigElement::BindSystemAlarms()
{
    const int count = FyrnaCountedRows(SystemAlarmCountObject, Device().GetConfigMibSpec(), QStringLiteral("csa-Status"));
    // Counting on from the alarms already present makes repeated calls add just the missing ones.
    // A smaller count removes none.
    for (int n = GetSystemAlarmCount() + 1; n <= count; ++n) {
        auto alarm = std::make_unique<TFyrnaSystemAlarmConfig>(Device(), n);
        // An alarm created late has missed the element's own round of this hook, so it is called
        // here.
        alarm->MibSpecAvailable();
        SystemAlarms.push_back(alarm.get());
        // SystemAlarms already includes the new alarm, hence the minus one. With 4 summaries the
        // third system alarm goes to 4 + 3 - 1 = 6, behind the alarms at 4 and 5 and before the
        // rectifier alarms.
        AllConfigs.insert(AllConfigs.begin() + static_cast<std::ptrdiff_t>(Summaries.size() + SystemAlarms.size() - 1),
                          std::move(alarm));
    }
}

bool TFyrnaAlarmConfigElement::SystemAlarmsKnown() const
{
    // An interface without a count object has nothing to wait for and counts as known.
    return !SystemAlarmCountObject || SystemAlarmCountObject->GetValueIsSet();
}

void TFyrnaAlarmConfigElement::ConfigCrcReset()
{
    ConfigCrcAtReset = FyrnaConfigCrc(Rps());
}

void TFyrnaAlarmConfigElement::DestroyMibObjects()
{
    // The lists of plain pointers are emptied before AllConfigs deletes the objects they point to.
    // Pointers handed out by the getters are invalid after this.
    Reported.clear();
    Summaries.clear();
    SystemAlarms.clear();
    RectifierAlarms.clear();
    AllConfigs.clear();
    SystemAlarmCountObject = nullptr;
    ConfigCrcAtReset = 0;
}

void TFyrnaAlarmConfigElement::ForEachConfig(void (TFyrnaElement::*hook)())
{
    // A hook must not add to AllConfigs during this loop, since an insertion would invalidate the
    // iteration. BindSystemAlarms is therefore called before the loop.
    for (const std::unique_ptr<TFyrnaElement>& config : AllConfigs)
        ((*config).*hook)();
}

void TFyrnaAlarmConfigElement::Config1Available()
{
    ForEachConfig(&TFyrnaElement::Config1Available);
}

void TFyrnaAlarmConfigElement::Config1Changed()
{
    ForEachConfig(&TFyrnaElement::Config1Changed);
}

void TFyrnaAlarmConfigElement::Config2Available()
{
    // New alarms are bound first so that they receive this hook too, and the reported list comes
    // last so that it reflects the state the hooks leave behind.
    BindSystemAlarms();
    ForEachConfig(&TFyrnaElement::Config2Available);
    RebuildReported();
}

void TFyrnaAlarmConfigElement::Config2Changed()
{
    // The count may have changed as well, so the same order applies as in Config2Available.
    BindSystemAlarms();
    ForEachConfig(&TFyrnaElement::Config2Changed);
    RebuildReported();
}

// The system summaries, the system alarms a Pontal does not report for the device, then the
// rectifier summaries.
void TFyrnaAlarmConfigElement::RebuildReported()
{
    Reported.clear();
    auto addSummary = [this](int index) {
        // A missing summary is skipped like a disabled one, which keeps the list empty for an
        // interface without alarm configuration.
        if (TFyrnaSummaryAlarmConfig* summary = GetSummaryAlarmConfig(index); summary && summary->IsEnabled())
            Reported.push_back(summary);
    };
    addSummary(0);
    addSummary(1);
    for (TFyrnaSystemAlarmConfig* alarm : SystemAlarms) {
        // With a Pontal, an enabled alarm in group 2 is left out, while one in group 0, or whose
        // group is still unread, stays in. Without a Pontal the group has no effect.
        const bool inPontalGroup = alarm->Group && Device().GetPontal() && alarm->Group->GetValueIsSet()
                                   && alarm->Group->GetIntegerValue() != 0;
        if (alarm->IsEnabled() && !inPontalGroup)
            Reported.push_back(alarm);
    }
    addSummary(2);
    addSummary(3);
}

}  // namespace ovd
