/*
 * Builds the tree of page nodes under a device's node and keeps it in step with the device's
 * release. One table describes the pages: caption, image, parent, variants and the function that
 * opens the page. CreateChildNodes walks it once for the variant at hand and remembers the nodes
 * that later changes need. When a message brings a replacement device object, ChangeRelease adds
 * or removes the pages that differ and moves the node's observation to the new object.
 * RegisterFyrnaNode makes the node class and the saved page states known to the program.
 */
#include "devices/fyrna/pages/FyrnaNode.h"

#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "app/pages/AlarmLamps.h"
#include "devices/framework/NodeClasses.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/fyrna/pages/FyrnaAlarmConfigurationFrm.h"
#include "devices/fyrna/pages/FyrnaBatteryCurrentLimitFrm.h"
#include "devices/fyrna/pages/FyrnaBatteryTestFrm.h"
#include "devices/fyrna/pages/FyrnaControlSummaryFrm.h"
#include "devices/fyrna/pages/FyrnaDischargeTestFrm.h"
#include "devices/fyrna/pages/FyrnaFastChargeFrm.h"
#include "devices/fyrna/pages/FyrnaIdentityFrm.h"
#include "devices/fyrna/pages/FyrnaLogFrm.h"
#include "devices/fyrna/pages/FyrnaLvdFrm.h"
#include "devices/fyrna/pages/FyrnaManualEqualiseFrm.h"
#include "devices/fyrna/pages/FyrnaPeriodicEqualiseFrm.h"
#include "devices/fyrna/pages/FyrnaRelayFrm.h"
#include "devices/fyrna/pages/FyrnaSchematicFrm.h"
#include "devices/fyrna/pages/FyrnaSummaryGaugeFrm.h"
#include "devices/fyrna/pages/FyrnaTempCompFrm.h"
#include "devices/fyrna/pages/FyrnaVarelStatusFrm.h"

#include <vector>

namespace ovd {
namespace {

constexpr std::uint8_t kPageImage = 11;
constexpr std::uint8_t kSummaryImage = 12;
constexpr std::uint8_t kFolderImage = 10;
// The variant number itself, not a mask: kVarelVariants has bit 3 set for it.
constexpr int kRelease4Variant = 3;

// These three captions also serve as keys: CreateChildNodes and PageDef find the entries by
// comparing the text.
const char* const kControlProcesses = "Control Processes";
const char* const kRelayControl = "Relay Control";
const char* const kVarelStatus = "I/O Module Status";

// Bit v set: the page exists for identity variant v (0 the first release .. 3 release 4).
constexpr std::uint8_t kAllVariants = 0b1111;
// Bits 1 and 2: the page exists for variants 1 and 2, not for 0 or 3.
constexpr std::uint8_t kRelayVariants = 0b0110;
constexpr std::uint8_t kVarelVariants = 0b1000;

}  // namespace

enum class TFyrnaPageParent { Root, ControlProcesses };

using TFyrnaPageOpener = void (*)(QWidget* owner, TRpsNode& node, QWidget* panel);

struct TFyrnaPageNodeDef {
    const char* Caption;
    std::uint8_t Image;
    TFyrnaPageParent Parent = TFyrnaPageParent::Root;
    std::uint8_t Variants = kAllVariants;
    // Null while the page is not built.
    TFyrnaPageOpener Page = nullptr;
};

namespace {

// Gives each page class a plain function of the same signature, so that the table can hold its
// address.
template <class TPage>
void OpenPage(QWidget* owner, TRpsNode& node, QWidget* panel)
{
    CreatePage<TPage>(owner, node, panel);
}

// A variant outside 0 to 7 has no pages; the range test also keeps the shift from a negative or
// too large count. For the mask 0b0110, variant 2 gives 6 & 4 = 4, true, and variant 3 gives 6 & 8
// = 0, false.
bool HasVariant(std::uint8_t variants, int variant)
{
    return variant >= 0 && variant < 8 && (variants & (1u << variant)) != 0;
}

// The page nodes in the order they are built; the captions are fixed (pages build node paths of
// them), translated only for display.
constexpr TFyrnaPageNodeDef kFyrnaPageNodes[] = {
    {.Caption = "System Summary", .Image = kSummaryImage, .Page = &OpenPage<TFyrnaSummaryGaugeForm>},
    {.Caption = "System Identification", .Image = kSummaryImage, .Page = &OpenPage<TFyrnaIdentityForm>},
    {.Caption = kControlProcesses, .Image = kFolderImage, .Page = &OpenPage<TFyrnaControlSummaryForm>},
    {.Caption = "Temperature Compensation", .Image = kPageImage, .Parent = TFyrnaPageParent::ControlProcesses,
     .Page = &OpenPage<TFyrnaTempCompForm>},
    {.Caption = "Manual Equalise", .Image = kPageImage, .Parent = TFyrnaPageParent::ControlProcesses,
     .Page = &OpenPage<TFyrnaManualEqualiseForm>},
    {.Caption = "Periodic Equalise", .Image = kPageImage, .Parent = TFyrnaPageParent::ControlProcesses,
     .Page = &OpenPage<TFyrnaPeriodicEqualiseForm>},
    {.Caption = "Fast Charge", .Image = kPageImage, .Parent = TFyrnaPageParent::ControlProcesses,
     .Page = &OpenPage<TFyrnaFastChargeForm>},
    {.Caption = "LVD", .Image = kPageImage, .Parent = TFyrnaPageParent::ControlProcesses,
     .Page = &OpenPage<TFyrnaLVDForm>},
    {.Caption = "Battery Test", .Image = kPageImage, .Parent = TFyrnaPageParent::ControlProcesses,
     .Page = &OpenPage<TFyrnaBatteryTestForm>},
    {.Caption = "Discharge Test", .Image = kPageImage, .Parent = TFyrnaPageParent::ControlProcesses,
     .Page = &OpenPage<TFyrnaDischargeTestForm>},
    {.Caption = "Battery Current Limit", .Image = kPageImage, .Parent = TFyrnaPageParent::ControlProcesses,
     .Page = &OpenPage<TFyrnaBatteryCurrentLimitForm>},
    {.Caption = kRelayControl, .Image = kPageImage, .Parent = TFyrnaPageParent::ControlProcesses,
     .Variants = kRelayVariants, .Page = &OpenPage<TFyrnaRelayForm>},
    {.Caption = "Alarm Configuration", .Image = kPageImage, .Page = &OpenPage<TFyrnaAlarmConfigurationForm>},
    {.Caption = kVarelStatus, .Image = kPageImage, .Variants = kVarelVariants, .Page = &OpenPage<TFyrnaVarelStatusForm>},
    {.Caption = "Log Management", .Image = kPageImage, .Page = &OpenPage<TFyrnaLogForm>},
};

// The captions as strings, made once and shared by the page nodes of every device: a start with
// thousands of devices otherwise makes each one anew for each node.
const QString& SharedCaption(const TFyrnaPageNodeDef& def)
{
    static const std::vector<QString> captions = [] {
        std::vector<QString> made;
        for (const TFyrnaPageNodeDef& each : kFyrnaPageNodes)
            made.push_back(QString::fromLatin1(each.Caption));
        return made;
    }();
    // The index is the distance of def from the start of the table, so def must be a reference
    // into kFyrnaPageNodes; a copy of an entry would give a meaningless index.
    return captions[static_cast<std::size_t>(&def - kFyrnaPageNodes)];
}

// The caption must be in the table, since running off its end is undefined behaviour. The result
// refers to the entry itself, as SharedCaption requires.
const TFyrnaPageNodeDef& PageDef(const char* caption)
{
    for (const TFyrnaPageNodeDef& def : kFyrnaPageNodes) {
        if (qstrcmp(def.Caption, caption) == 0)
            return def;
    }
    Q_UNREACHABLE();
}

}  // namespace

// A missing identity, or one of another class, gives 0, the same number as the first release.
int FyrnaVariantOf(const TRps& rps)
{
    const auto* identity = dynamic_cast<const TFyrnaIdentity*>(rps.Identity.get());
    return identity ? identity->Variant() : 0;
}

QString TFyrnaNode::GetBitmapName() const
{
    return kBitmapName;
}

QString TFyrnaNode::GetDefaultCaption() const
{
    return kDefaultCaption;
}

// The parent is told only when the overall state differs from the stored one, and after the new
// one is stored. Without a device or known states the old state stays.
void TFyrnaNode::UpdateAlarmState()
{
    if (!Rps)
        return;
    const std::optional<TRpsAlarmStates> states = RpsAlarmStatesOf(*Rps);
    if (!states || states->Overall == AlarmState)
        return;
    AlarmState = states->Overall;
    if (GetParent())
        GetParent()->UpdateAlarmState();
}

// An entry under Control Processes needs FControlProcessesNode to be set, so that folder must
// stand before its pages in the table. The node list is not told here; code that adds a page to an
// existing tree does that itself.
TRpsChildNode& TFyrnaNode::AddPageNode(const TFyrnaPageNodeDef& def)
{
    TNode& parent = def.Parent == TFyrnaPageParent::ControlProcesses ? static_cast<TNode&>(*FControlProcessesNode)
                                                                    : static_cast<TNode&>(*this);
    TRpsChildNode& node = TRpsChildNode::Add(SharedCaption(def), def.Image, Rps, parent);
    if (def.Page)
        node.PageFormClass = def.Page;
    return node;
}

void TFyrnaNode::CreateChildNodes()
{
    PageFormClass = PageFormClassOf<TFyrnaSchematicForm>();
    const int variant = Rps ? FyrnaVariantOf(*Rps) : 0;
    for (const TFyrnaPageNodeDef& def : kFyrnaPageNodes) {
        if (!HasVariant(def.Variants, variant))
            continue;
        TRpsChildNode& node = AddPageNode(def);
        if (qstrcmp(def.Caption, kControlProcesses) == 0)
            FControlProcessesNode = &node;
        else if (qstrcmp(def.Caption, kRelayControl) == 0)
            FRelayControlNode = &node;
        else if (qstrcmp(def.Caption, kVarelStatus) == 0)
            FVarelStatusNode = &node;
    }
    // ChangeRelease compares the next device object with this number to see which pages have to
    // change.
    FVariant = variant;
}

void TFyrnaNode::AddRelayControlNode()
{
    FRelayControlNode = &AddPageNode(PageDef(kRelayControl));
    if (TNodeList* list = FindNodeList())
        list->NodeAdded(*FRelayControlNode);
}

// Takes the pointer by reference to clear the caller's member, so a second call does nothing. The
// list is told while the node is still in the tree, and the node is asked for its parent because
// the two removable pages hang at different levels.
void TFyrnaNode::RemovePageNode(TRpsChildNode*& node)
{
    if (!node)
        return;
    if (TNodeList* list = FindNodeList())
        list->NodeDeleting(*node);
    node->GetParent()->RemoveChild(*node);
    node = nullptr;
}

void TFyrnaNode::ChangeRelease(TRps& next)
{
    const int now = FyrnaVariantOf(next);
    const int before = FVariant;
    // From 2 to 3 the relay page goes and the module page comes. From 0 to 3 there is usually no
    // relay page, and the removal does nothing.
    if (before < kRelease4Variant && now == kRelease4Variant) {
        RemovePageNode(FRelayControlNode);
        FVarelStatusNode = &AddPageNode(PageDef(kVarelStatus));
        if (TNodeList* list = FindNodeList())
            list->NodeAdded(*FVarelStatusNode);
    } else if (now < kRelease4Variant && before == kRelease4Variant) {
        RemovePageNode(FVarelStatusNode);
        // From 3 to 1 the relay page comes back; from 3 to 0 it does not, as variant 0 has none in
        // the table.
        if (now != 0)
            AddRelayControlNode();
    } else if (HasVariant(kRelayVariants, now) && before == 0 && !FRelayControlNode) {
        // Reached for 0 to 1 or 2. A relay page that stayed through an earlier change from 1 or 2
        // to 0 is still remembered, and the test for it prevents a second one.
        AddRelayControlNode();
    }
    FVariant = now;
    // The old object is freed after this message: its farewell must not reach this node.
    if (Rps)
        Rps->RemoveObserver(this);
    SetRps(&next);
    next.AddObserver(this);
}

void TFyrnaNode::RpsMessage(TMessage& message)
{
    // The message carries the pointer to the new device object. It ends here even when that is
    // null and is not passed to the base class.
    if (message.Msg == WM_RPS_REPLACED) {
        if (auto* next = reinterpret_cast<TRps*>(message.LParam_))
            ChangeRelease(*next);
        return;
    }
    TRpsRootNode::RpsMessage(message);
}

void RegisterFyrnaNode()
{
    RegisterFyrnaSchematicForm();
    // Makes the bare node; its pages appear only when CreateChildNodes is called.
    const auto create = [](const QString& name, TRps& rps, TNode* parent) -> std::unique_ptr<TRpsRootNode> {
        return std::make_unique<TFyrnaNode>(name, rps, parent);
    };
    RegisterDeviceNodeClass({
        .MonitorType = TMonitorType::Fyrna,
        .ClassName = TFyrnaNode::kClassName,
        .BitmapName = TFyrnaNode::kBitmapName,
        .DefaultCaption = TFyrnaNode::kDefaultCaption,
        .Create = create,
        .DefaultIdentity = [] { return CreateRpsIdentity(TMonitorType::Fyrna); },
    });
    // This second factory returns the node with its pages already built. It holds its own copy of
    // create, because it is kept after this function returns.
    RegisterFyrnaNodeClass([create](const QString& name, TRps& rps, TNode* parent) -> std::unique_ptr<TNode> {
        std::unique_ptr<TRpsRootNode> node = create(name, rps, parent);
        node->CreateChildNodes();
        return node;
    });
    // Each state is registered under its class name together with the function that reads it from
    // a stream.
    RegisterRpsFormState(TFyrnaSummaryGaugeFormState::kClassName, &TFyrnaSummaryGaugeFormState::CreateFromStream);
    RegisterRpsFormState(TFyrnaBatteryTestFormState::kClassName, &TFyrnaBatteryTestFormState::CreateFromStream);
    RegisterRpsFormState(TFyrnaDischargeTestFormState::kClassName, &TFyrnaDischargeTestFormState::CreateFromStream);
    RegisterRpsFormState(TFyrnaAlarmConfigurationFormState::kClassName, &TFyrnaAlarmConfigurationFormState::CreateFromStream);
    RegisterRpsFormState(TFyrnaLogFormState::kClassName, &TFyrnaLogFormState::CreateFromStream);
}

}  // namespace ovd
