/*
 * Holds the one tree of maps and device nodes, loads it with the group names from the node list
 * file and writes both back. The constructor registers the node readers, sets itself as the node
 * tree and then loads, putting in an empty map when the file does not read. Later calls move nodes
 * and pass news on to the registered browsers. A changed layout is saved at once or, in map edit
 * mode, only marked as modified.
 */
#include "app/model/NodeList.h"

#include "app/model/GroupNameList.h"
#include "app/model/MapModel.h"
#include "app/model/RpsRootNode.h"
#include "core/AppConfig.h"
#include "core/BackupFiles.h"
#include "core/FileSave.h"
#include "core/IntList.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/Writer.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/TreeItems.h"

#include <QFile>
#include <unordered_set>

namespace ovd {
namespace {

const QString kFileIdent = QStringLiteral("TNodeList");
const QChar kPathDelimiter = QLatin1Char('\\');

std::unique_ptr<TNodeList>& Instance()
{
    static std::unique_ptr<TNodeList> instance;
    return instance;
}

bool IsReadableVersion(int version)
{
    return version == 3 || version == 4 || (version >= 6 && version <= 13) ||
           (version >= 15 && version <= TNodeList::kFileVersion);
}

// The next part of a path: the text after the leading separator up to the next one.
QString TakePathPart(QString& path)
{
    if (path.size() < 2) {
        path.clear();
        return {};
    }
    path.remove(0, 1);
    // Searching from 1 gives each part at least one character, so an empty result means that the
    // path is used up. \Root\A\B yields Root and leaves \A\B.
    const qsizetype at = path.indexOf(kPathDelimiter, 1);
    if (at < 0) {
        QString part = path;
        path.clear();
        return part;
    }
    QString part = path.left(at);
    path.remove(0, at);
    return part;
}

bool IsInSubtree(const TNode& node, const TNode& root)
{
    for (const TNode* n = &node; n; n = n->GetParent()) {
        if (n == &root)
            return true;
    }
    return false;
}

QString ErrorLine(const Exception& e)
{
    return TranslateFormat(QStringLiteral("Error : %s"), {e.Text()});
}

}  // namespace

TNodeList::TNodeList() : FFileName(GetAppConfig().GetNodeListFileName())
{
    RegisterNodeTreeClasses();
    SetNodeTree(this);
    LoadOrUseEmptyLayout();
}

// A missing file with devices in the list does not count as a new directory. The load is tried
// instead, and after a failed one FLoadFailed keeps RemoveUnreferencedRps from deleting every
// device against an empty map.
void TNodeList::LoadOrUseEmptyLayout()
{
    // A new data directory (no tree, no device) gets the empty layout, written, without a box.
    if (!QFile::exists(FFileName) && GetRpsList().GetCount() == 0) {
        FRoot = TMapNode::CreateRoot(TranslateText(QStringLiteral("Map Level 1")));
        FTreeBuilt = false;
        SaveToFile();
        return;
    }
    try {
        LoadFromFile();
    } catch (const EStreamError& e) {
        ShowWarningBox(ErrorLine(e) + QStringLiteral("\n\n") +
                       TranslateFormat(QStringLiteral("The map layout cannot be loaded from the file %s."), {FFileName}) +
                       QLatin1Char('\n') + TranslateText(QStringLiteral("An empty layout will be loaded instead.")));
        FRoot = TMapNode::CreateRoot(TranslateText(QStringLiteral("Map Level 1")));
        FTreeBuilt = false;
        // A file that does not read stays as it is, and no device is taken for unreferenced.
        FLoadFailed = true;
    }
}

TNodeList::~TNodeList()
{
    // The nodes freed below can then no longer reach this half-destroyed list through GetNodeTree.
    if (GetNodeTree() == this)
        SetNodeTree(nullptr);
    FRoot.reset();
}

// Parses into a local root and replaces FRoot only once the whole file has been read, so a throw
// leaves the former tree standing.
void TNodeList::LoadFromFile()
{
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFilerError(TranslateFormat(QStringLiteral("Cannot open file \"%s\". %s"), {FFileName, file.errorString()}));
    // Read whole first: a reader on the file itself makes a read call for every field.
    const QByteArray bytes = file.readAll();
    file.close();
    int version = 0;
    std::unique_ptr<TMapNode> root;
    {
        TReader reader(bytes);
        reader.ReadIdent();
        version = reader.ReadInteger();
        if (!IsReadableVersion(version)) {
            throw EIncorrectFileVersion(TranslateFormat(
                QStringLiteral("\"%s\" contains a version %d nodelist. A version %d nodelist is required"),
                {FFileName, version, kFileVersion}));
        }
        GetGroupNameList().ReadFromStream(reader, version);
        const QString ident = reader.ReadIdent();
        std::unique_ptr<TNode> node = TNode::CreateFromStream(reader, nullptr, version, ident);
        // A null node fails this test too, and a root of another class is still owned by node when
        // the throw leaves.
        if (!dynamic_cast<TMapNode*>(node.get()))
            throw EReadError(TranslateText(QStringLiteral("The root of the map layout is not a map.")));
        root.reset(static_cast<TMapNode*>(node.release()));
    }
    FRoot = std::move(root);
    FLoadFailed = false;
    // An older file is backed up before it is rewritten in the current format, since the save
    // replaces it.
    if (version != kFileVersion) {
        BackupFile();
        SaveToFile();
    }
}

// Builds the whole content in memory first, so an error while the tree is being written leaves the
// file on disk untouched. The order of ident, version, group names and root must match
// LoadFromFile.
bool TNodeList::SaveToFile()
{
    QString error;
    try {
        QByteArray bytes;
        {
            TWriter writer(bytes);
            writer.WriteIdent(kFileIdent);
            writer.WriteInteger(kFileVersion);
            GetGroupNameList().WriteToStream(writer);
            if (FRoot)
                FRoot->WriteToStream(writer);
        }
        SaveFile(FFileName, bytes);
    } catch (const EFileSaveError& e) {
        error = e.Reason();
    } catch (const EStreamError& e) {
        error = e.Text();
    }
    if (error.isEmpty()) {
        FLoadFailed = false;
        return true;
    }
    ShowWarningBox(TranslateFormat(QStringLiteral("Error : %s"), {error}) + QStringLiteral("\n\n") +
                   TranslateFormat(QStringLiteral("The map layout cannot be saved to the file %s."), {FFileName}));
    return false;
}

void TNodeList::BackupFile()
{
    ovd::BackupFile(FFileName);
}

void TNodeList::Clear()
{
    FRoot.reset();
    FTreeBuilt = false;
    GetGroupNameList().Clear();
}

// The first part stands for the root and is dropped without a comparison. A part with no match is
// skipped and does not end the search: in \Root\A\X\B without an X under A, B is looked for under
// A. Null comes back only when there is no tree.
TNode* TNodeList::FindNodeByPath(const QString& path)
{
    TNode* node = FRoot.get();
    if (!node)
        return nullptr;
    QString rest = path;
    TakePathPart(rest);
    for (QString part = TakePathPart(rest); !part.isEmpty(); part = TakePathPart(rest)) {
        TNode* found = node->FindChild(part);
        if (!found)
            found = node->FindChild(part, true);
        if (found)
            node = found;
    }
    return node;
}

void TNodeList::BuildTreeView(ITreeItems& items)
{
    while (TTreeItem* item = items.GetFirstItem())
        items.DeleteItem(item);
    if (FRoot)
        FRoot->AddTreeItems(items, nullptr);
    FTreeBuilt = true;
}

// Asks FindNodeList, because GetNodeList would create and load the list just to answer.
bool TNodeList::IsTreeBuilt()
{
    const TNodeList* list = FindNodeList();
    return list && list->FTreeBuilt;
}

void TNodeList::RegisterBrowser(INodeListBrowser* browser)
{
    if (browser && !FBrowsers.contains(browser))
        FBrowsers.append(browser);
}

void TNodeList::UnregisterBrowser(INodeListBrowser* browser)
{
    FBrowsers.removeAll(browser);
}

bool TNodeList::CanMoveNode(TNode& node, TNode& target, int mode) const
{
    // A node never goes into its own subtree: it would leave the tree.
    if (&node == &target || IsInSubtree(target, node))
        return false;
    if (mode == mmInto)
        return target.CanAcceptChild(node, target.GetChildCount());
    TNode* parent = target.GetParent();
    if (!parent)
        return false;
    // With children A, B, C and target B, before asks for place 1 and after for place 2, counted
    // while node is still in its old place.
    const int index = parent->IndexOfChild(target);
    return parent->CanAcceptChild(node, mode == mmBefore ? index : index + 1);
}

// Expects that CanMoveNode has agreed: the subtree is not checked again, and a place beside the
// root would have no new parent.
void TNodeList::MoveNode(TNode& node, TNode& target, int mode)
{
    TNode* oldParent = node.GetParent();
    if (!oldParent)
        return;
    INodeListBrowser* browser = FirstBrowser();
    if (mode != mmInto && target.GetParent() == oldParent) {
        if (browser)
            browser->MoveTreeItem(node, target, mode);
        std::unique_ptr<TNode> owned = oldParent->RemoveChild(node);
        // The index is taken after the removal, which shifts the later children. Moving A behind C
        // in A, B, C leaves B, C, so C is at 1 and A goes to 2; counted earlier it would be 3,
        // past the end.
        const int index = oldParent->IndexOfChild(target) + (mode == mmAfter ? 1 : 0);
        oldParent->AddChild(std::move(owned), index);
        return;
    }
    // The hot spot travels with the node from map to map. If the new parent is no hot-spot node,
    // it is freed when the function returns.
    std::unique_ptr<TMapHotSpotDef> hotSpot;
    std::unique_ptr<TNode> owned;
    if (auto* map = dynamic_cast<THotSpotNode*>(oldParent))
        owned = map->RemoveChildNode(node, hotSpot);
    else
        owned = oldParent->RemoveChild(node);
    if (browser)
        browser->MoveTreeItem(node, target, mode);
    TNode* newParent = mode == mmInto ? &target : target.GetParent();
    const int index = mode == mmInto ? -1 : newParent->IndexOfChild(target) + (mode == mmAfter ? 1 : 0);
    if (auto* map = dynamic_cast<THotSpotNode*>(newParent))
        map->InsertNodeWithHotSpot(std::move(hotSpot), std::move(owned), index);
    else
        newParent->AddChild(std::move(owned), index);
    newParent->UpdateAlarmState();
}

void TNodeList::NodeChanged(TNode& node)
{
    for (INodeListBrowser* browser : FBrowsers)
        browser->NodeRenamed(node);
}

void TNodeList::NodeImageChanged(TNode& node)
{
    for (INodeListBrowser* browser : FBrowsers)
        browser->NodeImageChanged(node);
}

void TNodeList::NodeDeleting(TNode& node)
{
    for (INodeListBrowser* browser : FBrowsers)
        browser->NodeDeleting(node);
}

void TNodeList::NodeAdded(TNode& node)
{
    for (INodeListBrowser* browser : FBrowsers)
        browser->NodeAdded(node);
}

void TNodeList::RefreshBrowserTrees()
{
    for (INodeListBrowser* browser : FBrowsers)
        browser->RefreshTree();
}

void TNodeList::RpsAdded(int rpsId)
{
    if (INodeListBrowser* browser = FirstBrowser())
        browser->RpsAdded(rpsId);
}

void TNodeList::RpsDeleted(int rpsId)
{
    // Until BuildTreeView has run there is no built tree to take an item from, so the deletion is
    // dropped.
    if (!FTreeBuilt)
        return;
    if (INodeListBrowser* browser = FirstBrowser())
        browser->RpsDeleted(rpsId);
}

void TNodeList::PontalAdded(int pontalId)
{
    if (INodeListBrowser* browser = FirstBrowser())
        browser->PontalAdded(pontalId);
}

void TNodeList::PontalDeleted(int pontalId)
{
    if (!FTreeBuilt)
        return;
    if (INodeListBrowser* browser = FirstBrowser())
        browser->PontalDeleted(pontalId);
}

// True means that a browser in map edit mode has taken note of the change, and the caller must not
// write the file.
bool TNodeList::MarkMapEditModified()
{
    INodeListBrowser* browser = FirstBrowser();
    if (!browser || !browser->IsMapEditMode())
        return false;
    browser->SetLayoutModified();
    return true;
}

void TNodeList::SaveLayoutOrMarkModified()
{
    if (MarkMapEditModified())
        return;
    BackupFile();
    SaveToFile();
}

void TNodeList::RemoveUnreferencedRps()
{
    // The empty map put in after a failed load names no device, so without this test every device
    // would be deleted.
    if (FLoadFailed || !FRoot)
        return;
    TIntList ids;
    FRoot->AddRpsIds(ids);
    // A set, not the list's linear search: the start-up runs this over every device of the tree.
    std::unordered_set<std::int32_t> referenced;
    referenced.reserve(static_cast<std::size_t>(ids.Count()));
    for (int i = 0; i < ids.Count(); ++i)
        referenced.insert(ids.GetItem(i));
    TRpsList& list = GetRpsList();
    // Runs backwards so that a deletion cannot make the loop skip an entry: after index 2 is
    // deleted the next one looked at is 1, which has not moved.
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        const TRps* rps = list.GetRps(i);
        if (rps && !referenced.contains(rps->RpsId))
            list.DeleteRps(rps->RpsId);
    }
}

// Code reached from the constructor must use FindNodeList, since a call of this one would find no
// instance and start building a second list.
TNodeList& GetNodeList()
{
    // While the first one loads, FindNodeList still finds none.
    if (!Instance())
        Instance() = std::make_unique<TNodeList>();
    return *Instance();
}

TNodeList* FindNodeList()
{
    return Instance().get();
}

void ReleaseNodeList()
{
    Instance().reset();
}

void RegisterNodeTreeClasses()
{
    TMapNode::RegisterClass();
    TRpsRootNode::RegisterReaders();
}

}  // namespace ovd
