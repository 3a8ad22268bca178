/*
 * Builds the Abrin's part of the browser tree and registers the node class that creates it.
 * CreateChildNodes gives the device node and each child a form class, not a form, so building the
 * tree constructs no page. The order of the Add calls and of the two tables is the order in which
 * children are added.
 */
#include "devices/abrin/pages/AbrinNode.h"

#include "alarms/NodeAlarmState.h"
#include "app/model/NodeClassTable.h"
#include "devices/abrin/AbrinRps.h"
#include "devices/abrin/pages/AbrinControlSummaryFrm.h"
#include "devices/abrin/pages/AbrinGridFrm.h"
#include "devices/abrin/pages/AbrinIdentityFrm.h"
#include "devices/abrin/pages/AbrinProcessFrm.h"
#include "devices/abrin/pages/AbrinSystemFrm.h"
#include "devices/framework/RpsIdentity.h"

namespace ovd {
namespace {

constexpr std::uint8_t kFolderImage = 10;
constexpr std::uint8_t kPageImage = 11;

// The process pages below "Control Processes", in tree order; the system page's buttons lead to
// them by these captions.
constexpr const char* kProcessPages[] = {
    "Temperature Compensation", "Manual Equalise", "Fast Charge", "Battery Current Limit", "LVD",
    "Active Voltage Control",
};
// The pages after "Control Processes".
struct TAbrinLaterPage {
    const char* Caption;
    // A function rather than a stored class: it is called when the nodes are created, not when
    // this table is initialised.
    TPageFormClass (*Page)();
};
const TAbrinLaterPage kLaterPages[] = {
    {"Digital Inputs", &PageFormClassOf<TAbrinDigitalInputsForm>},
    {"Relays", &PageFormClassOf<TAbrinRelaysForm>},
    {"Alarm Configuration", &PageFormClassOf<TAbrinAlarmConfigurationForm>},
};

}  // namespace

void TAbrinNode::UpdateAlarmState()
{
    // Without its alarm element the device has no alarm list to follow.
    FollowRpsAlarmState(*this, Rps);
}

void TAbrinNode::CreateChildNodes()
{
    PageFormClass = PageFormClassOf<TAbrinSystemForm>();
    // Add returns a reference to the new child, which lets the page class be set in the same
    // statement.
    TRpsChildNode::Add(QStringLiteral("System Identification"), kPageImage, Rps, *this).PageFormClass =
        PageFormClassOf<TAbrinIdentityForm>();
    TRpsChildNode& processes = TRpsChildNode::Add(kControlProcesses, kFolderImage, Rps, *this);
    processes.PageFormClass = PageFormClassOf<TAbrinControlSummaryForm>();
    // The caption serves twice, as the node's text and as the key AbrinProcessPageOf looks up. A
    // caption changed here must be changed in that function's table as well.
    for (const char* caption : kProcessPages)
        TRpsChildNode::Add(QString::fromLatin1(caption), kPageImage, Rps, processes).PageFormClass =
            AbrinProcessPageOf(QString::fromLatin1(caption));
    // These become children of the device node itself, next to "Control Processes" and not below
    // it.
    for (const TAbrinLaterPage& page : kLaterPages)
        TRpsChildNode::Add(QString::fromLatin1(page.Caption), kPageImage, Rps, *this).PageFormClass = page.Page();
}

void RegisterAbrinNode()
{
    RegisterDeviceNodeClass({
        .MonitorType = TMonitorType::Abrin,
        .ClassName = TAbrinNode::kClassName,
        .BitmapName = TAbrinNode::kBitmapName,
        .DefaultCaption = TAbrinNode::kDefaultCaption,
        .Create = [](const QString& name, TRps& rps, TNode* parent) -> std::unique_ptr<TRpsRootNode> {
            // The caller receives ownership of the node; the node itself refers to the device
            // passed in.
            return std::make_unique<TAbrinNode>(name, rps, parent);
        },
        .DefaultIdentity = [] { return CreateRpsIdentity(TMonitorType::Abrin); },
    });
    // The system page's own registration is done here too, so one call to RegisterAbrinNode covers
    // both.
    RegisterAbrinSystemForm();
}

}  // namespace ovd
