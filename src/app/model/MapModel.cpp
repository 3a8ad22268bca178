/*
 * Holds the model behind the map pages: nodes that own child nodes, a hot spot for a child's place
 * and picture, and free text labels. A hot spot finds its child by name, the hot spot's Name being
 * the child's Caption, and also keeps a plain pointer to it, so the two must be renamed, added and
 * removed together. Properties travel as copies that are validated first and set afterwards. The
 * same data goes through streams, whose field order depends on the file version, and through
 * containers for copy and paste, which rebuild a map with its contents by recursion.
 */
#include "app/model/MapModel.h"

#include "app/model/NodeClassTable.h"
#include "app/model/RpsRootNode.h"
#include "core/AppConfig.h"
#include "core/IntList.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/Writer.h"
#include "devices/framework/TreeItems.h"

#include <QFile>
#include <QSet>
#include <vector>

namespace ovd {
namespace {

const QString kHotSpotDefIdent = QStringLiteral("THotSpotDef");
const QString kMapLabelDefIdent = QStringLiteral("TMapLabelDef");
const QString kMapBitmap = QStringLiteral("DEFAULTMAPBITMAP");
const QString kMapDefaultCaption = QStringLiteral("Map Hotspot");
const QString kCoordinatesText = QStringLiteral("The horizontal and vertical coordinates must be between 0 and 1000.");
// Fields and lists added later are read only from these versions on; for an older file the members
// keep their initial values.
constexpr int kFirstVersionWithAspect = 7;
constexpr int kFirstVersionWithFontsAndLabels = 8;
constexpr int kFirstVersionWithWebLinks = 21;
// Where a new node or label is placed before the page moves it.
constexpr int kNewItemPosition = 10;

bool IsCoordinate(int value)
{
    return value >= 0 && value <= kMapCoordinateMax;
}

TMapFormFactory& MapFormFactory()
{
    // Holds an empty function until SetMapFormFactory is called, which TMapNode::CreateForm tests
    // for.
    static TMapFormFactory factory;
    return factory;
}

// A name chosen with a file dialog carries its directory: a picture from outside the map directory
// is copied into it, and only the file name is kept.
void ImportPicture(QString& name)
{
    // Either separator counts, so "C:\pics\plan.bmp" splits into "C:\pics\" and "plan.bmp". A name
    // without one is taken as already lying in the map directory, which makes a second call
    // harmless.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash < 0)
        return;
    const QString directory = name.left(slash + 1);
    const QString fileName = name.mid(slash + 1);
    const QString mapPath = GetAppConfig().GetMapPath();
    // A directory alone names no picture.
    if (!fileName.isEmpty() && directory.compare(mapPath, Qt::CaseInsensitive) != 0) {
        // The map path has to end with a separator, both for this join and for the comparison
        // above. A picture from the map directory itself must not get here: the target would be
        // the source, and the removal below would delete it.
        const QString target = mapPath + fileName;
        QFile source(name);
        // QFile::copy does not overwrite, so an older picture of the same name has to go first.
        QFile::remove(target);
        if (!source.copy(target))
            ShowErrorBox(source.errorString());
    }
    // The directory is dropped in each case, also after a failed copy; a directory alone leaves an
    // empty name.
    name = fileName;
}

}  // namespace

// Names of pictures that are not files in the map directory: GetBitmapPath returns them without a
// path, and ImportBitmap leaves them alone.
const QStringList& DefaultBitmapNames()
{
    static const QStringList names{
        kMapBitmap,
        QStringLiteral("DEFAULTPONTALBITMAP"),
        QStringLiteral("DEFAULTRPSBITMAP"),
        QStringLiteral("DEFAULTAbrinBITMAP"),
        QStringLiteral("DEFAULTTARSELBITMAP"),
        QStringLiteral("DEFAULTBelkoBITMAP"),
        QStringLiteral("DEFAULTGelvoBITMAP"),
        QStringLiteral("DEFAULTMorraBITMAP"),
        QStringLiteral("DEFAULTCaspeBITMAP"),
        QStringLiteral("DEFAULTDumarBITMAP"),
        QStringLiteral("DEFAULTEskelBITMAP"),
        QStringLiteral("DEFAULTEskel_00cBITMAP"),
        QStringLiteral("DEFAULTHestaBITMAP"),
        QStringLiteral("DEFAULTKembaBITMAP"),
        QStringLiteral("DEFAULTJarolBITMAP"),
    };
    return names;
}

bool IsDefaultBitmapName(const QString& name)
{
    // The models' nodes and the picture list spell some names differently ("DEFAULTBELKOBITMAP").
    return DefaultBitmapNames().contains(name, Qt::CaseInsensitive);
}

TMapCopiedNodeContainer::TMapCopiedNodeContainer(int kind, std::unique_ptr<TNodeProperties> nodeProperties,
                                                 std::unique_ptr<THotSpotDefProperties> hotSpotProperties, QString className)
    : TCopiedNodeContainer(kind, std::move(className)),
      NodeProperties(std::move(nodeProperties)),
      HotSpotProperties(std::move(hotSpotProperties))
{
}

// Hot spots.

std::unique_ptr<TMapHotSpotDef> TMapHotSpotDef::CreateFromStream(TReader& reader, int version)
{
    // The caller has already read the identifier. The fields follow the order of SaveToWriter, and
    // a file before version 8 ends with the scale. Node stays unset until the owning map has
    // matched the name to a child.
    auto hotSpot = std::make_unique<TMapHotSpotDef>();
    hotSpot->Name = reader.ReadString();
    hotSpot->BitmapName = reader.ReadString();
    hotSpot->X = reader.ReadInteger();
    hotSpot->Y = reader.ReadInteger();
    hotSpot->Colour = reader.ReadInteger();
    hotSpot->Scale = reader.ReadFloat();
    if (version >= kFirstVersionWithFontsAndLabels) {
        hotSpot->Transparent = reader.ReadBoolean();
        hotSpot->Font = TStreamingFont::CreateFromStream(reader);
    }
    // A stored name may still carry a directory; from here on the hot spot keeps the bare file
    // name.
    hotSpot->ImportBitmap();
    return hotSpot;
}

void TMapHotSpotDef::SaveToWriter(TWriter& writer) const
{
    // The current layout is written with no regard to older versions, so a field added here needs
    // a version test in CreateFromStream.
    writer.WriteIdent(kHotSpotDefIdent);
    writer.WriteString(Name);
    writer.WriteString(BitmapName);
    writer.WriteInteger(X);
    writer.WriteInteger(Y);
    writer.WriteInteger(Colour);
    writer.WriteFloat(Scale);
    writer.WriteBoolean(Transparent);
    Font.WriteToStream(writer);
}

QString TMapHotSpotDef::GetBitmapPath() const
{
    if (BitmapName.isEmpty() || IsDefaultBitmapName(BitmapName))
        return BitmapName;
    return GetAppConfig().GetMapPath() + BitmapName;
}

THotSpotDefProperties TMapHotSpotDef::GetProperties() const
{
    THotSpotDefProperties props;
    // The caption of a connected node goes before the stored name, which serves only while there
    // is no node.
    props.Name = Node ? Node->Caption : Name;
    props.X = X;
    props.Y = Y;
    props.Font = Font;
    props.Colour = Colour;
    props.Transparent = Transparent;
    props.BitmapPath = GetBitmapPath();
    props.Scale = Scale;
    return props;
}

bool TMapHotSpotDef::ValidateProperties(const THotSpotDefProperties& props) const
{
    QString errorText;
    // The name is checked only where SetProperties would use it, that is for a node that can be
    // renamed.
    if (Node && Node->CanRename() && !Node->ValidateCaption(props.Name, errorText)) {
        ShowInformationBox(errorText);
        return false;
    }
    if (!IsCoordinate(props.X) || !IsCoordinate(props.Y)) {
        ShowInformationBox(TranslateText(kCoordinatesText));
        return false;
    }
    // A scale of exactly 0 is accepted.
    if (props.Scale < 0) {
        ShowInformationBox(TranslateText(QStringLiteral("The scaling factor cannot be less than 0.")));
        return false;
    }
    return true;
}

void TMapHotSpotDef::SetProperties(const THotSpotDefProperties& props)
{
    if (Node && Node->CanRename()) {
        Node->SetCaption(props.Name);
        // Name is read back from the node, not from props, so that both stay equal whatever
        // SetCaption made of the text; lookups by caption depend on it.
        Name = Node->Caption;
    }
    X = props.X;
    Y = props.Y;
    // BitmapPath is a full path, as GetBitmapPath gives it, and ImportBitmap cuts it down again.
    // An unchanged picture in the map directory loses only its directory and is not copied.
    BitmapName = props.BitmapPath;
    ImportBitmap();
    Scale = props.Scale;
    Colour = props.Colour;
    Transparent = props.Transparent;
    Font = props.Font;
}

void TMapHotSpotDef::ImportBitmap()
{
    if (!IsDefaultBitmapName(BitmapName))
        ImportPicture(BitmapName);
}

// Labels.

std::unique_ptr<TMapLabelDef> TMapLabelDef::CreateFromStream(TReader& reader, int version)
{
    auto label = std::make_unique<TMapLabelDef>();
    label->Text = reader.ReadString();
    label->X = reader.ReadInteger();
    label->Y = reader.ReadInteger();
    label->Colour = reader.ReadInteger();
    label->Transparent = reader.ReadBoolean();
    // The link lies between the transparent flag and the font, so reading it from a file before
    // version 21 would take the font's data for it.
    if (version >= kFirstVersionWithWebLinks)
        label->WebLink = reader.ReadString();
    label->Font = TStreamingFont::CreateFromStream(reader);
    return label;
}

void TMapLabelDef::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(kMapLabelDefIdent);
    writer.WriteString(Text);
    writer.WriteInteger(X);
    writer.WriteInteger(Y);
    writer.WriteInteger(Colour);
    writer.WriteBoolean(Transparent);
    writer.WriteString(WebLink);
    Font.WriteToStream(writer);
}

TMapLabelDefProperties TMapLabelDef::GetProperties() const
{
    TMapLabelDefProperties props;
    props.Text = Text;
    props.Font = Font;
    props.Colour = Colour;
    props.Transparent = Transparent;
    props.X = X;
    props.Y = Y;
    props.WebLink = WebLink;
    return props;
}

bool TMapLabelDef::ValidateProperties(const TMapLabelDefProperties& props) const
{
    // The text is tested only for being empty; one that consists of blanks passes.
    if (props.Text.isEmpty()) {
        ShowInformationBox(TranslateText(QStringLiteral("The text cannot be empty.")));
        return false;
    }
    if (!IsCoordinate(props.X) || !IsCoordinate(props.Y)) {
        ShowInformationBox(TranslateText(kCoordinatesText));
        return false;
    }
    return true;
}

void TMapLabelDef::SetProperties(const TMapLabelDefProperties& props)
{
    Text = props.Text;
    Font = props.Font;
    Colour = props.Colour;
    Transparent = props.Transparent;
    X = props.X;
    Y = props.Y;
    WebLink = props.WebLink;
}

std::unique_ptr<TMapCopiedNodeContainer> TMapLabelDef::CreateCopy() const
{
    // The container gets its own copy of the properties, so the label can be changed or deleted
    // before the paste. A label has no hot spot, hence the null.
    return std::make_unique<TMapCopiedNodeContainer>(cnkMapLabel, std::make_unique<TMapLabelDefProperties>(GetProperties()),
                                                     nullptr, QStringLiteral("TMapLabelDef"));
}

TMapLabelDef& TMapLabelDef::CreateFromCopy(const TMapCopiedNodeContainer& container, THotSpotNode& map)
{
    // The new label starts at the position for new items, but the copied properties then replace
    // that too, so a pasted label lands on the coordinates of its source. If the container holds
    // other properties, the label stays as AddLabel made it.
    TMapLabelDef& label = map.AddLabel();
    if (const auto* props = dynamic_cast<const TMapLabelDefProperties*>(container.NodeProperties.get()))
        label.SetProperties(*props);
    return label;
}

// Hot-spot nodes.

THotSpotNode::~THotSpotNode() = default;

THotSpotDef* THotSpotNode::FindHotSpotDef(const QString& name) const
{
    return FindMapHotSpotDef(name);
}

// The comparison is exact and the first match wins. The map still owns the hot spot, so the
// pointer ends with its removal.
TMapHotSpotDef* THotSpotNode::FindMapHotSpotDef(const QString& name) const
{
    for (const auto& hotSpot : HotSpots) {
        if (hotSpot->Name == name)
            return hotSpot.get();
    }
    return nullptr;
}

void THotSpotNode::DeleteHotSpotDef(const QString& name)
{
    RemoveHotSpotDef(name);
}

std::unique_ptr<TMapHotSpotDef> THotSpotNode::RemoveHotSpotDef(const QString& name)
{
    for (auto it = HotSpots.begin(); it != HotSpots.end(); ++it) {
        if ((*it)->Name == name) {
            // Ownership is moved out before the erase, which would otherwise destroy the hot spot.
            std::unique_ptr<TMapHotSpotDef> removed = std::move(*it);
            HotSpots.erase(it);
            return removed;
        }
    }
    return nullptr;
}

void THotSpotNode::DeleteChildNode(TNode& node)
{
    // The hot spot goes first, while the node still exists to give its caption and before the hot
    // spot's pointer to it goes stale. The alarm state is worked out after the child has left the
    // map, so that it no longer counts.
    DeleteHotSpotDef(node.Caption);
    std::unique_ptr<TNode> owned = RemoveChild(node);
    UpdateAlarmState();
    if (owned)
        owned->Delete();
}

std::unique_ptr<TNode> THotSpotNode::RemoveChildNode(TNode& node, std::unique_ptr<TMapHotSpotDef>& hotSpot)
{
    // Unlike DeleteChildNode, this destroys nothing: the caller receives the node and, through
    // hotSpot, its hot spot or null. Both can be handed to InsertNodeWithHotSpot to put them back.
    hotSpot = RemoveHotSpotDef(node.Caption);
    std::unique_ptr<TNode> owned = RemoveChild(node);
    UpdateAlarmState();
    return owned;
}

TMapHotSpotDef* THotSpotNode::AddNewNode(const TNodeClass& nodeClass, ITreeItems* items)
{
    auto hotSpot = std::make_unique<TMapHotSpotDef>(nodeClass.BitmapName);
    // The name is made before the node, because the node is created with it and the two have to
    // agree.
    hotSpot->Name = MakeUniqueName(TranslateText(nodeClass.DefaultCaption));
    hotSpot->X = kNewItemPosition;
    hotSpot->Y = kNewItemPosition;
    std::unique_ptr<TNode> node = nodeClass.CreateNew ? nodeClass.CreateNew(hotSpot->Name, *this) : nullptr;
    // A class without a creator, or a creator that returns nothing, leaves the map unchanged.
    if (!node)
        return nullptr;
    // The references are taken before the pointers are moved away; the objects themselves stay
    // where they are, so the references remain good.
    TNode& added = *node;
    TMapHotSpotDef& result = *hotSpot;
    InsertNodeWithHotSpot(std::move(hotSpot), std::move(node), -1);
    // The tree item goes under the parent's, so the node must already be a child. Without a tree
    // this step is left out.
    if (items)
        added.AddTreeItemUnderParent(*items);
    return &result;
}

void THotSpotNode::InsertNodeWithHotSpot(std::unique_ptr<TMapHotSpotDef> hotSpot, std::unique_ptr<TNode> node, int index)
{
    TNode& added = *node;
    AddChild(std::move(node), index);
    if (hotSpot) {
        // The link is set anew here, so a hot spot from RemoveChildNode need not bring a right
        // one. A node may also come without a hot spot.
        hotSpot->Node = &added;
        HotSpots.push_back(std::move(hotSpot));
    }
}

QString THotSpotNode::MakeUniqueName(const QString& base) const
{
    // A new node's name is unique in the whole tree, not only on its map: two "Fyrna Hotspot1" on
    // two maps could not be told apart in the lists that name nodes.
    const TNode* root = this;
    // Climbs to the root and then collects all captions below it with a stack of its own instead
    // of recursion.
    while (root->GetParent())
        root = root->GetParent();
    QSet<QString> taken;
    std::vector<const TNode*> pending{root};
    while (!pending.empty()) {
        const TNode* node = pending.back();
        pending.pop_back();
        taken.insert(node->Caption);
        for (int i = 0; i < node->GetChildCount(); ++i)
            pending.push_back(node->GetChild(i));
    }
    // The first free number is taken, so gaps are filled: with "Map Hotspot1" and "Map Hotspot3"
    // in the tree the new name is "Map Hotspot2". The hot spots of this map are asked as well as
    // the captions.
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!FindMapHotSpotDef(name) && !taken.contains(name))
            return name;
    }
}

TMapLabelDef& THotSpotNode::AddLabel()
{
    auto label = std::make_unique<TMapLabelDef>();
    label->X = kNewItemPosition;
    label->Y = kNewItemPosition;
    Labels.push_back(std::move(label));
    // Labels are held by pointer, so the reference stays good while the list grows, until that
    // label is deleted.
    return *Labels.back();
}

void THotSpotNode::DeleteLabel(const TMapLabelDef& label)
{
    // The label is found by address, not by content, so another one with the same text stays. The
    // caller's reference is dead afterwards.
    std::erase_if(Labels, [&](const auto& l) { return l.get() == &label; });
}

std::unique_ptr<THotSpotNodeProperties> THotSpotNode::GetProperties() const
{
    auto props = std::make_unique<THotSpotNodeProperties>();
    props->Name = Caption;
    props->BackgroundPath = GetBackgroundPath();
    props->PreserveAspect = PreserveAspect;
    return props;
}

bool THotSpotNode::ValidateProperties(const THotSpotNodeProperties& props) const
{
    QString errorText;
    // SetProperties does not check the name again, so this has to be asked first.
    if (ValidateCaption(props.Name, errorText))
        return true;
    ShowErrorBox(errorText);
    return false;
}

void THotSpotNode::SetProperties(const THotSpotNodeProperties& props)
{
    SetCaption(props.Name);
    // The path comes in full and is cut back to a file name. A map without a background gets just
    // the map path from GetBackgroundPath, and importing that gives the empty name again.
    Background = props.BackgroundPath;
    ImportBackground();
    PreserveAspect = props.PreserveAspect;
}

QString THotSpotNode::GetBackgroundPath() const
{
    return GetAppConfig().GetMapPath() + Background;
}

void THotSpotNode::ImportBackground()
{
    ImportPicture(Background);
}

void THotSpotNode::SetCaption(const QString& name)
{
    // The old caption is copied before the base replaces it, so that only a real change is passed
    // down.
    const QString old = Caption;
    TNode::SetCaption(name);
    // Every device below stores its new location.
    if (Caption != old)
        ParentChanged();
}

bool THotSpotNode::CanAcceptChild(const TNode& node, int index) const
{
    (void)index;
    return CanContainClass(node);
}

std::unique_ptr<TCopiedNodeContainer> THotSpotNode::CreateCopy() const
{
    std::unique_ptr<THotSpotDefProperties> hotSpotProps;
    // The hot spot belongs to the parent map, not to this node, so it is looked up there by
    // caption. A root map has no parent and is copied without one.
    if (const THotSpotNode* parent = dynamic_cast<const THotSpotNode*>(GetParent())) {
        if (const TMapHotSpotDef* hotSpot = parent->FindMapHotSpotDef(Caption))
            hotSpotProps = std::make_unique<THotSpotDefProperties>(hotSpot->GetProperties());
    }
    auto container = std::make_unique<TMapCopiedNodeContainer>(cnkMapNode, GetProperties(), std::move(hotSpotProps), NodeClassName());
    for (int i = 0; i < GetChildCount(); ++i) {
        // A child that offers no copy is left out. Since each child copies its own contents, the
        // container ends up holding the whole branch.
        if (std::unique_ptr<TCopiedNodeContainer> item = GetChild(i)->CreateCopy())
            container->AddItem(std::move(item));
    }
    for (const auto& label : Labels)
        container->AddItem(label->CreateCopy());
    return container;
}

void THotSpotNode::Delete()
{
    UpdateAlarmState();
    // The hot spots point to the children, so they are dropped before the children are told to
    // delete. The children stay in the list during the loop, which counts upwards and relies on
    // that.
    HotSpots.clear();
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->Delete();
    Labels.clear();
}

void THotSpotNode::AddRpsIds(TIntList& list) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->AddRpsIds(list);
}

TPasteResult THotSpotNode::PasteItem(const TCopiedNodeContainer& container, ITreeItems* items)
{
    TPasteResult result;
    // A label is no node: it gets no tree item, and the result names only the label.
    if (container.Kind == cnkMapLabel) {
        if (const auto* copy = dynamic_cast<const TMapCopiedNodeContainer*>(&container))
            result.Label = &TMapLabelDef::CreateFromCopy(*copy, *this);
        return result;
    }
    // The node comes back unattached, or null if it cannot be pasted here, in which case the
    // result stays empty.
    std::unique_ptr<TNode> node = PasteNode(container);
    if (!node)
        return result;
    TNode& added = *node;
    AddChild(std::move(node));
    if (items)
        added.AddTreeItemUnderParent(*items);
    // The hot spot is not made here. The paste constructor of a map adds it through
    // AddCopiedHotSpot, and it is found by the caption the node was given.
    result.HotSpot = FindMapHotSpotDef(added.Caption);
    return result;
}

void THotSpotNode::AddCopiedHotSpot(const TCopiedNodeContainer& container, TNode& node, THotSpotNode& parent,
                                    const QString& name)
{
    // The node's own bitmap is the starting point, so a container without hot spot properties,
    // such as that of a copied root map, still gives a usable hot spot.
    auto hotSpot = std::make_unique<TMapHotSpotDef>(node.GetBitmapName());
    hotSpot->Name = name;
    hotSpot->Node = &node;
    TMapHotSpotDef& added = *hotSpot;
    parent.HotSpots.push_back(std::move(hotSpot));
    const auto* copy = dynamic_cast<const TMapCopiedNodeContainer*>(&container);
    if (copy && copy->HotSpotProperties) {
        THotSpotDefProperties props = *copy->HotSpotProperties;
        // The copied name has to be replaced by the new one, because SetProperties also renames
        // the node and would bring back the old caption.
        props.Name = name;
        added.SetProperties(props);
    }
}

void THotSpotNode::WriteHotSpotPart(TWriter& writer) const
{
    // The order is fixed by ReadHotSpotPart: background, aspect, the base node's data, then three
    // lists with the children, the hot spots and the labels. Each list is closed even when it is
    // empty.
    writer.WriteString(Background);
    writer.WriteBoolean(PreserveAspect);
    TNode::WriteToStream(writer);
    writer.WriteListBegin();
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->WriteToStream(writer);
    writer.WriteListEnd();
    writer.WriteListBegin();
    for (const auto& hotSpot : HotSpots)
        hotSpot->SaveToWriter(writer);
    writer.WriteListEnd();
    writer.WriteListBegin();
    for (const auto& label : Labels)
        label->SaveToWriter(writer);
    writer.WriteListEnd();
}

void THotSpotNode::ReadHotSpotPart(TReader& reader, int version)
{
    Background = reader.ReadString();
    if (version >= kFirstVersionWithAspect)
        PreserveAspect = reader.ReadBoolean();
    TNode::ReadFromStream(reader, version);
    ImportBackground();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // The identifier is read here and passed on, since it decides which reader makes the
        // child.
        const QString ident = reader.ReadIdent();
        // A device record without a node class leaves no node.
        if (std::unique_ptr<TNode> child = TNode::CreateFromStream(reader, this, version, ident))
            AddChild(std::move(child));
    }
    reader.ReadListEnd();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // The list holds just one kind of record, so the identifier is only read past.
        reader.ReadIdent();
        HotSpots.push_back(TMapHotSpotDef::CreateFromStream(reader, version));
    }
    reader.ReadListEnd();
    // Files before version 8 have no third list at all, not an empty one, so even its beginning
    // must not be read.
    if (version >= kFirstVersionWithFontsAndLabels) {
        reader.ReadListBegin();
        while (!reader.EndOfList()) {
            reader.ReadIdent();
            Labels.push_back(TMapLabelDef::CreateFromStream(reader, version));
        }
        reader.ReadListEnd();
    }
    // A hot spot whose child did not load goes.
    std::erase_if(HotSpots, [this](const auto& hotSpot) {
        // The test also connects each hot spot to its child, which is why it runs after the list
        // of children has been read.
        hotSpot->Node = FindChild(hotSpot->Name);
        return hotSpot->Node == nullptr;
    });
}

// Maps.

TMapNode::TMapNode(const QString& caption, TNode* parent) : THotSpotNode(parent)
{
    // The caption is set directly, not through SetCaption, so a map under construction does not
    // announce a new location.
    Caption = caption;
}

std::unique_ptr<TMapNode> TMapNode::CreateRoot(const QString& name)
{
    auto root = std::make_unique<TMapNode>(name);
    root->NodeId = NewNodeId();
    root->AlarmBehaviour = TRpsAlarmBehaviour::Create();
    return root;
}

std::unique_ptr<TNode> TMapNode::CreateFromStream(TReader& reader, TNode* parent, int version)
{
    // The caption comes right after the identifier and before the part shared by the hot-spot
    // nodes, as WriteToStream puts it.
    auto map = std::make_unique<TMapNode>(reader.ReadString(), parent);
    map->ReadHotSpotPart(reader, version);
    return map;
}

void TMapNode::RegisterClass()
{
    // Makes maps known in three places: for reading from a file, for placing a new one with its
    // default picture and caption, and for pasting. It has to run before a map can be loaded,
    // added or pasted.
    RegisterNodeReader(kMapNodeIdent, &TMapNode::CreateFromStream);
    RegisterNodeClass({kMapNodeIdent, kMapBitmap, kMapDefaultCaption, [](const QString& name, THotSpotNode& parent) {
                           auto map = std::make_unique<TMapNode>(name, &parent);
                           map->NodeId = NewNodeId();
                           return std::unique_ptr<TNode>(std::move(map));
                       }});
    RegisterPasteConstructor(cnkMapNode, [](const TCopiedNodeContainer& container, TNode& parent) -> std::unique_ptr<TNode> {
        auto* map = dynamic_cast<THotSpotNode*>(&parent);
        const auto* copy = dynamic_cast<const TMapCopiedNodeContainer*>(&container);
        const auto* props = copy ? dynamic_cast<const THotSpotNodeProperties*>(copy->NodeProperties.get()) : nullptr;
        const TNodeClass* nodeClass = FindNodeClass(container.ClassName);
        // The tests down to the creation of the node come before the parent is touched, so a
        // refused paste leaves no hot spot behind.
        if (!map || !props || !nodeClass || !nodeClass->CreateNew)
            return nullptr;
        if (container.ClassName != kMapNodeIdent && container.ClassName != kPontalNodeIdent)
            return nullptr;
        // The copied name may already be in use on this map, for example when a map is pasted
        // beside its source, so a unique one is asked for and used for the node and the hot spot
        // alike.
        const QString name = parent.GetUniqueChildName(props->Name);
        std::unique_ptr<TNode> node = nodeClass->CreateNew(name, *map);
        auto* hotSpotNode = dynamic_cast<THotSpotNode*>(node.get());
        if (!hotSpotNode)
            return nullptr;
        // The container stays untouched so that it can be pasted again; the new name goes into a
        // copy.
        THotSpotNodeProperties renamed = *props;
        renamed.Name = name;
        hotSpotNode->SetProperties(renamed);
        AddCopiedHotSpot(container, *hotSpotNode, *map, name);
        // The contents go into the new node, and nested maps come back through this same function.
        // The container was filled when the copy was made, so pasting a map into itself comes to
        // an end. No tree is passed, as the new node is not yet a child of the map.
        for (int i = 0; i < copy->GetItemCount(); ++i)
            hotSpotNode->PasteItem(copy->GetItem(i), nullptr);
        return node;
    });
}

QString TMapNode::NodeClassName() const
{
    return kMapNodeIdent;
}

bool TMapNode::CanContainClass(const TNode& node) const
{
    (void)node;
    return true;
}

void TMapNode::CreateForm(QWidget* owner, QWidget* panel, bool editMode)
{
    // Without a registered factory no page is made and the call does nothing.
    if (MapFormFactory())
        MapFormFactory()(owner, *this, panel, editMode);
}

void TMapNode::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(kMapNodeIdent);
    writer.WriteString(Caption);
    WriteHotSpotPart(writer);
}

bool TMapNode::CanAcceptChild(const TNode& node, int index) const
{
    (void)index;
    // A map cannot be put into itself. Apart from that it takes maps, Pontal nodes and device root
    // nodes, which is narrower than CanContainClass and ignores the index.
    if (&node == this)
        return false;
    if (const auto* hotSpotNode = dynamic_cast<const THotSpotNode*>(&node)) {
        const QString className = hotSpotNode->NodeClassName();
        return className == kMapNodeIdent || className == kPontalNodeIdent;
    }
    return dynamic_cast<const TRpsRootNode*>(&node) != nullptr;
}

QString TMapNode::GetBitmapName() const
{
    return kMapBitmap;
}

QString TMapNode::GetDefaultCaption() const
{
    return kMapDefaultCaption;
}

void SetMapFormFactory(TMapFormFactory factory)
{
    MapFormFactory() = std::move(factory);
}

TCopyNodeBuffer& GetCopyNodeBuffer()
{
    // One buffer for the whole program, made on first use, so that what is copied on one map can
    // be pasted on another.
    static TCopyNodeBuffer buffer;
    return buffer;
}

}  // namespace ovd
