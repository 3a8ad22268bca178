#pragma once
// The persistent model behind the map pages: the hot-spot node base shared by maps and Pontal
// nodes, the map node, the placement of a child on its parent's map, free text labels, and the
// copied items of the map editor's copy buffer. Pictures lie in the map directory and are stored by
// file name only.

#include "app/model/StreamingFont.h"
#include "devices/framework/Node.h"
#include "devices/framework/NodeClasses.h"
#include "devices/framework/NodeTreeServices.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace ovd {

class ITreeItems;
class THotSpotNode;
struct TNodeClass;

// Coordinates on a map run from 0 to 1000 in both directions.
constexpr int kMapCoordinateMax = 1000;

// The names of the hot-spot bitmaps the program carries; any other non-empty name is a picture file.
const QStringList& DefaultBitmapNames();
bool IsDefaultBitmapName(const QString& name);

// The properties objects that the properties pages edit and the copy buffer keeps.
struct TNodeProperties {
    virtual ~TNodeProperties() = default;
};

struct THotSpotNodeProperties : TNodeProperties {
    QString Name;
    // Full path.
    QString BackgroundPath;
    bool PreserveAspect = false;
};

struct THotSpotDefProperties {
    QString Name;
    int X = 0;
    int Y = 0;
    TStreamingFont Font;
    int Colour = 0;
    bool Transparent = true;
    // Full path of a picture file, or a default bitmap name.
    QString BitmapPath;
    double Scale = 1.0;
};

struct TMapLabelDefProperties : TNodeProperties {
    QString Text;
    TStreamingFont Font;
    int Colour = 0;
    bool Transparent = true;
    int X = 0;
    int Y = 0;
    QString WebLink;
};

// One copied map item with its sub-items, independent of the tree.
class TMapCopiedNodeContainer : public TCopiedNodeContainer {
public:
    TMapCopiedNodeContainer(int kind, std::unique_ptr<TNodeProperties> nodeProperties,
                            std::unique_ptr<THotSpotDefProperties> hotSpotProperties, QString className);
    void AddItem(std::unique_ptr<TCopiedNodeContainer> item) { FItems.push_back(std::move(item)); }
    int GetItemCount() const { return static_cast<int>(FItems.size()); }
    const TCopiedNodeContainer& GetItem(int index) const { return *FItems[static_cast<std::size_t>(index)]; }

    std::unique_ptr<TNodeProperties> NodeProperties;
    // Null for labels.
    std::unique_ptr<THotSpotDefProperties> HotSpotProperties;

private:
    std::vector<std::unique_ptr<TCopiedNodeContainer>> FItems;
};

// The placement of one child node on its parent's map; Name is the child's caption.
class TMapHotSpotDef : public THotSpotDef {
public:
    explicit TMapHotSpotDef(QString bitmapName = {}) : BitmapName(std::move(bitmapName)) {}
    // The record after its ident "THotSpotDef".
    static std::unique_ptr<TMapHotSpotDef> CreateFromStream(TReader& reader, int version);
    // The ident, then the record.
    void SaveToWriter(TWriter& writer) const;

    QString GetBitmapPath() const;
    THotSpotDefProperties GetProperties() const;
    // Shows the first failure in an information box.
    bool ValidateProperties(const THotSpotDefProperties& props) const;
    void SetProperties(const THotSpotDefProperties& props);
    void ImportBitmap();

    // Bound after loading; not stored.
    TNode* Node = nullptr;
    QString BitmapName;
    int X = 0;
    int Y = 0;
    double Scale = 1.0;
    // The windowing library's button-face colour.
    int Colour = static_cast<int>(0x8000000Fu);
    bool Transparent = true;
    TStreamingFont Font;
};

class TMapLabelDef {
public:
    static std::unique_ptr<TMapLabelDef> CreateFromStream(TReader& reader, int version);
    void SaveToWriter(TWriter& writer) const;

    TMapLabelDefProperties GetProperties() const;
    // Shows the first failure in an information box.
    bool ValidateProperties(const TMapLabelDefProperties& props) const;
    void SetProperties(const TMapLabelDefProperties& props);
    std::unique_ptr<TMapCopiedNodeContainer> CreateCopy() const;
    static TMapLabelDef& CreateFromCopy(const TMapCopiedNodeContainer& container, THotSpotNode& map);

    QString Text = QStringLiteral("Text");
    TStreamingFont Font;
    int Colour = static_cast<int>(0x8000000Fu);
    bool Transparent = true;
    int X = 0;
    int Y = 0;
    QString WebLink;
};

// What a paste put on the map: the new node's hot spot or the new label.
struct TPasteResult {
    TMapHotSpotDef* HotSpot = nullptr;
    TMapLabelDef* Label = nullptr;
};

class THotSpotNode : public TNode {
public:
    using TNode::TNode;
    ~THotSpotNode() override;

    virtual bool CanContainClass(const TNode& node) const = 0;
    // The class name that the node file and the copy buffer use.
    virtual QString NodeClassName() const = 0;
    // Takes the child's hot spot away with it, frees the hot spot and deletes what the node
    // stands for.
    virtual void DeleteChildNode(TNode& node);
    // Takes the child and its hot spot out without freeing them.
    virtual std::unique_ptr<TNode> RemoveChildNode(TNode& node, std::unique_ptr<TMapHotSpotDef>& hotSpot);

    bool IsMapNode() const override { return true; }
    THotSpotDef* FindHotSpotDef(const QString& name) const override;
    TMapHotSpotDef* FindMapHotSpotDef(const QString& name) const;
    void DeleteHotSpotDef(const QString& name);
    std::unique_ptr<TMapHotSpotDef> RemoveHotSpotDef(const QString& name);

    // A new node of the class placed on this map with its hot spot; items, when given, gets its tree
    // item. Null when the class makes no node.
    TMapHotSpotDef* AddNewNode(const TNodeClass& nodeClass, ITreeItems* items);
    void InsertNodeWithHotSpot(std::unique_ptr<TMapHotSpotDef> hotSpot, std::unique_ptr<TNode> node, int index);
    // Base and the first number from 1 that no node of the whole tree is named.
    QString MakeUniqueName(const QString& base) const;
    TMapLabelDef& AddLabel();
    void DeleteLabel(const TMapLabelDef& label);

    std::unique_ptr<THotSpotNodeProperties> GetProperties() const;
    // Shows the failure in an error box.
    bool ValidateProperties(const THotSpotNodeProperties& props) const;
    void SetProperties(const THotSpotNodeProperties& props);
    QString GetBackgroundPath() const;
    void ImportBackground();

    void SetCaption(const QString& name) override;
    bool CanAcceptChild(const TNode& node, int index) const override;
    std::unique_ptr<TCopiedNodeContainer> CreateCopy() const override;
    void Delete() override;
    void AddRpsIds(TIntList& list) const override;

    // Puts a copied item on this map; items, when given, gets the tree item of a pasted node.
    TPasteResult PasteItem(const TCopiedNodeContainer& container, ITreeItems* items);
    // A pasted node's new hot spot on parent with the class's default bitmap, bound to the node, with
    // the copied hot-spot properties under the new name.
    static void AddCopiedHotSpot(const TCopiedNodeContainer& container, TNode& node, THotSpotNode& parent,
                                 const QString& name);

    QString Background;
    bool PreserveAspect = false;
    std::vector<std::unique_ptr<TMapHotSpotDef>> HotSpots;
    std::vector<std::unique_ptr<TMapLabelDef>> Labels;

protected:
    // The hot-spot-node part: background, aspect, node base part, children, hot spots, labels.
    void WriteHotSpotPart(TWriter& writer) const;
    void ReadHotSpotPart(TReader& reader, int version);
};

class TMapNode : public THotSpotNode {
public:
    explicit TMapNode(const QString& caption, TNode* parent = nullptr);

    // An empty map with its own default alarm behaviour: the root of a new tree.
    static std::unique_ptr<TMapNode> CreateRoot(const QString& name);
    // The record after the ident "TMapNode"; parent is where the map goes (it is not appended).
    static std::unique_ptr<TNode> CreateFromStream(TReader& reader, TNode* parent, int version);
    // Registers the map's reader, class and paste.
    static void RegisterClass();

    QString NodeClassName() const override;
    bool CanContainClass(const TNode& node) const override;
    void CreateForm(QWidget* owner, QWidget* panel, bool editMode) override;
    void WriteToStream(TWriter& writer) const override;
    bool CanAcceptChild(const TNode& node, int index) const override;
    QString GetBitmapName() const override;
    QString GetDefaultCaption() const override;
};

// The map page's factory (the windows library registers it).
using TMapFormFactory = std::function<void(QWidget* owner, TMapNode& node, QWidget* panel, bool editMode)>;
void SetMapFormFactory(TMapFormFactory factory);

// The copy buffer of the map editor: at most one copied item.
class TCopyNodeBuffer {
public:
    bool HasContent() const { return FContent != nullptr; }
    // Null empties the buffer.
    void SetContent(std::unique_ptr<TCopiedNodeContainer> container) { FContent = std::move(container); }
    const TCopiedNodeContainer* GetContent() const { return FContent.get(); }
    void Clear() { FContent.reset(); }

private:
    std::unique_ptr<TCopiedNodeContainer> FContent;
};

TCopyNodeBuffer& GetCopyNodeBuffer();

}  // namespace ovd
