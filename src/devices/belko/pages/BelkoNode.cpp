/*
 * Builds the Belko's branch of the node tree and keeps its slave pages in step with the slaves the
 * device reports. CreateChildNodes makes the fixed nodes, plus those of slaves whose fitted flags
 * are already set. Later, a WM_RPS_CHANGED message runs SyncSlavePages, which adds or removes
 * slave nodes and writes the flags back. Both end with SetBelkoSummaryPages, because the alarm
 * configuration nodes are created without a page. RegisterBelkoNode ties the node class to its
 * monitor type and registers the system form.
 */
#include "devices/belko/pages/BelkoNode.h"

#include "alarms/NodeAlarmState.h"
#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoAlarmConfigurationFrm.h"
#include "devices/belko/pages/BelkoBatteryTestFrm.h"
#include "devices/belko/pages/BelkoLvdFrm.h"
#include "devices/belko/pages/BelkoProcessFrm.h"
#include "devices/belko/pages/BelkoSystemFrm.h"
#include "devices/framework/RpsIdentity.h"
#include "mib/MibObject.h"
#include "platform/Messages.h"

namespace ovd {
namespace {

constexpr std::uint8_t kFolderImage = 10;
constexpr std::uint8_t kPageImage = 11;
constexpr std::uint8_t kIdentityImage = 12;
// What the device reports for a slave that is present.
constexpr int kSlavePresent = 20;
constexpr int kSlaves = 3;

// The slave pages of slave 1 to 3; their pages come later, until then the nodes open nothing.
struct TBelkoSlavePages {
    const char* Lvd;
    const char* AlarmConfiguration;
};
constexpr TBelkoSlavePages kSlavePages[kSlaves] = {
    {"Slave 1 LVD", "Slave 1 Alarm Configuration"},
    {"Slave 2 LVD", "Slave 2 Alarm Configuration"},
    {"Slave 3 LVD", "Slave 3 Alarm Configuration"},
};

// The process pages below "Control Processes" ahead of "Master LVD", in tree order.
constexpr const char* kProcessPages[] = {
    "Active Voltage Control", "Manual Equalise", "Periodic Equalise", "Temperature Compensation",
    "Fast Charge",            "Battery Current Limit", "Battery Test",
};
constexpr const char* kMasterLvd2 = "Master LVD 2";

// Gives a reference, so the flag can be read and also set through it. Any number other than 1 or 2
// selects slave 3, so callers must keep to 1 to 3.
bool& FittedFlag(TBelko& belko, int slave)
{
    return slave == 1 ? belko.Slave1Fitted : slave == 2 ? belko.Slave2Fitted : belko.Slave3Fitted;
}

bool ReportedPresent(const TBelko& belko, int slave)
{
    if (!belko.Monitors)
        return false;
    // Monitor 1 is the master's, so slave 1 is monitor 2. A missing object, an unset value or any
    // value other than kSlavePresent counts as absent.
    const TMibObject* present = belko.Monitors->GetMonitor(slave + 1).PresentObject;
    return present && present->GetValueIsSet() && present->GetIntegerValue() == kSlavePresent;
}

// Adds or removes the page node of that caption below parent; the browsers hear of it.
void SyncPageNode(TNode& parent, const QString& caption, bool wanted, TRps* rps, TPageFormClass page = {})
{
    // Nothing happens when the tree already matches, so repeated calls neither duplicate a node
    // nor announce it again.
    TNode* existing = parent.FindChild(caption);
    if (wanted && !existing) {
        TRpsChildNode& added = TRpsChildNode::Add(caption, kPageImage, rps, parent);
        // Set before the browsers are told, so that one opening the node at once finds its page
        // class.
        added.PageFormClass = std::move(page);
        if (TNodeList* list = FindNodeList(); list && TNodeList::IsTreeBuilt())
            list->NodeAdded(added);
    } else if (!wanted && existing) {
        // The browsers let the node go (a browser showing it moves to its parent) before it is freed.
        if (TNodeList* list = FindNodeList())
            list->NodeDeleting(*existing);
        parent.RemoveChild(*existing);
    }
}

}  // namespace

TBelkoChildNode& TBelkoChildNode::Add(const QString& caption, std::uint8_t imageKind, TRps* rps, TNode& parent)
{
    auto node = std::make_unique<TBelkoChildNode>(caption, imageKind, rps, parent);
    // Taken before the move, which leaves the unique_ptr empty; from then on the parent owns the
    // node.
    TBelkoChildNode& added = *node;
    parent.AddChild(std::move(node));
    return added;
}

void TBelkoChildNode::AddChild(std::unique_ptr<TNode> node, int index)
{
    (void)index;
    // The requested index is ignored in favour of caption order without regard to case. With
    // "Slave 1 LVD" and "Slave 3 LVD" present, "Slave 2 LVD" stops at place 1, between them,
    // however late the slave appears.
    int place = 0;
    while (place < GetChildCount() && GetChild(place)->Caption.compare(node->Caption, Qt::CaseInsensitive) < 0)
        ++place;
    TRpsChildNode::AddChild(std::move(node), place);
}

TBelko* TBelkoNode::Belko() const
{
    // Null when the node's device is missing or of another type, so callers have to check the
    // result.
    return dynamic_cast<TBelko*>(Rps);
}

void TBelkoNode::UpdateAlarmState()
{
    // Without its alarm element the device has no alarm list to follow.
    FollowRpsAlarmState(*this, Rps);
}

void TBelkoNode::CreateChildNodes()
{
    PageFormClass = PageFormClassOf<TBelkoSystemForm>();
    TBelko* belko = Belko();
    // Without a Belko no slave counts as fitted, and only the fixed nodes are made.
    const auto fitted = [belko](int slave) { return belko && FittedFlag(*belko, slave); };

    TRpsChildNode::Add(QStringLiteral("System Identification"), kIdentityImage, Rps, *this);
    TRpsChildNode& processes = TRpsChildNode::Add(kControlProcesses, kFolderImage, Rps, *this);
    for (const char* caption : kProcessPages)
        TRpsChildNode::Add(QString::fromLatin1(caption), kPageImage, Rps, processes).PageFormClass =
            BelkoProcessPageOf(QString::fromLatin1(caption));
    // A TBelkoChildNode, unlike its siblings, because slave pages can join it later and must fall
    // into caption order.
    TBelkoChildNode& masterLvd = TBelkoChildNode::Add(kMasterLvd, kPageImage, Rps, processes);
    TRpsChildNode::Add(QString::fromLatin1(kMasterLvd2), kPageImage, Rps, processes);
    // The LVD and battery test pages.
    masterLvd.PageFormClass = PageFormClassOf<TBelkoMasterLVDForm>();
    dynamic_cast<TRpsNode&>(*processes.FindChild(QString::fromLatin1(kMasterLvd2))).PageFormClass =
        PageFormClassOf<TBelkoMasterLVD2Form>();
    // Replaces the page class the loop above assigned, so it has to come after it. The lookup is
    // dereferenced unchecked and relies on this caption being spelled as in kProcessPages.
    dynamic_cast<TRpsNode&>(*processes.FindChild(QStringLiteral("Battery Test"))).PageFormClass =
        PageFormClassOf<TBelkoBatteryTestForm>();
    TBelkoChildNode& alarms = TBelkoChildNode::Add(kSystemAlarmConfiguration, kPageImage, Rps, *this);
    TRpsChildNode::Add(QStringLiteral("Master Alarm Configuration"), kPageImage, Rps, alarms);
    for (int slave = 1; slave <= kSlaves; ++slave) {
        if (!fitted(slave))
            continue;
        const TBelkoSlavePages& pages = kSlavePages[slave - 1];
        TRpsChildNode::Add(QString::fromLatin1(pages.Lvd), kPageImage, Rps, masterLvd).PageFormClass =
            BelkoSlaveLvdPageOf(slave);
        TRpsChildNode::Add(QString::fromLatin1(pages.AlarmConfiguration), kPageImage, Rps, alarms);
    }
    // The identity, control summary and alarm configuration pages.
    SetBelkoSummaryPages(*this);
}

void TBelkoNode::SyncSlavePages()
{
    TBelko* belko = Belko();
    // Before registration the slaves' values may not have arrived; they would read as absent, and
    // pages made from the fitted flags would be removed.
    if (!belko || !belko->Registered)
        return;
    TNode* processes = FindChild(kControlProcesses);
    TNode* masterLvd = processes ? processes->FindChild(kMasterLvd) : nullptr;
    TNode* alarms = FindChild(kSystemAlarmConfiguration);
    if (!masterLvd || !alarms)
        return;
    for (int slave = 1; slave <= kSlaves; ++slave) {
        const bool present = ReportedPresent(*belko, slave);
        const TBelkoSlavePages& pages = kSlavePages[slave - 1];
        SyncPageNode(*masterLvd, QString::fromLatin1(pages.Lvd), present, Rps, BelkoSlaveLvdPageOf(slave));
        // Written for absent slaves too, so that a later CreateChildNodes starts from what the
        // device last reported.
        FittedFlag(*belko, slave) = present;
        SyncPageNode(*alarms, QString::fromLatin1(pages.AlarmConfiguration), present, Rps);
    }
    // A slave's alarm configuration node added now gets its page.
    SetBelkoSummaryPages(*this);
}

void TBelkoNode::RpsMessage(TMessage& message)
{
    // The slave pages are brought up to date before the base class handles the message, which it
    // receives whatever its kind.
    if (message.Msg == WM_RPS_CHANGED)
        SyncSlavePages();
    TRpsRootNode::RpsMessage(message);
}

void RegisterBelkoNode()
{
    // The entry holds functions rather than objects: a node is made only when Create is called,
    // and its caller owns the result.
    RegisterDeviceNodeClass({
        .MonitorType = TMonitorType::Belko,
        .ClassName = TBelkoNode::kClassName,
        .BitmapName = TBelkoNode::kBitmapName,
        .DefaultCaption = TBelkoNode::kDefaultCaption,
        .Create = [](const QString& name, TRps& rps, TNode* parent) -> std::unique_ptr<TRpsRootNode> {
            return std::make_unique<TBelkoNode>(name, rps, parent);
        },
        .DefaultIdentity = [] { return CreateRpsIdentity(TMonitorType::Belko); },
    });
    RegisterBelkoSystemForm();
}

}  // namespace ovd
