/*
 * Exercises the map part of the node tree: font records, default pictures and captions, the naming
 * of new nodes, picture import, validation, renaming, and copy and paste. Tests start from the
 * root of a new tree and build maps and devices below it with AddMap and AddDevice. What the user
 * would be shown lands in Messages, and what is written for the devices lands in Table. Both also
 * collect entries while a test prepares its tree, so they are cleared just before the step under
 * test.
 */
#include "NodeTreeFixture.h"

#include "core/Translations.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Knows two texts and returns others unchanged. The German caption ends in a space where the
// English one does not, which shows in the numbered names.
class TGermanDictionary : public ITextDictionary {
public:
    bool GetActive() const override { return true; }
    QString Translate(const QString& s) const override
    {
        if (s == QStringLiteral("Map Hotspot"))
            return QStringLiteral("Karte ");
        if (s == QStringLiteral("Copy of "))
            return QStringLiteral("Kopie von ");
        return s;
    }
};

class MapModelTest : public NodeTreeFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the first GetNodeList() call already works with the
        // node file on disk.
        NodeTreeFixture::SetUp();
        // A fresh installation: an empty root map.
        Root = GetNodeList().GetRoot();
        // Drops what creating the tree may have reported, so that tests count only messages of
        // their own.
        Messages.Entries.clear();
    }

    // Goes through AddNewNode, as a user's insertion would, so the device gets a default name and
    // a hot spot on the map. The null argument means that no tree view is updated. className has
    // to be one FindNodeClass knows, since the result is dereferenced.
    TRpsRootNode& AddDevice(THotSpotNode& map, const QString& className)
    {
        TMapHotSpotDef* hotSpot = map.AddNewNode(*FindNodeClass(className), nullptr);
        EXPECT_TRUE(hotSpot);
        return Device(hotSpot->Node);
    }
    // Unnamed maps are numbered in the order they are added, so tests can count on "Map Hotspot1"
    // for the first and "Map Hotspot2" for the second.
    THotSpotNode& AddMap(THotSpotNode& map)
    {
        return Map(map.AddNewNode(*FindNodeClass(QStringLiteral("TMapNode")), nullptr)->Node);
    }

    // Points into the tree held by the node list and is valid only as long as that list is.
    TMapNode* Root = nullptr;
    // Being a member, it exists before the test body adds its first device. Each call is kept as
    // one line of text, such as "location 7 \Site".
    TRecordingRpsTable Table;
};

TEST_F(MapModelTest, FontRecordRoundTripAndRangeErrors)
{
    TStreamingFont font;
    font.Charset = 238;
    font.Pitch = 1;
    font.Name = QStringLiteral("Courier");
    // Styles are stored as a list of numbers between list marks, so two are set to give the list
    // more than one entry.
    font.SetStyle(fsItalic, true);
    font.SetStyle(fsUnderline, true);
    QByteArray bytes;
    {
        TWriter writer(bytes);
        font.WriteToStream(writer);
    }
    TReader reader(bytes);
    EXPECT_EQ(TStreamingFont::CreateFromStream(reader), font);

    // Each row puts one field just outside its range and leaves the others valid, so only one
    // check can refuse the record. The accepted ranges are 0 to 255 for the charset, 0 to 2 for
    // the pitch and 0 to 3 for a style.
    const struct {
        int Charset;
        int Pitch;
        int Style;
        const char* Error;
    } cases[] = {
        {256, 0, 0, "StreamingFont.charset, stored value is out of range"},
        {-1, 0, 0, "StreamingFont.charset, stored value is out of range"},
        {0, 3, 0, "StreamingFont.pitch, stored value is out of range"},
        {0, -1, 0, "StreamingFont.pitch, stored value is out of range"},
        {0, 0, 4, "StreamingFont.style, stored value is out of range"},
        {0, 0, -1, "StreamingFont.style, stored value is out of range"},
    };
    for (const auto& c : cases) {
        QByteArray record;
        {
            TWriter writer(record);
            // The record is written field by field, in the order the reader expects, so that it
            // can carry values a proper font would not have.
            writer.WriteInteger(c.Charset);
            writer.WriteInteger(0);
            writer.WriteInteger(-11);
            writer.WriteInteger(8);
            writer.WriteString(QStringLiteral("Arial"));
            writer.WriteInteger(c.Pitch);
            writer.WriteListBegin();
            writer.WriteInteger(c.Style);
            writer.WriteListEnd();
        }
        TReader bad(record);
        TStreamingFont read;
        try {
            read.ReadFromStream(bad);
            // Reached only when the bad value was accepted without an exception.
            ADD_FAILURE() << c.Error;
        } catch (const EReadError& e) {
            // Sections 0 to 1 are the text up to the second full stop. The expected texts have one
            // full stop and are compared whole, while anything the exception adds after a second
            // one is ignored.
            EXPECT_EQ(e.Text().section(QLatin1Char('.'), 0, 1), QString::fromLatin1(c.Error).section(QLatin1Char('.'), 0, 1));
        }
    }
}

TEST_F(MapModelTest, DefaultBitmapsAndCaptions)
{
    EXPECT_EQ(DefaultBitmapNames().size(), 15);
    EXPECT_TRUE(IsDefaultBitmapName(QStringLiteral("DEFAULTEskel_00cBITMAP")));
    // The models' nodes spell some names otherwise than the list: the case does not count.
    EXPECT_TRUE(IsDefaultBitmapName(QStringLiteral("DEFAULTabrinBITMAP")));
    EXPECT_TRUE(IsDefaultBitmapName(QStringLiteral("DEFAULTBELKOBITMAP")));
    // The whole name has to match, so an extension turns a default name into an ordinary file
    // name.
    EXPECT_FALSE(IsDefaultBitmapName(QStringLiteral("DEFAULTBELKOBITMAP.png")));
    const TNodeClass* map = FindNodeClass(QStringLiteral("TMapNode"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->BitmapName, QStringLiteral("DEFAULTMAPBITMAP"));
    EXPECT_EQ(map->DefaultCaption, QStringLiteral("Map Hotspot"));
    // Every test model's bitmap is one of the program's.
    for (const QString& className : {QStringLiteral("TAbrinNode"), QStringLiteral("TBelkoNode")})
        EXPECT_TRUE(FindNodeClass(className) && IsDefaultBitmapName(FindNodeClass(className)->BitmapName)) << className.toStdString();

    TMapHotSpotDef hotSpot(QStringLiteral("DEFAULTMAPBITMAP"));
    // A default name stands for a built-in picture and is returned without a directory. A file
    // name gets the map directory in front, and an empty name gives an empty path, not the bare
    // directory.
    EXPECT_EQ(hotSpot.GetBitmapPath(), QStringLiteral("DEFAULTMAPBITMAP"));
    hotSpot.BitmapName = QStringLiteral("pump.png");
    EXPECT_EQ(hotSpot.GetBitmapPath(), GetAppConfig().GetMapPath() + QStringLiteral("pump.png"));
    hotSpot.BitmapName.clear();
    EXPECT_EQ(hotSpot.GetBitmapPath(), QString());
}

TEST_F(MapModelTest, NewNodesAreNamedFromTheTranslatedDefaultCaption)
{
    TGermanDictionary dictionary;
    // The dictionary is installed by pointer, so it is taken out again below before the local
    // object ends. The names are built when the nodes are added and stay German afterwards.
    SetMainWindowDictionary(&dictionary);
    TFakeTreeItems items;
    GetNodeList().BuildTreeView(items);
    const TNodeClass& mapClass = *FindNodeClass(QStringLiteral("TMapNode"));
    TMapHotSpotDef* first = Root->AddNewNode(mapClass, &items);
    TMapHotSpotDef* second = Root->AddNewNode(mapClass, &items);
    SetMainWindowDictionary(nullptr);
    // The number is put straight after the translated caption: "Karte " and 1 give "Karte 1",
    // while the untranslated caption gives "Map Hotspot1".
    EXPECT_EQ(first->Name, QStringLiteral("Karte 1"));
    EXPECT_EQ(second->Name, QStringLiteral("Karte 2"));
    EXPECT_EQ(second->Node->Caption, QStringLiteral("Karte 2"));
    EXPECT_EQ(first->X, 10);
    EXPECT_EQ(first->BitmapName, QStringLiteral("DEFAULTMAPBITMAP"));
    // The root and the two new maps: AddNewNode puts each node into the tree items it is given.
    EXPECT_EQ(items.Texts().size(), 3);
}

// A default name is unique in the whole tree: a device of a model placed on another map takes the
// next number, and so does a map inside a map.
TEST_F(MapModelTest, DefaultNamesAreUniqueAcrossTheWholeTree)
{
    // These two maps use up "Map Hotspot1" and "Map Hotspot2", which is why the map nested in
    // south becomes number 3.
    THotSpotNode& north = AddMap(*Root);
    THotSpotNode& south = AddMap(*Root);
    EXPECT_EQ(AddDevice(north, QStringLiteral("TAbrinNode")).Caption, QStringLiteral("Abrin Hotspot1"));
    EXPECT_EQ(AddDevice(south, QStringLiteral("TAbrinNode")).Caption, QStringLiteral("Abrin Hotspot2"));
    // Numbers run separately for each caption, so the first Belko is 1 although two Abrin devices
    // exist.
    EXPECT_EQ(AddDevice(south, QStringLiteral("TBelkoNode")).Caption, QStringLiteral("Belko Hotspot1"));
    EXPECT_EQ(AddMap(south).Caption, QStringLiteral("Map Hotspot3"));
}

TEST_F(MapModelTest, PicturesFromElsewhereAreCopiedIntoTheMapDirectory)
{
    const QString elsewhere = Dir() + QStringLiteral("/pictures/");
    QDir().mkpath(elsewhere);
    WriteFile(elsewhere + QStringLiteral("plan.png"), "picture");
    Root->Background = elsewhere + QStringLiteral("plan.png");
    Root->ImportBackground();
    // After the copy only the bare file name is kept, and it is looked up in the map directory
    // from then on.
    EXPECT_EQ(Root->Background, QStringLiteral("plan.png"));
    EXPECT_EQ(ReadFile(GetAppConfig().GetMapPath() + QStringLiteral("plan.png")), QByteArray("picture"));
    EXPECT_TRUE(Messages.Entries.empty());

    // From the map directory itself (compared ignoring case) nothing is copied: the file need not
    // even exist.
    Root->Background = GetAppConfig().GetMapPath().toUpper() + QStringLiteral("absent.png");
    Root->ImportBackground();
    EXPECT_EQ(Root->Background, QStringLiteral("absent.png"));
    // An attempt to copy the absent file would have left an error message, so the empty list shows
    // that none was made.
    EXPECT_TRUE(Messages.Entries.empty());

    // A failed copy shows the system's text and still keeps the bare name.
    TMapHotSpotDef hotSpot(elsewhere + QStringLiteral("missing.png"));
    hotSpot.ImportBitmap();
    EXPECT_EQ(hotSpot.BitmapName, QStringLiteral("missing.png"));
    // This must stop the test when it fails, because the next lines index the first entry.
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_EQ(Messages.Entries[0].Kind, TUserMessageKind::Error);
    // The wording comes from the system and differs between machines, so only its presence is
    // checked.
    EXPECT_FALSE(Messages.Entries[0].Text.isEmpty());
}

TEST_F(MapModelTest, ValidationTexts)
{
    // The second map added below is there to hold the name "Map Hotspot2", which a later case
    // tries to take.
    THotSpotNode& floor = AddMap(*Root);
    AddMap(*Root);
    TMapHotSpotDef& hotSpot = *Root->FindMapHotSpotDef(floor.Caption);
    TMapLabelDef& label = Root->AddLabel();
    THotSpotDefProperties spot = hotSpot.GetProperties();
    TMapLabelDefProperties text = label.GetProperties();
    // A hot spot's own name does not count as used, so unchanged properties pass.
    EXPECT_TRUE(hotSpot.ValidateProperties(spot));
    EXPECT_TRUE(label.ValidateProperties(text));

    const QString coordinates = QStringLiteral("The horizontal and vertical coordinates must be between 0 and 1000.");
    // Each case copies the valid properties and spoils them in one respect. The lambdas capture by
    // reference and run only in the loop below, so the objects they use have to live until then.
    // In the last case Y = 1000 is still allowed and X = 1200 is what fails.
    const struct {
        std::function<bool()> Validate;
        QString Expected;
    } cases[] = {
        {[&] { auto p = spot; p.X = 1001; return hotSpot.ValidateProperties(p); }, coordinates},
        {[&] { auto p = spot; p.Y = -1; return hotSpot.ValidateProperties(p); }, coordinates},
        {[&] { auto p = spot; p.Scale = -0.5; return hotSpot.ValidateProperties(p); }, QStringLiteral("The scaling factor cannot be less than 0.")},
        {[&] { auto p = spot; p.Name = QStringLiteral("Map Hotspot2"); return hotSpot.ValidateProperties(p); },
         QStringLiteral("The name 'Map Hotspot2' is already being used on this level.")},
        {[&] { auto p = text; p.Text.clear(); return label.ValidateProperties(p); }, QStringLiteral("The text cannot be empty.")},
        {[&] { auto p = text; p.Y = 1000; p.X = 1200; return label.ValidateProperties(p); }, coordinates},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that exactly one message per refusal can be required.
        Messages.Entries.clear();
        EXPECT_FALSE(c.Validate()) << c.Expected.toStdString();
        ASSERT_EQ(Messages.Entries.size(), 1u);
        EXPECT_EQ(Messages.Entries[0].Text, c.Expected);
        EXPECT_EQ(Messages.Entries[0].Kind, TUserMessageKind::Information);
    }
}

TEST_F(MapModelTest, RenamedMapMovesEveryLocationBelowIt)
{
    THotSpotNode& floor = AddMap(*Root);
    TRpsRootNode& upper = AddDevice(floor, QStringLiteral("TAbrinNode"));
    THotSpotNode& room = AddMap(floor);
    TRpsRootNode& lower = AddDevice(room, QStringLiteral("TBelkoNode"));
    // Adding the devices has left calls in the table, and only those of the rename are wanted.
    Table.Calls.clear();
    // The properties are a separate object: changing the name here does nothing to the map until
    // SetProperties hands it back.
    auto props = floor.GetProperties();
    props->Name = QStringLiteral("Floor");
    ASSERT_TRUE(floor.ValidateProperties(*props));
    floor.SetProperties(*props);
    // The hot spot on the parent map takes the new name together with the node, since hot spots
    // are looked up by name.
    EXPECT_EQ(Root->FindMapHotSpotDef(QStringLiteral("Floor"))->Node, &floor);
    // One call for each device at any depth below the map, the upper one first. A location is the
    // path of the map that holds the device and leaves out the device's own name.
    EXPECT_EQ(Table.Calls, (QStringList{QStringLiteral("location %1 \\Map Level 1\\Floor").arg(upper.Rps->RpsId),
                                        QStringLiteral("location %1 \\Map Level 1\\Floor\\Map Hotspot2").arg(lower.Rps->RpsId)}));
    Table.Calls.clear();
    // Setting the caption it already has must not write any location again.
    floor.SetCaption(QStringLiteral("Floor"));
    EXPECT_TRUE(Table.Calls.isEmpty());
}

TEST_F(MapModelTest, CopiedMapPastesWithNewDevicesAndCopyNames)
{
    THotSpotNode& floor = AddMap(*Root);
    TRpsRootNode& abrin = AddDevice(floor, QStringLiteral("TAbrinNode"));
    TRpsRootNode& belko = AddDevice(floor, QStringLiteral("TBelkoNode"));
    TMapLabelDef& label = floor.AddLabel();
    label.WebLink = QStringLiteral("http://example.invalid/");
    floor.Background = QStringLiteral("plan.png");
    TMapHotSpotDef& spot = *Root->FindMapHotSpotDef(floor.Caption);
    spot.X = 420;
    spot.Font.SetStyle(fsBold, true);
    // Taken before the paste, so that the new devices can be counted against it.
    const QList<int> before = RpsIds();

    // The buffer gets a copy of the map, so the original stays in the tree and keeps its name.
    GetCopyNodeBuffer().SetContent(floor.CreateCopy());
    ASSERT_TRUE(GetCopyNodeBuffer().HasContent());
    Table.Calls.clear();
    QStringList log;
    TRecordingBrowser browser(QStringLiteral("A"), log);
    // Registered before the paste so that its notices are logged. The tree view is built first as
    // well, as the pasted nodes are to be added to it.
    GetNodeList().RegisterBrowser(&browser);
    TFakeTreeItems items;
    GetNodeList().BuildTreeView(items);

    const TPasteResult pasted = Root->PasteItem(*GetCopyNodeBuffer().GetContent(), &items);
    ASSERT_TRUE(pasted.HotSpot);
    THotSpotNode& copy = Map(pasted.HotSpot->Node);
    // The original still holds its name on the root map, so the copy needs a new one.
    EXPECT_EQ(copy.Caption, QStringLiteral("Copy of Map Hotspot1"));
    EXPECT_EQ(pasted.HotSpot->Name, copy.Caption);
    EXPECT_EQ(pasted.HotSpot->X, 420);
    EXPECT_TRUE(pasted.HotSpot->Font.HasStyle(fsBold));
    EXPECT_EQ(copy.Background, QStringLiteral("plan.png"));
    // The counts are asserted because the children and the label are fetched by index below.
    ASSERT_EQ(copy.GetChildCount(), 2);
    ASSERT_EQ(copy.Labels.size(), 1u);
    EXPECT_EQ(copy.Labels[0]->WebLink, label.WebLink);
    TRpsRootNode& abrinCopy = Device(copy.GetChild(0));
    TRpsRootNode& belkoCopy = Device(copy.GetChild(1));
    // The target map does not hold the names: the devices keep them, with new devices and ids.
    EXPECT_EQ(abrinCopy.Caption, abrin.Caption);
    // The copied node must have a device of its own; sharing one would tie two nodes to the same
    // id.
    EXPECT_NE(abrinCopy.Rps, abrin.Rps);
    EXPECT_EQ(belkoCopy.Rps->Identity->MonitorType, TMonitorType::Belko);
    EXPECT_EQ(copy.FindMapHotSpotDef(belko.Caption)->Node, &belkoCopy);
    EXPECT_EQ(RpsIds().size(), before.size() + 2);
    const QString location = QStringLiteral("\\Map Level 1\\Copy of Map Hotspot1");
    // The location already ends in the copy's new caption, so the map is renamed before its
    // devices are added. The two-argument arg() fills both places in one pass, so a percent sign
    // with a digit in the caption is not replaced.
    EXPECT_EQ(Table.Calls, (QStringList{QStringLiteral("add %1 %2 %3").arg(abrinCopy.Rps->RpsId).arg(abrin.Caption, location),
                                        QStringLiteral("add %1 %2 %3").arg(belkoCopy.Rps->RpsId).arg(belko.Caption, location)}));
    EXPECT_EQ(log, (QStringList{QStringLiteral("A rps added %1").arg(abrinCopy.Rps->RpsId),
                                QStringLiteral("A rps added %1").arg(belkoCopy.Rps->RpsId)}));
    // The pasted map's subtree is in the tree view.
    EXPECT_TRUE(items.Texts().contains(QStringLiteral("  Copy of Map Hotspot1")));

    // Pasted again: the next free copy name; the buffer keeps the original name.
    EXPECT_EQ(Root->PasteItem(*GetCopyNodeBuffer().GetContent(), nullptr).HotSpot->Name, QStringLiteral("Copy 2 of Map Hotspot1"));
    // The browser is a local object and has to leave the list before it goes out of scope.
    GetNodeList().UnregisterBrowser(&browser);

    // A label pastes as a label.
    GetCopyNodeBuffer().SetContent(label.CreateCopy());
    const TPasteResult pastedLabel = Root->PasteItem(*GetCopyNodeBuffer().GetContent(), nullptr);
    // The result tells by its filled member what was pasted: HotSpot for a map, Label for a label.
    ASSERT_TRUE(pastedLabel.Label);
    EXPECT_EQ(pastedLabel.Label->WebLink, label.WebLink);
    // Null content empties the buffer, which is reached through a global function and would
    // otherwise keep the label after this test.
    GetCopyNodeBuffer().SetContent(nullptr);
    EXPECT_FALSE(GetCopyNodeBuffer().HasContent());
}

}  // namespace
}  // namespace ovd::test
