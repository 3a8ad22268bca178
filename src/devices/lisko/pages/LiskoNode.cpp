/*
 * Describes the page tree of a Lisko device as a table and builds the nodes from it.
 * CreateChildNodes walks the table once, finds each parent by caption among the nodes already
 * made, and gives every node its page class. RegisterLiskoNode hands the factory for the device
 * node to the application; it has to run before such nodes can be created through that
 * registration.
 */
#include "devices/lisko/pages/LiskoNode.h"

#include "alarms/NodeAlarmState.h"
#include "app/model/NodeClassTable.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/lisko/pages/LiskoAlarmConfigurationFrm.h"
#include "devices/lisko/pages/LiskoBatteryTestFrm.h"
#include "devices/lisko/pages/LiskoCallbackFrm.h"
#include "devices/lisko/pages/LiskoControlSummaryFrm.h"
#include "devices/lisko/pages/LiskoEqualiseFrm.h"
#include "devices/lisko/pages/LiskoLvdFrm.h"
#include "devices/lisko/pages/LiskoSchematicFrm.h"
#include "devices/lisko/pages/LiskoSystemIDFrm.h"
#include "devices/lisko/pages/LiskoTempCompFrm.h"

#include <map>

namespace ovd {
namespace {

constexpr std::uint8_t kFolderImage = 10;
constexpr std::uint8_t kPageImage = 11;
// Shared by the folder's own row and its children's parent column, so the two captions cannot
// drift apart.
constexpr const char* kControlProcesses = "Control Processes";

// The table is static, so the span that PageNodes returns stays valid after the call. A row must
// come after the row its parent column names.
const std::vector<TLiskoPageNode>& PageNodeTable()
{
    static const std::vector<TLiskoPageNode> table = {
        {"System Identification", nullptr, kPageImage, PageFormClassOf<TLiskoSystemIDForm>()},
        {kControlProcesses, nullptr, kFolderImage, PageFormClassOf<TLiskoControlSummaryForm>()},
        {"Temperature Compensation", kControlProcesses, kPageImage, PageFormClassOf<TLiskoTempCompForm>()},
        {"Equalise", kControlProcesses, kPageImage, PageFormClassOf<TLiskoEqualiseForm>()},
        {"Periodic Equalise", "Equalise", kPageImage, PageFormClassOf<TLiskoPeriodicEqualiseForm>()},
        {"Fast Charge", "Equalise", kPageImage, PageFormClassOf<TLiskoFastChargeForm>()},
        {"LVD", kControlProcesses, kPageImage, PageFormClassOf<TLiskoLowVoltsDisconnectForm>()},
        {"Battery Test", kControlProcesses, kPageImage, PageFormClassOf<TLiskoBatteryTestForm>()},
        {"Active Alarm Callback", kControlProcesses, kPageImage, PageFormClassOf<TLiskoCallbackForm>()},
        {"Alarm Configuration", nullptr, kPageImage, PageFormClassOf<TLiskoAlarmConfigurationForm>()},
    };
    return table;
}

}  // namespace

std::span<const TLiskoPageNode> TLiskoNode::PageNodes()
{
    return PageNodeTable();
}

void TLiskoNode::UpdateAlarmState()
{
    // Without its alarm element the device has no alarm list to follow; the parent hears only of
    // a change.
    FollowRpsAlarmState(*this, Rps);
}

void TLiskoNode::CreateChildNodes()
{
    // The device node itself opens the schematic; the table holds only the nodes below it.
    PageFormClass = PageFormClassOf<TLiskoSchematicForm>();
    std::map<QString, TNode*> made;
    for (const TLiskoPageNode& page : PageNodes()) {
        // A null parent means the device node. A parent caption not made yet makes at() throw
        // std::out_of_range, which is why the table order matters: "Fast Charge" needs "Equalise"
        // before it.
        TNode& parent = page.Parent ? *made.at(QString::fromLatin1(page.Parent)) : *this;
        TRpsChildNode& node = TRpsChildNode::Add(QString::fromLatin1(page.Caption), page.ImageKind, Rps, parent);
        node.PageFormClass = page.Page;
        // Captions are the keys, so a repeated caption would replace the earlier node as a parent
        // for later rows. The map only borrows the nodes and is gone after the loop's function
        // returns.
        made[node.Caption] = &node;
    }
}

void RegisterLiskoNode()
{
    // The callback page has its own registration, made here so that one call covers the whole
    // device.
    RegisterLiskoCallbackForm();
    RegisterDeviceNodeClass({
        .MonitorType = TMonitorType::Lisko,
        .ClassName = TLiskoNode::kClassName,
        .BitmapName = TLiskoNode::kBitmapName,
        .DefaultCaption = TLiskoNode::kDefaultCaption,
        .Create = [](const QString& name, TRps& rps, TNode* parent) -> std::unique_ptr<TRpsRootNode> {
            return std::make_unique<TLiskoNode>(name, rps, parent);
        },
        .DefaultIdentity = [] { return CreateRpsIdentity(TMonitorType::Lisko); },
    });
}

}  // namespace ovd
