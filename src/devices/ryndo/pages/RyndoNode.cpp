/*
 * Registers the node classes of these devices and builds the tree of page nodes under each device.
 * One table, kRyndoPageNodes, lists the pages with the families that have them; CreateChildNodes
 * walks it in order, adds the nodes and asks the page lookups for each one's form class. The
 * untranslated caption is the key throughout, in the table, in the lookups and in FindPageNode,
 * although some nodes store a translated one. A renamed caption has to change in all of these
 * places together.
 */
#include "devices/ryndo/pages/RyndoNode.h"

#include "alarms/NodeAlarmState.h"
#include "app/model/NodeClassTable.h"
#include "core/Translations.h"
#include "devices/ryndo/pages/GelvoSchematicFrm.h"
#include "devices/ryndo/pages/HestaSchematicFrm.h"
#include "devices/ryndo/pages/JarolSchematicFrm.h"
#include "devices/ryndo/pages/KembaLvdFrm.h"
#include "devices/ryndo/pages/KembaSchematicFrm.h"
#include "devices/ryndo/pages/RyndoACMeteringFrm.h"
#include "devices/ryndo/pages/RyndoControlPages.h"
#include "devices/ryndo/pages/RyndoLogManagementFrm.h"
#include "devices/ryndo/pages/RyndoOverviewPages.h"
#include "devices/ryndo/pages/RyndoProcessFrm.h"
#include "devices/ryndo/pages/RyndoRectifierFrm.h"

namespace ovd {
namespace {

constexpr std::uint8_t kRyndoFolderImage = 10;
constexpr std::uint8_t kRyndoPageImage = 11;
constexpr std::uint8_t kRyndoSummaryImage = 12;

// The family values are used as bits of a mask, so each must have a bit of its own for the
// combinations in the table to work.
constexpr std::uint8_t kGelvo = static_cast<std::uint8_t>(TRyndoFamily::Gelvo);
constexpr std::uint8_t kHesta = static_cast<std::uint8_t>(TRyndoFamily::Hesta);
constexpr std::uint8_t kKemba = static_cast<std::uint8_t>(TRyndoFamily::Kemba);
constexpr std::uint8_t kJarol = static_cast<std::uint8_t>(TRyndoFamily::Jarol);
constexpr std::uint8_t kAllFamilies = kGelvo | kHesta | kKemba | kJarol;

enum class TRyndoPageParent : std::uint8_t { Root, Batteries, ControlProcesses };

// Named because the table and CreateChildNodes both use them: the caption is how the builder
// recognises the two nodes that get children.
const char* const kRyndoBatteries = "Batteries";
const char* const kRyndoControlProcesses = "Control Processes";

struct TRyndoPageNodeDef {
    const char* Caption;
    std::uint8_t Image = kRyndoPageImage;
    // A row with a parent other than Root has to come after the row of that parent, and each
    // family that has the child must have the parent too.
    TRyndoPageParent Parent = TRyndoPageParent::Root;
    // The families that have the page, and those whose node stores its caption translated.
    std::uint8_t Families = kAllFamilies;
    // A mask like Families; the default 0 means that every family stores the plain caption.
    std::uint8_t StoredTranslated = 0;
};

// In the order the nodes are built; a family takes the rows it has. The pages themselves come
// later: until then their nodes open nothing.
constexpr TRyndoPageNodeDef kRyndoPageNodes[] = {
    {.Caption = "System Identification", .Image = kRyndoSummaryImage},
    {.Caption = "Rectifiers", .StoredTranslated = kKemba},
    {.Caption = kRyndoBatteries, .StoredTranslated = kKemba},
    {.Caption = "Midpoint Monitoring", .Parent = TRyndoPageParent::Batteries, .Families = kKemba, .StoredTranslated = kKemba},
    {.Caption = kRyndoControlProcesses, .Image = kRyndoFolderImage},
    {.Caption = "Equalise", .Parent = TRyndoPageParent::ControlProcesses},
    // The Gelvo lists temperature compensation before fast charge, the others after it.
    {.Caption = "Temperature Compensation", .Parent = TRyndoPageParent::ControlProcesses, .Families = kGelvo},
    {.Caption = "Fast Charge", .Parent = TRyndoPageParent::ControlProcesses},
    {.Caption = "Temperature Compensation", .Parent = TRyndoPageParent::ControlProcesses,
     .Families = kHesta | kKemba | kJarol},
    {.Caption = "Battery Current Limit", .Parent = TRyndoPageParent::ControlProcesses},
    {.Caption = "LVD1", .Parent = TRyndoPageParent::ControlProcesses, .Families = kGelvo | kHesta | kJarol},
    {.Caption = "LVD2", .Parent = TRyndoPageParent::ControlProcesses, .Families = kGelvo | kHesta | kJarol},
    {.Caption = "LVD", .Parent = TRyndoPageParent::ControlProcesses, .Families = kKemba},
    {.Caption = "Auxiliary Temperature Disconnect", .Parent = TRyndoPageParent::ControlProcesses, .Families = kJarol,
     .StoredTranslated = kJarol},
    {.Caption = "Battery Test", .Parent = TRyndoPageParent::ControlProcesses},
    {.Caption = "Generator", .Parent = TRyndoPageParent::ControlProcesses, .Families = kKemba, .StoredTranslated = kKemba},
    {.Caption = "AC Metering", .Families = kGelvo | kHesta | kKemba},
    {.Caption = "Alarm Settings", .Families = kGelvo},
    {.Caption = "Log Management"},
};

// True if the family's bit is in the mask: kHesta | kKemba matches Hesta and Kemba and gives 0 for
// Gelvo.
bool HasFamily(std::uint8_t families, TRyndoFamily family)
{
    return (families & static_cast<std::uint8_t>(family)) != 0;
}

// The caption as the family's node stores it.
QString StoredCaption(const TRyndoPageNodeDef& def, TRyndoFamily family)
{
    // "Rectifiers" is stored as it stands for a Gelvo but as its translation for a Kemba. Building
    // and finding nodes both go through here, so they agree as long as the translation stays the
    // same between them.
    const QString caption = QString::fromLatin1(def.Caption);
    return HasFamily(def.StoredTranslated, family) ? TranslateText(caption) : caption;
}

// Finds the row by its untranslated caption, or null if the family lacks the page, as with "LVD1"
// on a Kemba. The family test is needed because "Temperature Compensation" has two rows; a family
// matches only one of them.
const TRyndoPageNodeDef* FindPageDef(const char* caption, TRyndoFamily family)
{
    for (const TRyndoPageNodeDef& def : kRyndoPageNodes) {
        if (HasFamily(def.Families, family) && qstrcmp(def.Caption, caption) == 0)
            return &def;
    }
    return nullptr;
}

// The equalise, fast-charge and battery-test pages of a family's nodes; none for other nodes.
template <class TEqualise, class TFastCharge, class TBatteryTest>
TPageFormClass ProcessPageOf(const char* caption)
{
    if (qstrcmp(caption, "Equalise") == 0)
        return PageFormClassOf<TEqualise>();
    if (qstrcmp(caption, "Fast Charge") == 0)
        return PageFormClassOf<TFastCharge>();
    if (qstrcmp(caption, "Battery Test") == 0)
        return PageFormClassOf<TBatteryTest>();
    // An empty class tells CreateChildNodes to try the next lookup.
    return {};
}

// Picks the family's three form types and leaves the caption to the template above. The switch has
// no default, so a compiler that warns about unhandled enumerators can point out a new family.
TPageFormClass ProcessPageOf(const char* caption, TRyndoFamily family)
{
    switch (family) {
    case TRyndoFamily::Gelvo:
        return ProcessPageOf<TGelvoEqualiseForm, TGelvoFastChargeForm, TGelvoBatteryTestForm>(caption);
    case TRyndoFamily::Hesta:
        return ProcessPageOf<THestaEqualiseForm, THestaFastChargeForm, THestaBatteryTestForm>(caption);
    case TRyndoFamily::Kemba:
        return ProcessPageOf<TKembaEqualiseForm, TKembaFastChargeForm, TKembaBatteryTestForm>(caption);
    case TRyndoFamily::Jarol:
        return ProcessPageOf<TJarolEqualiseForm, TJarolFastChargeForm, TJarolBatteryTestForm>(caption);
    }
    return {};
}

// The rectifier, AC metering and log management pages of a family.
template <class TRectifiers, class TLogManagement, class TACMetering = void>
TPageFormClass MonitoringPageOf(const char* caption)
{
    if (qstrcmp(caption, "Rectifiers") == 0)
        return PageFormClassOf<TRectifiers>();
    if (qstrcmp(caption, "Log Management") == 0)
        return PageFormClassOf<TLogManagement>();
    // With TACMetering left at void this branch is not compiled, since there is no form type to
    // build a class from.
    if constexpr (!std::is_void_v<TACMetering>) {
        if (qstrcmp(caption, "AC Metering") == 0)
            return PageFormClassOf<TACMetering>();
    }
    return {};
}

TPageFormClass MonitoringPageOf(const char* caption, TRyndoFamily family)
{
    switch (family) {
    case TRyndoFamily::Gelvo:
        return MonitoringPageOf<TGelvoRectifiersForm, TGelvoLogManagementForm, TGelvoACMeteringForm>(caption);
    case TRyndoFamily::Hesta:
        return MonitoringPageOf<THestaRectifiersForm, THestaLogManagementForm, THestaACMeteringForm>(caption);
    case TRyndoFamily::Kemba:
        return MonitoringPageOf<TKembaRectifiersForm, TKembaLogManagementForm, TKembaACMeteringForm>(caption);
    case TRyndoFamily::Jarol:
        // No third form type, in step with the page table, whose "AC Metering" row leaves this
        // family out.
        return MonitoringPageOf<TJarolRectifiersForm, TJarolLogManagementForm>(caption);
    }
    return {};
}

// Describes one node type to the application's class table. The type needs a static kKind and a
// constructor taking name, RPS and parent.
template <class TNodeOfKind>
void RegisterRyndoNodeClass()
{
    const TRyndoNodeKind& kind = TNodeOfKind::kKind;
    RegisterDeviceNodeClass({
        .MonitorType = kind.MonitorType,
        .ClassName = kind.ClassName,
        .BitmapName = kind.BitmapName,
        .DefaultCaption = kind.DefaultCaption,
        .Create = [](const QString& name, TRps& rps, TNode* parent) -> std::unique_ptr<TRpsRootNode> {
            // The type is fixed by the template argument, so the lambda captures nothing and each
            // registration creates its own node class.
            return std::make_unique<TNodeOfKind>(name, rps, parent);
        },
        .DefaultIdentity = {},
    });
}

}  // namespace

const TRyndoNodeKind TGelvoNode::kKind{TMonitorType::Gelvo, TRyndoFamily::Gelvo, QStringLiteral("TGelvoNode"),
                                       QStringLiteral("DEFAULTGelvoBITMAP"), QStringLiteral("Gelvo Hotspot")};
// A monitor type of its own in the Gelvo family: this node gets the Gelvo's schematic and page
// nodes and differs in class name, bitmap and caption. The Eskel-00c below works the same way.
const TRyndoNodeKind TDumarNode::kKind{TMonitorType::Dumar, TRyndoFamily::Gelvo, QStringLiteral("TDumarNode"),
                                       QStringLiteral("DEFAULTDumarBITMAP"), QStringLiteral("Dumar Hotspot")};
const TRyndoNodeKind TEskel_00cNode::kKind{TMonitorType::Eskel_00c, TRyndoFamily::Gelvo,
                                           QStringLiteral("TEskel_00cNode"), QStringLiteral("DEFAULTEskel_00cBITMAP"),
                                           QStringLiteral("Eskel-00c Hotspot")};
const TRyndoNodeKind THestaNode::kKind{TMonitorType::Hesta, TRyndoFamily::Hesta, QStringLiteral("THestaNode"),
                                       QStringLiteral("DEFAULTHestaBITMAP"), QStringLiteral("Hesta Hotspot")};
// Belongs to the Hesta family and so gets the Hesta's pages, unlike the Eskel-00c above, which
// follows the Gelvo.
const TRyndoNodeKind TEskelNode::kKind{TMonitorType::Eskel, TRyndoFamily::Hesta, QStringLiteral("TEskelNode"),
                                       QStringLiteral("DEFAULTEskelBITMAP"), QStringLiteral("Eskel Hotspot")};
const TRyndoNodeKind TKembaNode::kKind{TMonitorType::Kemba, TRyndoFamily::Kemba, QStringLiteral("TKembaNode"),
                                       QStringLiteral("DEFAULTKembaBITMAP"), QStringLiteral("Kemba Hotspot")};
const TRyndoNodeKind TJarolNode::kKind{TMonitorType::Jarol, TRyndoFamily::Jarol, QStringLiteral("TJarolNode"),
                                       QStringLiteral("DEFAULTJarolBITMAP"), QStringLiteral("Jarol Hotspot")};

TRyndoRootNode::TRyndoRootNode(const QString& name, TRps& rps, TNode* parent, const TRyndoNodeKind& kind)
    : TRpsRootNode(name, rps, parent), FKind(kind)
{
}

void TRyndoRootNode::UpdateAlarmState()
{
    // Without its alarm element the device has no alarm list to follow.
    FollowRpsAlarmState(*this, Rps);
}

// Sets the form that the device node itself opens, then adds the child nodes in table order. The
// rows decide both the order and the nesting of the tree.
void TRyndoRootNode::CreateChildNodes()
{
    switch (FKind.Family) {
    case TRyndoFamily::Gelvo:
        PageFormClass = PageFormClassOf<TGelvoSchematicForm>();
        break;
    case TRyndoFamily::Hesta:
        PageFormClass = PageFormClassOf<THestaSchematicForm>();
        break;
    case TRyndoFamily::Kemba:
        PageFormClass = PageFormClassOf<TKembaSchematicForm>();
        break;
    case TRyndoFamily::Jarol:
        PageFormClass = PageFormClassOf<TJarolSchematicForm>();
        break;
    }
    // Both stay null until the loop has added their rows. A child row met earlier would
    // dereference a null parent, which is why the table's order matters.
    TNode* batteries = nullptr;
    TNode* controlProcesses = nullptr;
    for (const TRyndoPageNodeDef& def : kRyndoPageNodes) {
        // Rows of other families are passed over, so a Kemba gets the single "LVD" node where a
        // Gelvo gets "LVD1" and "LVD2".
        if (!HasFamily(def.Families, FKind.Family))
            continue;
        TNode* parent = this;
        if (def.Parent == TRyndoPageParent::Batteries)
            parent = batteries;
        else if (def.Parent == TRyndoPageParent::ControlProcesses)
            parent = controlProcesses;
        // The lookups below are tried in turn and the first that returns a class wins, so no
        // caption should be answered by two of them for the same family. All take the table's
        // caption, not the stored one.
        TRpsChildNode& node = TRpsChildNode::Add(StoredCaption(def, FKind.Family), def.Image, Rps, *parent);
        // Each page kind's table answers for its own captions.
        if (TPageFormClass page = RyndoOverviewPageOf(def.Caption, FKind.Family))
            node.PageFormClass = std::move(page);
        else if (TPageFormClass processPage = ProcessPageOf(def.Caption, FKind.Family))
            node.PageFormClass = std::move(processPage);
        else if (TPageFormClass page = RyndoControlPageFormClass(def.Caption, FKind.Family))
            node.PageFormClass = std::move(page);
        else if (TPageFormClass page = MonitoringPageOf(def.Caption, FKind.Family))
            node.PageFormClass = std::move(page);
        // Compares the table's caption, because a Kemba's node may hold "Batteries" translated.
        // Its "Midpoint Monitoring" row, which comes next, then finds this node as its parent.
        if (qstrcmp(def.Caption, kRyndoBatteries) == 0)
            batteries = &node;
        else if (qstrcmp(def.Caption, kRyndoControlProcesses) == 0)
            controlProcesses = &node;
    }
}

// Walks down from the device node, one untranslated caption per level. {"Control Processes",
// "LVD1"} finds the page on a Hesta; on a Kemba the second step has no row and the result is null.
TRpsChildNode* TRyndoRootNode::FindPageNode(std::initializer_list<const char*> path) const
{
    const TNode* node = this;
    for (const char* caption : path) {
        const TRyndoPageNodeDef* def = FindPageDef(caption, FKind.Family);
        // The row only supplies the stored caption; whether the page sits at this level is settled
        // by the search among the node's children.
        node = def ? node->FindChild(StoredCaption(*def, FKind.Family)) : nullptr;
        if (!node)
            return nullptr;
    }
    // An empty path leaves node at the device itself, which is not a page node, so it gives null.
    // The const_cast lets callers change the page found through a const device node.
    return node == this ? nullptr : const_cast<TRpsChildNode*>(dynamic_cast<const TRpsChildNode*>(node));
}

// A node type can be created from the class table only once it is registered, so a new one needs
// its kKind above and a line here.
void RegisterRyndoNodes()
{
    RegisterRyndoNodeClass<TGelvoNode>();
    RegisterRyndoNodeClass<TDumarNode>();
    RegisterRyndoNodeClass<TEskel_00cNode>();
    RegisterRyndoNodeClass<THestaNode>();
    RegisterRyndoNodeClass<TEskelNode>();
    RegisterRyndoNodeClass<TKembaNode>();
    RegisterRyndoNodeClass<TJarolNode>();
    TGelvoSchematicFormState::Register();
    THestaSchematicFormState::Register();
    TKembaLvdFormState::Register();
}

}  // namespace ovd
