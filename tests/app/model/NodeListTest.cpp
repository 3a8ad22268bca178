/*
 * Checks how the node tree file is loaded, converted, backed up and saved, and what depends on the
 * loaded tree: path lookup, moves, browser notices and the removal of devices without a node. A
 * test first puts the device list and the node file on disk; the next GetNodeList() call then
 * loads them, and ReleaseNodeList() makes a later call read again. Messages collects the texts
 * shown to the user. A load that fails leaves an empty layout in memory, and the tests check that
 * this neither overwrites the file nor costs any devices. The last two tests save on a full disk
 * and through repeated kills.
 */
#include "NodeTreeFixture.h"

#include "core/FullDisk.h"
#include "core/KillLoop.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Serves both the writing of the files and the expected values, so the two cannot drift apart.
TStreamingFont StyledFont()
{
    TStreamingFont font;
    font.Charset = 0;
    font.Name = QStringLiteral("Arial");
    font.Size = 12;
    font.Height = -16;
    font.Pitch = 2;
    font.SetStyle(fsBold, true);
    font.SetStyle(fsStrikeOut, true);
    return font;
}

// Site (own behaviour, background) holds the device "Rps A" (Abrin, id 7) and the map "Floor 1",
// which holds "Rps B" (Belko, id 8); hot spots for all three, one label on Site. A version-3
// file names the devices by old records (Fyrna).
void WriteSite(const TFileWriter& f)
{
    // A map record holds its children, then its hot spots and, from version 8, its labels. A
    // nested map is written whole inside its parent's list of children, so the order of the calls
    // below is the file format.
    TWriter& w = f.W;
    f.MapStart(QStringLiteral("Site"), 1, QStringLiteral("root.wav"), QStringLiteral("plan.png"));
    w.WriteListBegin();
    // In version 3 a device is its class identifier followed by the name and the id, with the id
    // as a string.
    if (f.Version == 3) {
        w.WriteIdent(QStringLiteral("TFyrnaNode"));
        w.WriteString(QStringLiteral("Rps A"));
        w.WriteString(QStringLiteral("7"));
    } else {
        f.Device(QStringLiteral("Rps A"), 7, TMonitorType::Abrin, 2);
    }
    f.MapStart(QStringLiteral("Floor 1"), 3);
    w.WriteListBegin();
    // Version 3 leaves Floor 1 empty, but the begin and end marks of its lists are still written.
    if (f.Version > 3)
        f.Device(QStringLiteral("Rps B"), 8, TMonitorType::Belko, 4);
    w.WriteListEnd();
    w.WriteListBegin();
    if (f.Version > 3)
        f.HotSpot(QStringLiteral("Rps B"), 500, 600);
    w.WriteListEnd();
    // From version 8 the label list belongs to each map, even when it is empty.
    if (f.Version >= 8) {
        w.WriteListBegin();
        w.WriteListEnd();
    }
    // Ends the children of Site; the hot spots that follow belong to Site again.
    w.WriteListEnd();
    w.WriteListBegin();
    // Hot spots find their nodes by name, so these have to equal the captions written above.
    f.HotSpot(QStringLiteral("Rps A"), 100, 200, StyledFont());
    f.HotSpot(QStringLiteral("Floor 1"), 300, 400);
    w.WriteListEnd();
    if (f.Version >= 8) {
        w.WriteListBegin();
        f.Label(QStringLiteral("Line 1\r\nLine 2"), QStringLiteral("http://example.invalid/"), StyledFont());
        w.WriteListEnd();
    }
}

class NodeListTest : public NodeTreeFixture {
protected:
    // Has to run before the first GetNodeList() call of a round, as that call reads both files.
    void WriteSiteFiles(int version)
    {
        // Files of version 3 knew only the Fyrna model.
        WriteRpsList({{7, version == 3 ? TMonitorType::Fyrna : TMonitorType::Abrin}, {8, TMonitorType::Belko}});
        WriteFile(NodeFileName(), NodeFile(version, WriteSite, QStringLiteral("5=Batteries")));
    }
    // Reads only the first identifier and the number after it, without going through TNodeList, so
    // it shows what is on disk and not what is in memory. Returns -1 when the file cannot be
    // opened.
    static int FileVersion(const QString& fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        TReader reader(file);
        reader.ReadIdent();
        return reader.ReadInteger();
    }
    // Gathers the message texts so far, to explain a load that failed unexpectedly.
    QStringList Warnings() const
    {
        QStringList texts;
        for (const auto& e : Messages.Entries)
            texts << e.Text;
        return texts;
    }
};

TEST_F(NodeListTest, VersionTwentyOneTreeReadsAndWritesBackEqual)
{
    WriteSiteFiles(21);
    // Kept from before the load, so that any rewriting by the load itself would show as well.
    const QByteArray original = ReadFile(NodeFileName());
    TNodeList& list = GetNodeList();
    EXPECT_TRUE(Messages.Entries.empty());
    TMapNode* root = list.GetRoot();
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->Background, QStringLiteral("plan.png"));
    EXPECT_TRUE(root->PreserveAspect);
    EXPECT_EQ(SoundOf(root->AlarmBehaviour.get()), QStringLiteral("root.wav"));
    TRpsRootNode& rpsA = Device(root->GetChild(0));
    // The node refers to the very device in the list, not to a copy of it.
    EXPECT_EQ(rpsA.Rps, GetRpsList().FindRps(7));
    EXPECT_EQ(rpsA.NodeId, 2);
    EXPECT_EQ(rpsA.GetChild(0)->GetChild(0)->Caption, QStringLiteral("History"));
    const TMapHotSpotDef* hotSpot = root->FindMapHotSpotDef(QStringLiteral("Rps A"));
    ASSERT_TRUE(hotSpot);
    // The file stores only the hot spot's name; the link to the node is made while loading.
    EXPECT_EQ(hotSpot->Node, &rpsA);
    EXPECT_EQ(hotSpot->Font, StyledFont());
    EXPECT_FALSE(hotSpot->Transparent);
    EXPECT_EQ(hotSpot->Scale, 1.5);
    ASSERT_EQ(root->Labels.size(), 1u);
    EXPECT_EQ(root->Labels[0]->WebLink, QStringLiteral("http://example.invalid/"));
    EXPECT_EQ(root->Labels[0]->Text, QStringLiteral("Line 1\r\nLine 2"));
    // The location is built from the captions of the maps above the device.
    EXPECT_EQ(Device(root->GetChild(1)->GetChild(0)).Rps->Location, QStringLiteral("\\Site\\Floor 1"));
    EXPECT_EQ(GetGroupNameList().GetGroupName(5), QStringLiteral("Batteries"));

    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(ReadFile(NodeFileName()), original);
    // The tree and the group names are dropped, so the second save can write only what was read
    // from the first one.
    ReleaseNodeList();
    GetGroupNameList().Clear();
    GetNodeList().SaveToFile();
    EXPECT_EQ(ReadFile(NodeFileName()), original);
    // The file was already of the current version, so loading made no backup, and SaveToFile makes
    // none by itself.
    EXPECT_FALSE(QFile::exists(BackupFileName(NodeFileName(), QStringLiteral(".bak"))));
    // No helper file of the save may stay behind beside the node file.
    EXPECT_TRUE(QDir(QFileInfo(NodeFileName()).path()).entryList({QStringLiteral("NodeList.bin.*")}).isEmpty());
}

TEST_F(NodeListTest, EveryReadableVersionLoadsWithItsThresholds)
{
    // Versions 5 and 14 are missing from the list because they are refused, as a later test shows.
    for (int version : {3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21}) {
        SCOPED_TRACE(version);
        // Device 7 changes its model between version 3 and the later ones, and a device left over
        // from the last round would not match the new file.
        ResetRpsList();
        WriteSiteFiles(version);
        GetGroupNameList().Clear();
        // Stays in place when the file brings no group names, which is the case before version 12.
        GetGroupNameList().SetGroupName(5, QStringLiteral("Held"));
        // Files without node ids take new ones from the counter.
        TNode::SetNodeIdCounter(100);
        TNodeList& list = GetNodeList();
        ASSERT_FALSE(list.LoadFailed()) << Warnings().join(QLatin1Char('|')).toStdString();
        TMapNode* root = list.GetRoot();
        ASSERT_EQ(root->GetChildCount(), 2);
        EXPECT_EQ(Device(root->GetChild(0)).Rps->RpsId, 7);
        // The version 3 file has no device on Floor 1.
        EXPECT_EQ(root->GetChild(1)->GetChildCount(), version > 3 ? 1 : 0);
        EXPECT_EQ(root->HotSpots.size(), 2u);
        EXPECT_EQ(root->PreserveAspect, version >= 7);
        EXPECT_EQ(root->Labels.size(), version >= 8 ? 1u : 0u);
        EXPECT_EQ(root->HotSpots[0]->Transparent, version < 8);
        // Before version 6 the root gets the default behaviour; node ids come from version 16.
        EXPECT_EQ(SoundOf(root->AlarmBehaviour.get()), version >= 6 ? "root.wav" : "default.wav");
        // From the counter at 100, Floor 1 is the third node in the file after Site and Rps A: 100
        // + 3 = 103. Later files give its stored id 3.
        EXPECT_EQ(root->GetChild(1)->NodeId, version >= 16 ? 3 : 103);
        EXPECT_EQ(GetGroupNameList().GetGroupName(5), version >= 12 ? "Batteries" : "Held");
        if (version >= 8) {
            EXPECT_EQ(root->Labels[0]->WebLink, version >= 21 ? "http://example.invalid/" : "");
        }
        // Loading alone converts an older file, as nothing has been saved explicitly here.
        EXPECT_EQ(FileVersion(NodeFileName()), 21);
        EXPECT_EQ(QFile::exists(BackupFileName(NodeFileName(), QStringLiteral(".bak"))), version != 21);
        ReleaseNodeList();
        // A backup left from this round would make the check for version 21 fail, since that
        // version must leave none.
        QFile::remove(BackupFileName(NodeFileName(), QStringLiteral(".bak")));
        QFile::remove(BackupFileName(NodeFileName(), QStringLiteral(".bak2")));
    }
}

TEST_F(NodeListTest, OldFileIsBackedUpInTwoGenerationsAndConverted)
{
    WriteSiteFiles(20);
    const QByteArray version20 = ReadFile(NodeFileName());
    // A recognizable older backup, to follow where it goes.
    WriteFile(BackupFileName(NodeFileName(), QStringLiteral(".bak")), "older backup");
    // Loading does all the work: the old .bak moves to .bak2, the version 20 file becomes .bak,
    // and the converted tree is written in its place.
    GetNodeList();
    EXPECT_EQ(ReadFile(BackupFileName(NodeFileName(), QStringLiteral(".bak2"))), QByteArray("older backup"));
    EXPECT_EQ(ReadFile(BackupFileName(NodeFileName(), QStringLiteral(".bak"))), version20);
    EXPECT_EQ(FileVersion(NodeFileName()), 21);
    // The converted file reads back as it was written.
    const QByteArray converted = ReadFile(NodeFileName());
    ReleaseNodeList();
    GetNodeList().SaveToFile();
    EXPECT_EQ(ReadFile(NodeFileName()), converted);
}

TEST_F(NodeListTest, FileOfAnotherVersionIsRefusedAndKept)
{
    // Versions that are too old, two gaps in the middle of the readable ones, and one newer than
    // the program writes.
    for (int version : {1, 2, 5, 14, 22}) {
        SCOPED_TRACE(version);
        ResetRpsList();
        Messages.Entries.clear();
        WriteSiteFiles(version);
        const QByteArray bytes = ReadFile(NodeFileName());
        TNodeList& list = GetNodeList();
        EXPECT_TRUE(list.LoadFailed());
        ASSERT_EQ(Messages.Entries.size(), 1u);
        const QString text = Messages.Entries[0].Text;
        // Only the beginning and the end of the text are compared, so what stands between them is
        // free to change.
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("Error : \"%1\" contains a version %2 nodelist. A version 21 nodelist is required").arg(NodeFileName()).arg(version)))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nThe map layout cannot be loaded from the file %1.\nAn empty layout will be loaded instead.")
                                      .arg(NodeFileName())))
            << text.toStdString();
        EXPECT_EQ(list.GetRoot()->Caption, QStringLiteral("Map Level 1"));
        EXPECT_EQ(list.GetRoot()->GetChildCount(), 0);
        // The empty layout that replaces the unreadable one still has a root with an alarm
        // behaviour of its own.
        EXPECT_TRUE(list.GetRoot()->HasOwnAlarmBehaviour());
        // The file stays as it is, and no device counts as unreferenced.
        EXPECT_EQ(ReadFile(NodeFileName()), bytes);
        // In the empty layout no node names device 7 or 8. If the failed load did not hold the
        // removal back, both would be deleted.
        list.RemoveUnreferencedRps();
        EXPECT_EQ(RpsIds(), (QList<int>{7, 8}));
        ReleaseNodeList();
    }
}

TEST_F(NodeListTest, MissingFileIsWrittenOnlyForAFreshInstallation)
{
    // A new data directory: the empty layout, without a box.
    EXPECT_FALSE(GetNodeList().LoadFailed());
    EXPECT_TRUE(Messages.Entries.empty());
    EXPECT_EQ(FileVersion(NodeFileName()), 21);
    ReleaseNodeList();
    // With the file gone and devices in the list, the next load looks like a lost tree and not
    // like a new installation.
    QFile::remove(NodeFileName());

    // Devices without a tree: the tree is lost, which is said.
    WriteRpsList({{7, TMonitorType::Abrin}});
    TNodeList& list = GetNodeList();
    EXPECT_TRUE(list.LoadFailed());
    EXPECT_EQ(Messages.Entries.size(), 1u);
    // Nothing is written, as an empty file would make the next start believe that the empty layout
    // was intended.
    EXPECT_FALSE(QFile::exists(NodeFileName()));
    list.RemoveUnreferencedRps();
    EXPECT_EQ(RpsIds(), QList<int>{7});
    // Once the operator saves a layout, it is the one that counts.
    ASSERT_TRUE(list.SaveToFile());
    // The successful save lifts the block. The saved tree is empty, so no node names device 7 and
    // it goes.
    list.RemoveUnreferencedRps();
    EXPECT_TRUE(RpsIds().isEmpty());
}

TEST_F(NodeListTest, FirstIdentifierIsIgnored)
{
    WriteRpsList({{7, TMonitorType::Abrin}, {8, TMonitorType::Belko}});
    // The last argument replaces the identifier at the head of the file; the empty one before it
    // leaves out the group names.
    WriteFile(NodeFileName(), NodeFile(21, WriteSite, {}, QStringLiteral("Anything")));
    EXPECT_FALSE(GetNodeList().LoadFailed());
    EXPECT_EQ(GetNodeList().GetRoot()->GetChildCount(), 2);
}

TEST_F(NodeListTest, DeviceRecordsBindToTheRpsList)
{
    // Id 7 is missing: it is created with the record's name and location, and the list saved.
    WriteFile(NodeFileName(), NodeFile(21, WriteSite));
    GetNodeList();
    ReleaseNodeList();
    // The list in memory is emptied and read from its own file, so the checks below see what
    // loading the tree has saved.
    ResetRpsList();
    GetRpsList().LoadFromFile();
    ASSERT_TRUE(GetRpsList().FindRps(7));
    EXPECT_EQ(GetRpsList().FindRps(7)->Name, QStringLiteral("Rps A"));
    EXPECT_EQ(GetRpsList().FindRps(8)->Location, QStringLiteral("\\Site\\Floor 1"));
    EXPECT_EQ(GetRpsList().FindRps(8)->Identity->MonitorType, TMonitorType::Belko);
}

TEST_F(NodeListTest, ModelMismatchFailsTheWholeLoad)
{
    // The node file calls device 7 an Abrin, the list a Belko. Device 8 agrees in both and is
    // still not loaded.
    WriteRpsList({{7, TMonitorType::Belko}, {8, TMonitorType::Belko}});
    WriteFile(NodeFileName(), NodeFile(21, WriteSite));
    TNodeList& list = GetNodeList();
    EXPECT_TRUE(list.LoadFailed());
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_TRUE(Messages.Entries[0].Text.startsWith(
        QStringLiteral("Error : The Monitor Types in the RpsList and the NodeList files do not match.")));
    EXPECT_EQ(list.GetRoot()->GetChildCount(), 0);
}

TEST_F(NodeListTest, DeviceWithoutNodeClassLeavesNoNodeAndIsUnreferenced)
{
    // No node class is known for the Lisko device. It stands first, so the reader has to get past
    // its whole record to reach Rps A.
    WriteFile(NodeFileName(), NodeFile(21, [](const TFileWriter& f) {
                  f.MapStart(QStringLiteral("Site"), 1, QStringLiteral("root.wav"));
                  f.W.WriteListBegin();
                  f.Device(QStringLiteral("Rps L"), 9, TMonitorType::Lisko, 2);
                  f.Device(QStringLiteral("Rps A"), 7, TMonitorType::Abrin, 3);
                  f.W.WriteListEnd();
                  f.W.WriteListBegin();
                  f.HotSpot(QStringLiteral("Rps L"), 1, 1);
                  f.HotSpot(QStringLiteral("Rps A"), 2, 2);
                  f.W.WriteListEnd();
                  f.W.WriteListBegin();
                  f.W.WriteListEnd();
              }));
    TNodeList& list = GetNodeList();
    ASSERT_FALSE(list.LoadFailed());
    ASSERT_EQ(list.GetRoot()->GetChildCount(), 1);
    // Id 3 shows that the remaining child is Rps A and not Rps L, which had 2.
    EXPECT_EQ(list.GetRoot()->GetChild(0)->NodeId, 3);
    // The hot spot of the missing node is dropped and not written again.
    ASSERT_EQ(list.GetRoot()->HotSpots.size(), 1u);
    EXPECT_EQ(list.GetRoot()->HotSpots[0]->Name, QStringLiteral("Rps A"));
    // Device 9 was entered in the list although it got no node, so the removal below has something
    // to delete.
    EXPECT_EQ(RpsIds(), (QList<int>{7, 9}));
    list.RemoveUnreferencedRps();
    EXPECT_EQ(RpsIds(), QList<int>{7});
}

TEST_F(NodeListTest, FindNodeByPath)
{
    WriteSiteFiles(21);
    TNodeList& list = GetNodeList();
    TMapNode* root = list.GetRoot();
    TNode* floor = root->GetChild(1);
    // A part that matches nothing is skipped, and the search goes on from the last node found. For
    // "\Site\Nothing\Rps A" that is Site, whose child Rps A is then found. If nothing more
    // matches, the deepest node reached is the result, down to the root for an empty path.
    const struct {
        const char* Path;
        TNode* Expected;
    } cases[] = {
        {"", root},
        {"\\Site", root},
        {"\\Site\\Floor 1\\Rps B", floor->GetChild(0)},
        {"\\Site\\Floor 1\\Nothing", floor},
        {"\\Other\\Floor 1", floor},
        {"\\Site\\Nothing\\Rps A", root->GetChild(0)},
        {"\\Site\\Rps A\\Alarms\\History", root->GetChild(0)->GetChild(0)->GetChild(0)},
        {"\\Site\\Nothing", root},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.FindNodeByPath(QString::fromLatin1(c.Path)), c.Expected) << c.Path;
}

TEST_F(NodeListTest, MovingToAnotherMapTakesTheHotSpotAndWritesTheLocation)
{
    WriteSiteFiles(21);
    TRecordingRpsTable table;
    QStringList log;
    TRecordingBrowser first(QStringLiteral("A"), log);
    TNodeList& list = GetNodeList();
    list.RegisterBrowser(&first);
    TMapNode* root = list.GetRoot();
    TNode* rpsA = root->GetChild(0);
    TNode* floor = root->GetChild(1);

    // Refused are moving the root, moving a node onto itself, a place beside the root, and moving
    // a map onto a node below it.
    EXPECT_FALSE(list.CanMoveNode(*root, *floor, TNodeList::mmInto));
    EXPECT_FALSE(list.CanMoveNode(*floor, *floor, TNodeList::mmInto));
    EXPECT_FALSE(list.CanMoveNode(*rpsA, *root, TNodeList::mmBefore));
    EXPECT_FALSE(list.CanMoveNode(*floor, *floor->GetChild(0), TNodeList::mmInto));
    ASSERT_TRUE(list.CanMoveNode(*rpsA, *floor, TNodeList::mmInto));
    ASSERT_TRUE(list.CanMoveNode(*rpsA, *floor->GetChild(0), TNodeList::mmBefore));

    // Moving into a map appends: Rps B stays at 0 and Rps A becomes 1.
    list.MoveNode(*rpsA, *floor, TNodeList::mmInto);
    EXPECT_EQ(floor->GetChild(1), rpsA);
    EXPECT_FALSE(root->FindMapHotSpotDef(QStringLiteral("Rps A")));
    // The hot spot goes along with its position and font, so the device looks the same on its new
    // map.
    const TMapHotSpotDef* hotSpot = Map(floor).FindMapHotSpotDef(QStringLiteral("Rps A"));
    ASSERT_TRUE(hotSpot);
    EXPECT_EQ(hotSpot->Node, rpsA);
    EXPECT_EQ(hotSpot->X, 100);
    EXPECT_EQ(hotSpot->Font, StyledFont());
    // The one entry also shows that loading the tree wrote no location through the table.
    EXPECT_EQ(table.Calls, QStringList{QStringLiteral("location 7 \\Site\\Floor 1")});
    EXPECT_EQ(log, QStringList{QStringLiteral("A move item Rps A Floor 1 2")});

    // Within one map only the order changes.
    table.Calls.clear();
    // The order goes from Rps B, Rps A to Rps A, Rps B, and the move after child 1 below turns it
    // back.
    list.MoveNode(*rpsA, *floor->GetChild(0), TNodeList::mmBefore);
    EXPECT_EQ(floor->GetChild(0), rpsA);
    EXPECT_TRUE(table.Calls.isEmpty());
    list.MoveNode(*rpsA, *floor->GetChild(1), TNodeList::mmAfter);
    EXPECT_EQ(floor->GetChild(1), rpsA);

    // Back onto the root map after Floor 1.
    list.MoveNode(*rpsA, *floor, TNodeList::mmAfter);
    EXPECT_EQ(root->GetChild(1), rpsA);
    EXPECT_TRUE(root->FindMapHotSpotDef(QStringLiteral("Rps A")));
    // The calls were cleared before the moves within the map, so this entry comes from the change
    // of map alone.
    EXPECT_EQ(table.Calls, QStringList{QStringLiteral("location 7 \\Site")});
    list.UnregisterBrowser(&first);
}

TEST_F(NodeListTest, RemoveUnreferencedRpsDeletesDevicesNoNodeNames)
{
    // Devices 20 and 21 are in the list but not in the node file. One of them is a Pontal, to show
    // that the removal covers that model too.
    WriteRpsList({{7, TMonitorType::Abrin}, {8, TMonitorType::Belko}, {20, TMonitorType::Abrin}, {21, TMonitorType::Pontal}});
    WriteFile(NodeFileName(), NodeFile(21, WriteSite));
    GetNodeList().RemoveUnreferencedRps();
    EXPECT_EQ(RpsIds(), (QList<int>{7, 8}));
}

TEST_F(NodeListTest, NoticesGoToBrowsersInOrderAndMapEditRecordsToTheFirst)
{
    WriteSiteFiles(21);
    // Both browsers write to one log, so the order between them can be checked.
    QStringList log;
    TRecordingBrowser first(QStringLiteral("A"), log), second(QStringLiteral("B"), log);
    TNodeList& list = GetNodeList();
    list.RegisterBrowser(&first);
    list.RegisterBrowser(&second);
    TNode& floor = *list.GetRoot()->GetChild(1);
    // These two notices come before the tree view is built and are dropped: the log below starts
    // with the rename.
    list.RpsDeleted(7);
    list.PontalDeleted(9);
    EXPECT_FALSE(TNodeList::IsTreeBuilt());
    TFakeTreeItems items;
    list.BuildTreeView(items);
    EXPECT_TRUE(TNodeList::IsTreeBuilt());
    // Two spaces of indent stand for one level of the tree.
    EXPECT_EQ(items.Texts(), (QStringList{"Site", "  Rps A", "    Alarms", "      History", "  Floor 1", "    Rps B",
                                          "      Alarms", "        History"}));
    floor.SetCaption(QStringLiteral("Floor One"));
    list.NodeImageChanged(floor);
    list.RpsAdded(7);
    list.RpsDeleted(7);
    list.PontalAdded(9);
    list.PontalDeleted(9);
    list.RefreshBrowserTrees();
    // Renames, image changes and refreshes reach both browsers in the order they were registered.
    // Added and deleted devices are told to the first one only, so that one edit is not recorded
    // twice.
    EXPECT_EQ(log, (QStringList{"A renamed Floor One", "B renamed Floor One", "A image Floor One", "B image Floor One",
                                "A rps added 7", "A rps deleted 7", "A pontal added 9", "A pontal deleted 9",
                                "A refresh", "B refresh"}));
    // Clearing the list also resets the mark that the tree view is built.
    list.Clear();
    EXPECT_FALSE(TNodeList::IsTreeBuilt());
    list.UnregisterBrowser(&first);
    list.UnregisterBrowser(&second);
}

TEST_F(NodeListTest, SaveLayoutOrMarkModified)
{
    WriteSiteFiles(21);
    QStringList log;
    TRecordingBrowser first(QStringLiteral("A"), log);
    TNodeList& list = GetNodeList();
    list.RegisterBrowser(&first);
    first.EditMode = true;
    list.SaveLayoutOrMarkModified();
    // In edit mode the browser is only marked as modified. The missing backup on the next line
    // shows that no save took place.
    EXPECT_EQ(log, QStringList{"A modified"});
    EXPECT_FALSE(QFile::exists(BackupFileName(NodeFileName(), QStringLiteral(".bak"))));
    first.EditMode = false;
    list.SaveLayoutOrMarkModified();
    // SaveToFile makes no backup by itself, so this one comes from the layout save.
    EXPECT_TRUE(QFile::exists(BackupFileName(NodeFileName(), QStringLiteral(".bak"))));
    list.UnregisterBrowser(&first);
}

TEST_F(NodeListTest, AFullDiskKeepsTheSavedTreeAndItsBackupsAndSaysWhy)
{
    // The data files in a folder of their own, which becomes the small disk.
    UseSwitches({"/Bin=bin"});
    // The configuration is built again with the new switch, which must happen before
    // NodeFileName() is asked for the folder to mount on.
    ResetAppConfig();
    TFullDisk disk(512, QFileInfo(NodeFileName()).path());
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // Written only after the mount, because files put in the folder earlier would be hidden
    // beneath it.
    WriteSiteFiles(21);
    TNodeList& list = GetNodeList();
    ASSERT_TRUE(list.SaveToFile());
    const QByteArray saved = ReadFile(NodeFileName());
    // Two rounds fill both backup generations with the saved tree, so all three files can be
    // compared with the same bytes below.
    list.BackupFile();
    list.BackupFile();
    // Makes the tree in memory differ from the file, so a save that got through would be noticed.
    list.GetRoot()->GetChild(0)->Caption = QStringLiteral("Renamed");
    ASSERT_TRUE(disk.Fill());
    // Shifting the generations without room for a new copy must not cost one of them.
    list.BackupFile();
    EXPECT_FALSE(list.SaveToFile());
    for (const QString& name : {NodeFileName(), BackupFileName(NodeFileName(), QStringLiteral(".bak")),
                                BackupFileName(NodeFileName(), QStringLiteral(".bak2"))})
        EXPECT_EQ(ReadFile(name), saved) << name.toStdString();
    ASSERT_FALSE(Messages.Entries.empty());
    // The save was the last step to fail, so its text is the last entry, whatever the backup
    // before it reported.
    const QString warning = Messages.Entries.back().Text;
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Error : ")));
    EXPECT_TRUE(warning.endsWith(QStringLiteral("The map layout cannot be saved to the file %1.").arg(NodeFileName())))
        << warning.toStdString();
}

TEST_F(NodeListTest, KillsDuringSavesLeaveTheTreeOldOrNewAndItsBackupsWhole)
{
    WriteSiteFiles(21);
    TNodeList& list = GetNodeList();
    // The three files are the ones a kill could damage: the tree and its two backups.
    TKillLoop({NodeFileName(), BackupFileName(NodeFileName(), ".bak"), BackupFileName(NodeFileName(), ".bak2")},
              [&](int n) {
                  // Every round writes a caption of its own, so that the old and the new tree can
                  // be told apart.
                  list.GetRoot()->GetChild(0)->Caption = QStringLiteral("Generation %1").arg(n);
                  list.BackupFile();
                  // A save that merely returns false would go unnoticed in the callback, so it is
                  // turned into an exception.
                  if (!list.SaveToFile())
                      throw Exception(QStringLiteral("not saved"));
              })
        .Run();
}

}  // namespace
}  // namespace ovd::test
