/*
 * Lets a test build node-tree bytes for a chosen version, run the tree on them and compare what
 * its listeners were told as plain strings. NodeFile writes the header and passes a TFileWriter of
 * the same version to the caller's function, so header and records agree on which fields exist.
 * The table and window recorders install themselves when constructed and put the previous receiver
 * back when destroyed, so their lifetimes must nest. The fixture resets the shared lists, class
 * table and id counter around each test, which keeps one test's tree out of the next.
 */
#pragma once
// The node tree on real files in a temporary data directory with the test device nodes, a browser, a database stand-in and a deletion
// window that record what reaches them, and helpers that write node-tree files by hand.

#include "TestDeviceNodes.h"
#include "devices/framework/TestModels.h"
#include "devices/framework/TestNodes.h"

#include "app/model/GroupNameList.h"
#include "app/model/MapModel.h"
#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "app/model/RpsRootNode.h"
#include "app/model/RpsTableUpdates.h"
#include "core/BackupFiles.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/TreeItems.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace ovd::test {

class TRecordingBrowser : public INodeListBrowser {
public:
    // The log belongs to the caller and must outlive the browser. Several browsers may share one
    // list, where the name at the start of an entry tells them apart and the entries show their
    // order.
    TRecordingBrowser(QString name, QStringList& log) : Name(std::move(name)), Log(&log) {}
    void NodeRenamed(TNode& node) override { Add("renamed", node.Caption); }
    void NodeDeleting(TNode& node) override { Add("deleting", node.Caption); }
    void NodeAdded(TNode& node) override { Add("added", node.Caption); }
    void NodeImageChanged(TNode& node) override { Add("image", node.Caption); }
    void RefreshTree() override { Add("refresh", {}); }
    void RpsAdded(int id) override { Add("rps added", QString::number(id)); }
    void RpsDeleted(int id) override { Add("rps deleted", QString::number(id)); }
    void PontalAdded(int id) override { Add("pontal added", QString::number(id)); }
    void PontalDeleted(int id) override { Add("pontal deleted", QString::number(id)); }
    bool IsMapEditMode() const override { return EditMode; }
    void SetLayoutModified() override { Add("modified", {}); }
    void MoveTreeItem(TNode& node, TNode& target, int mode) override
    {
        Add("move item", QStringLiteral("%1 %2 %3").arg(node.Caption, target.Caption).arg(mode));
    }

    QString Name;
    QStringList* Log;
    bool EditMode = false;

private:
    // The three texts are filled in together, so a percent sign in a caption is not taken for a
    // placeholder. Trimming removes the space left by an empty argument: browser "A" logs a
    // refresh as "A refresh".
    void Add(const char* what, const QString& arg) { *Log << QStringLiteral("%1 %2 %3").arg(Name, QLatin1String(what), arg).trimmed(); }
};

class TRecordingRpsTable : public IRpsTableUpdates {
public:
    // Calls is declared before FPrevious, so the list already exists when this initializer makes
    // the object reachable as the receiver.
    TRecordingRpsTable() : FPrevious(SetRpsTableUpdates(this)) {}
    ~TRecordingRpsTable() override { SetRpsTableUpdates(FPrevious); }
    void AddRps(int id, const QString& name, const QString& location) override
    {
        // The number goes in first and the two texts together after it, so a name containing "%3"
        // is kept as it is.
        Calls << QStringLiteral("add %1 %2 %3").arg(id).arg(name, location);
    }
    void SetRpsName(int id, const QString& name) override { Calls << QStringLiteral("name %1 %2").arg(id).arg(name); }
    void SetRpsLocation(int id, const QString& location) override
    {
        Calls << QStringLiteral("location %1 %2").arg(id).arg(location);
    }
    QStringList Calls;

private:
    IRpsTableUpdates* FPrevious;
};

class TRecordingDeleteWindow : public IDeviceDeleteWindow {
public:
    // As with the table recorder, Log is declared before FPrevious and is ready before the window
    // is installed.
    TRecordingDeleteWindow() : FPrevious(SetDeviceDeleteWindow(this)) {}
    ~TRecordingDeleteWindow() override { SetDeviceDeleteWindow(FPrevious); }
    void Show(const QString& text, const QString& caption) override { Log << text + QStringLiteral(" / ") + caption; }
    void Close() override { Log << QStringLiteral("closed"); }
    QStringList Log;

private:
    IDeviceDeleteWindow* FPrevious;
};

// A tree control that keeps its items in lists.
class TFakeTreeItems : public ITreeItems {
public:
    // Parent, Children and Node are plain pointers that own nothing; the items themselves are
    // owned by the Items list, and the order on screen is the order in Children or Top.
    struct TItem {
        TItem* Parent = nullptr;
        QString Text;
        TNode* Node = nullptr;
        std::vector<TItem*> Children;
    };

    // A null parent puts the item at the top level. The raw pointer stored among the siblings
    // stays valid when Keep moves the unique_ptr, because the item itself does not move.
    TTreeItem* AddChild(TTreeItem* parent, const QString& text, TNode& node) override
    {
        auto item = std::make_unique<TItem>(TItem{Item(parent), text, &node, {}});
        Siblings(Item(parent)).push_back(item.get());
        return Handle(Keep(std::move(item)));
    }
    TTreeItem* InsertBefore(TTreeItem* sibling, const QString& text, TNode& node) override
    {
        // The sibling must not be null, since its parent decides which list receives the new item.
        TItem* before = Item(sibling);
        auto item = std::make_unique<TItem>(TItem{before->Parent, text, &node, {}});
        auto& list = Siblings(before->Parent);
        list.insert(std::find(list.begin(), list.end(), before), item.get());
        return Handle(Keep(std::move(item)));
    }
    void SetText(TTreeItem* item, const QString& text) override { Item(item)->Text = text; }
    void SetImages(TTreeItem*, int, int, int) override {}
    TNode* GetNode(TTreeItem* item) const override { return Item(item)->Node; }
    TTreeItem* GetFirstItem() const override { return Top.empty() ? nullptr : Handle(Top.front()); }
    TTreeItem* GetChild(TTreeItem* parent, int index) const override
    {
        // A null parent asks for the top-level items; an index below zero or past the end gives
        // null.
        const auto& list = parent ? Item(parent)->Children : Top;
        return index >= 0 && index < static_cast<int>(list.size()) ? Handle(list[static_cast<std::size_t>(index)]) : nullptr;
    }
    TTreeItem* FindItem(const TNode& node) const override
    {
        // Nodes are compared by address and Items is in order of creation, so if two items show
        // one node the older is found.
        for (const auto& item : Items) {
            if (item->Node == &node)
                return Handle(item.get());
        }
        return nullptr;
    }
    void ItemDeleting(TTreeItem*) override {}
    void DeleteItem(TTreeItem* handle) override
    {
        TItem* item = Item(handle);
        // Each recursive call takes the child out of this same list, so the loop always looks at
        // the front and ends when the list is empty.
        while (!item->Children.empty())
            DeleteItem(Handle(item->Children.front()));
        // The item leaves its siblings first, because its Parent is read here and the next
        // statement frees it.
        std::erase(Siblings(item->Parent), item);
        std::erase_if(Items, [item](const auto& kept) { return kept.get() == item; });
    }
    // Item texts depth first, indented by level.
    QStringList Texts(const std::vector<TItem*>* list = nullptr, int depth = 0) const
    {
        QStringList texts;
        // Only a null list means the top level. The recursion passes the address of Children, so a
        // leaf yields nothing instead of starting again at Top. A child of a top item is indented
        // by two spaces, a grandchild by four.
        for (TItem* item : list ? *list : Top)
            texts << QString(depth * 2, QLatin1Char(' ')) + item->Text << Texts(&item->Children, depth + 1);
        return texts;
    }

private:
    static TItem* Item(TTreeItem* handle) { return reinterpret_cast<TItem*>(handle); }
    static TTreeItem* Handle(TItem* item) { return reinterpret_cast<TTreeItem*>(item); }
    std::vector<TItem*>& Siblings(TItem* parent) { return parent ? parent->Children : Top; }
    TItem* Keep(std::unique_ptr<TItem> item)
    {
        Items.push_back(std::move(item));
        return Items.back().get();
    }

    std::vector<std::unique_ptr<TItem>> Items;
    std::vector<TItem*> Top;
};

// The pieces of node records as files of each version hold them.
struct TFileWriter {
    // The writer is borrowed, so this object must not be used after it is gone.
    TWriter& W;
    int Version;

    // Version 5 writes nothing here, version 10 only the behaviour, version 16 the id and then the
    // behaviour. The sound follows only the longer identifier, so an empty sound leaves no string
    // in the file.
    void NodeBase(int id, const QString& sound = {}) const
    {
        if (Version >= 16)
            W.WriteInteger(id);
        if (Version >= 6) {
            if (sound.isEmpty()) {
                W.WriteIdent(QStringLiteral("NABI"));
            } else {
                W.WriteIdent(QStringLiteral("TRpsAlarmBehaviour"));
                W.WriteString(sound);
            }
        }
    }
    void Font(const TStreamingFont& font) const { font.WriteToStream(W); }
    // Children, hot spots and labels are written by the callers between the list marks.
    void MapStart(const QString& caption, int id, const QString& sound = {}, const QString& background = {}) const
    {
        W.WriteIdent(QStringLiteral("TMapNode"));
        W.WriteString(caption);
        W.WriteString(background);
        if (Version >= 7)
            W.WriteBoolean(true);
        NodeBase(id, sound);
    }
    void Device(const QString& name, int rpsId, TMonitorType type, int id) const
    {
        W.WriteIdent(QStringLiteral("TRpsNode"));
        W.WriteString(name);
        // Before version 15 the device id is text: id 12 is the string "12" in version 14 and an
        // integer in version 15.
        if (Version >= 15)
            W.WriteInteger(rpsId);
        else
            W.WriteString(QString::number(rpsId));
        CreateRpsIdentity(type)->WriteToStream(W);
        NodeBase(id);
    }
    void HotSpot(const QString& name, int x, int y, const TStreamingFont& font = {}) const
    {
        W.WriteIdent(QStringLiteral("THotSpotDef"));
        W.WriteString(name);
        W.WriteString(QStringLiteral("DEFAULTAbrinBITMAP"));
        W.WriteInteger(x);
        W.WriteInteger(y);
        W.WriteInteger(7);
        W.WriteFloat(1.5);
        // Older hot spots end after the float, so a font passed for version 7 is dropped.
        if (Version >= 8) {
            W.WriteBoolean(false);
            Font(font);
        }
    }
    void Label(const QString& text, const QString& link, const TStreamingFont& font = {}) const
    {
        W.WriteIdent(QStringLiteral("TMapLabelDef"));
        W.WriteString(text);
        W.WriteInteger(20);
        W.WriteInteger(30);
        W.WriteInteger(9);
        W.WriteBoolean(false);
        // A link given for a version below 21 is dropped, while the font that follows is written
        // for every version, unlike that of a hot spot.
        if (Version >= 21)
            W.WriteString(link);
        Font(font);
    }
};

class NodeTreeFixture : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        ResetNodeClassTable();
        RegisterTestDeviceNodes();
        GetGroupNameList().Clear();
        // Starting from zero makes node ids independent of the tests that ran before.
        TNode::SetNodeIdCounter(0);
        QDir().mkpath(GetAppConfig().GetMapPath());
    }
    void TearDown() override
    {
        // The tree is released while the node classes are still registered, and the base fixture
        // is torn down last, mirroring SetUp.
        ReleaseNodeList();
        GetCopyNodeBuffer().Clear();
        GetGroupNameList().Clear();
        ResetNodeClassTable();
        UnregisterTestNodeClasses();
        FrameworkFixture::TearDown();
    }

    static QString NodeFileName() { return GetAppConfig().GetNodeListFileName(); }

    // A node-tree file: header and group names of the version, then the root written by root.
    static QByteArray NodeFile(int version, const std::function<void(const TFileWriter&)>& root,
                               const QString& groupNames = {}, const QString& ident = QStringLiteral("TNodeList"))
    {
        QByteArray bytes;
        {
            // The inner block destroys the writer before the bytes are returned, so nothing still
            // refers to them.
            TWriter writer(bytes);
            writer.WriteIdent(ident);
            writer.WriteInteger(version);
            // Files below version 11 have no group-name record; for them the root follows the
            // version number directly and groupNames is ignored.
            if (version >= 11) {
                writer.WriteIdent(QStringLiteral("TGroupNameList"));
                writer.WriteString(groupNames);
            }
            root(TFileWriter{writer, version});
        }
        return bytes;
    }

    // A list file holding devices of the given ids and models.
    static void WriteRpsList(const std::vector<std::pair<int, TMonitorType>>& devices)
    {
        // The devices join those already in the list, and all of them are saved.
        for (const auto& [id, type] : devices)
            GetRpsList().AddRps(NewRps(id, type));
        GetRpsList().SaveToFile();
        // Dropping the list and loading it again gives the test devices that were read from the
        // file, not the objects added above.
        ResetRpsList();
        GetRpsList().LoadFromFile();
    }

    static QList<int> RpsIds()
    {
        QList<int> ids;
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            ids << GetRpsList().GetRps(i)->RpsId;
        return ids;
    }

    // The node must not be null; one of another class throws std::bad_cast, which fails the test
    // at once.
    static THotSpotNode& Map(TNode* node) { return dynamic_cast<THotSpotNode&>(*node); }
    static TRpsRootNode& Device(TNode* node) { return dynamic_cast<TRpsRootNode&>(*node); }
};

}  // namespace ovd::test
