/*
 * Drives the property pages for hot spots, labels, rack layouts and passwords, hosted in a real
 * properties dialog. A test prepares a map definition or device, opens its page, edits the widgets
 * directly and then stores, mostly through the dialog's ApplyChanges, before comparing the
 * underlying data. Refused input has to leave that data untouched and put its text in the recorded
 * Messages. The dialog owns its pages, so a page reference lasts only until the Dialog member is
 * replaced or reset, and the fixtures close the dialog before the base fixture takes down the node
 * tree.
 */
#include "MapPageFixture.h"
#include "../../i18n/forms/LongTexts.h"

#include "app/maps/FyrnaRackLayoutPropertiesFrm.h"
#include "app/maps/HotSpotPropertiesFrm.h"
#include "app/maps/MapColours.h"
#include "app/maps/MapLabelPropertiesFrm.h"
#include "app/maps/MapPropertiesDialogs.h"
#include "app/maps/RyndoPasswordPropertiesFrm.h"
#include "app/properties/PropertiesFrm.h"
#include "devices/framework/RackLayout.h"
#include "devices/framework/RpsClasses.h"
#include "mib/MibObject.h"
#include "mib/readers/MibSpecFileReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// A Gelvo whose properties carry its login password.
class TPasswordGelvo : public TTestGelvo {
public:
    void FillProperties(TRpsProperties& props) const override
    {
        // The base fills its share first and the password is added afterwards, so the base cannot
        // overwrite it. SetProperties keeps the same order.
        TTestGelvo::FillProperties(props);
        props.Password = Password;
    }
    void SetProperties(const TRpsProperties& props) override
    {
        TTestGelvo::SetProperties(props);
        Password = props.Password;
    }
};
using TGelvoNode = TTestModelNode<TMonitorType::Gelvo>;

// The hot-spot and label pages inside a real dialog.
class MapPropertiesPagesTest : public MapPageFixture {
protected:
    // Returns a reference taken before the page is moved into the dialog. A further call replaces
    // Dialog and destroys the earlier page with it, so references from a previous call must not be
    // used again.
    template <class TPage, class TDef>
    TPage& OpenPage(TDef& def)
    {
        Dialog = CreateForm<TPropertiesForm>(nullptr);
        auto page = CreateForm<TPage>(*Dialog, def);
        TPage& result = *page;
        Dialog->AddPage(std::move(page));
        Dialog->ShowPage(0);
        return result;
    }

    // Picks the font in the next font dialog and accepts it.
    static void AnswerFontDialog(const QFont& font)
    {
        // Has to be called before the click that opens the font dialog. The click blocks until the
        // dialog closes, and the zero timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [font] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            dialog->setCurrentFont(font);
            dialog->accept();
        });
    }

    void TearDown() override
    {
        // The open page edits a definition that belongs to the node tree, so it goes before the
        // base fixture clears up.
        Dialog.reset();
        MapPageFixture::TearDown();
    }

    std::unique_ptr<TPropertiesForm> Dialog;
};

TEST_F(MapPropertiesPagesTest, BuiltInPicturesShowAtTheirSizeFilesStretchedAndBrokenFilesAreDropped)
{
    SetBackground();
    // A file that exists but cannot be decoded, as opposed to "Missing.bmp", which is never
    // written.
    QFile broken(GetAppConfig().GetMapPath() + QStringLiteral("Broken.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // Kept tells whether the page still holds a picture path after loading. The undecodable file
    // loses its path, while the name of an absent file is kept although nothing is shown.
    const struct {
        const char* Name;
        bool Shown;
        bool Stretched;
        bool Kept;
    } cases[] = {
        {"DEFAULTRPSBITMAP", true, false, true},
        // All fifteen default names are the program's own pictures, these two included.
        {"DEFAULTJarolBITMAP", true, false, true},
        {"DEFAULTEskel_00cBITMAP", true, false, true},
        {"Site.png", true, true, true},
        {"Broken.bmp", false, true, false},
        {"Missing.bmp", false, false, true},
    };
    for (const auto& c : cases) {
        TMapHotSpotDef& def = AddDevice(100, 100);
        def.BitmapName = QString::fromLatin1(c.Name);
        auto& page = OpenPage<THotSpotPropertiesForm>(def);
        EXPECT_EQ(!page.hotSpotImage->pixmap().isNull(), c.Shown) << c.Name;
        // The stretch flag is compared only where there is a picture to stretch, so the Stretched
        // values of the last two rows are not used.
        if (c.Shown) {
            EXPECT_EQ(page.hotSpotImage->hasScaledContents(), c.Stretched) << c.Name;
        }
        EXPECT_EQ(!page.Properties().BitmapPath.isEmpty(), c.Kept) << c.Name;
    }
}

TEST_F(MapPropertiesPagesTest, DefaultRestoresTheNodesOwnPictureAtScaleOne)
{
    // Called here for its side effect of writing Site.png to the map directory, where the page
    // looks for the hot spot's picture.
    SetBackground();
    TMapHotSpotDef& def = AddDevice(100, 100);
    def.BitmapName = QStringLiteral("Site.png");
    def.Scale = 2.5;
    auto& page = OpenPage<THotSpotPropertiesForm>(def);
    EXPECT_EQ(page.scalingFactorEdit->text(), QStringLiteral("2.500"));
    page.DefaultButton->click();
    EXPECT_EQ(page.scalingFactorEdit->text(), QStringLiteral("1.000"));
    EXPECT_FALSE(page.hotSpotImage->hasScaledContents());
    ASSERT_TRUE(Dialog->ApplyChanges());
    // AddDevice makes a TAbrinNode unless told otherwise, so that class's picture is the one
    // expected back.
    EXPECT_EQ(def.BitmapName, TAbrinNode::Bitmap());
    EXPECT_EQ(def.Scale, 1.0);

    // Clearing is not the same as restoring the default: the stored name becomes empty. The second
    // apply also shows that the page can go on being edited after a first one.
    page.ClearButton->click();
    ASSERT_TRUE(Dialog->ApplyChanges());
    EXPECT_TRUE(def.BitmapName.isEmpty());
}

TEST_F(MapPropertiesPagesTest, ColoursOutsideTheListAreStoredTransparentAndWhite)
{
    // Colours hold red in the lowest byte and blue in the highest, so 0x0000FF is red and 0x800000
    // is navy. 0x123456 matches no list entry and falls back to "(none)", which is stored as white
    // and transparent. In the last row the transparent flag outweighs the colour, and 0x00FF00 is
    // replaced by white as well.
    const struct {
        int Colour;
        bool Transparent;
        const char* Shown;
        int StoredColour;
        bool StoredTransparent;
    } cases[] = {
        {0x0000FF, false, "Red", 0x0000FF, false},
        {0x800000, false, "Navy", 0x800000, false},
        {0x123456, false, "(none)", 0xFFFFFF, true},
        {0x00FF00, true, "(none)", 0xFFFFFF, true},
    };
    for (const auto& c : cases) {
        TMapHotSpotDef& def = AddDevice(100, 100);
        def.Colour = c.Colour;
        def.Transparent = c.Transparent;
        auto& page = OpenPage<THotSpotPropertiesForm>(def);
        // Sixteen colours and "(none)", which comes first.
        EXPECT_EQ(page.ColorComboBox->count(), 17);
        EXPECT_EQ(page.ColorComboBox->itemText(0), QStringLiteral("(none)"));
        EXPECT_EQ(page.ColorComboBox->currentText(), QString::fromLatin1(c.Shown));
        // No widget has been touched, so the change is reported by hand before applying. What gets
        // stored is then just what the page made of the loaded colour.
        page.ChangeMade();
        ASSERT_TRUE(Dialog->ApplyChanges());
        EXPECT_EQ(def.Colour, c.StoredColour) << c.Shown;
        EXPECT_EQ(def.Transparent, c.StoredTransparent) << c.Shown;
    }
}

TEST_F(MapPropertiesPagesTest, HotSpotPageStoresNameFontAndPositionAndRefusesBadFields)
{
    TMapHotSpotDef& def = AddDevice(100, 100);
    auto& page = OpenPage<THotSpotPropertiesForm>(def);
    EXPECT_TRUE(page.NameEdit->isEnabled());

    // Each row spoils one field and leaves the other valid, so the message can only come from the
    // spoiled one. 1001 is the first value above the allowed range.
    const struct {
        const char* X;
        const char* Scale;
        const char* Message;
    } refused[] = {
        {"", "1.000", "'' is not a valid integer value."},
        {"20", "big", "'big' is not a valid floating point value."},
        {"1001", "1.000", "The horizontal and vertical coordinates must be between 0 and 1000."},
        {"20", "-1", "The scaling factor cannot be less than 0."},
    };
    for (const auto& r : refused) {
        // Emptied for each row, so that the size check proves one message per refused apply.
        Messages.Entries.clear();
        page.xPositionEdit->setText(QString::fromLatin1(r.X));
        page.scalingFactorEdit->setText(QString::fromLatin1(r.Scale));
        page.ChangeMade();
        EXPECT_FALSE(Dialog->ApplyChanges()) << r.Message;
        ASSERT_EQ(Messages.Entries.size(), 1u) << r.Message;
        EXPECT_EQ(Messages.Entries[0].Text, QString::fromLatin1(r.Message));
        // In the rows with a bad scale, X holds a valid 20 and still must not reach the
        // definition: nothing is stored until all the fields have passed.
        EXPECT_EQ(def.X, 100);
    }

    page.xPositionEdit->setText(QStringLiteral("250"));
    page.scalingFactorEdit->setText(QStringLiteral("1.5"));
    page.NameEdit->setText(QStringLiteral("Substation"));
    // Queued before the click, since FontButton does not return until the font dialog has been
    // answered.
    AnswerFontDialog(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
    page.FontButton->click();
    ASSERT_TRUE(Dialog->ApplyChanges());
    EXPECT_EQ(def.X, 250);
    EXPECT_EQ(def.Scale, 1.5);
    // The name is stored twice, as the node's caption and as the definition's name, and the two
    // have to stay equal. The map page finds a hot spot by the definition's name.
    EXPECT_EQ(def.Node->Caption, QStringLiteral("Substation"));
    EXPECT_EQ(def.Name, QStringLiteral("Substation"));
    EXPECT_EQ(def.Font.Size, 14);
    EXPECT_TRUE(def.Font.HasStyle(fsBold));
}

// The hot-spot and label pages show every text whole, in the program's words and in a language whose
// words are longer.
TEST_F(MapPropertiesPagesTest, EveryTextOfTheHotSpotAndLabelPagesIsShownWhole)
{
    TMapHotSpotDef& hotSpot = AddDevice(100, 100);
    TMapLabelDef& label = Root->AddLabel();
    label.Text = QStringLiteral("Gate");
    // Gathers the texts seen in the first pass. The second pass builds its dictionary from them,
    // so the untranslated pass has to run first.
    QStringList natives;
    for (const bool longer : {false, true}) {
        if (longer) {
            // Speak replaces the dictionary object, so the main window dictionary is set again
            // afterwards from the new one. Both come before the pages are opened, because only
            // windows made from then on use the new language.
            MainForm.Speak(LongerTextRows(natives), kFrench);
            SetMainWindowDictionary(MainForm.OwnDictionary());
        }
        const auto check = [&](const QString& name) {
            Dialog->show();
            // Clipping is judged from the final widget sizes, so the layouts have to settle after
            // the dialog is shown and before anything is measured.
            SettleLayouts();
            EXPECT_EQ(ClippedTexts(*Dialog), QStringList{}) << name.toStdString();
            natives << ShownTexts(*Dialog);
            // With this variable set to a directory, each page is also saved there as a picture
            // for viewing. The checks do not depend on it.
            const QString out = qEnvironmentVariable("OVD_RENDER_DIR");
            if (!out.isEmpty())
                Dialog->grab().save(QStringLiteral("%1/%2.png").arg(out, name));
        };
        OpenPage<THotSpotPropertiesForm>(hotSpot);
        check(longer ? QStringLiteral("page-hotspot-long") : QStringLiteral("page-hotspot"));
        OpenPage<TMapLabelPropertiesForm>(label);
        check(longer ? QStringLiteral("page-maplabel-long") : QStringLiteral("page-maplabel"));
    }
    // Guards against a second pass that never translated anything: without a lengthened text among
    // those shown, the clipping checks would have passed on the original words alone.
    EXPECT_TRUE(natives.join(QLatin1Char('|')).contains(kLongerText));
    // The dictionary belongs to MainForm, which is destroyed with the fixture, so the global
    // pointer to it must not outlive this test.
    SetMainWindowDictionary(nullptr);
}

TEST_F(MapPropertiesPagesTest, LabelPageShowsTheTextInItsFontAndColourAndStoresTheLink)
{
    // The definition separates lines with CR LF and the memo with LF alone. The page converts both
    // ways, so the text comes back as "Gate\r\nNorth" after an apply. The colour 0x00FFFF is red
    // plus green, hence yellow.
    TMapLabelDef& def = Root->AddLabel();
    def.Text = QStringLiteral("Gate\r\nNorth");
    def.Colour = 0x00FFFF;
    def.Transparent = false;
    def.Font.SetStyle(fsItalic, true);
    auto& page = OpenPage<TMapLabelPropertiesForm>(def);
    EXPECT_FALSE(page.NameEdit->isVisible());
    EXPECT_EQ(page.Memo1->toPlainText(), QStringLiteral("Gate\nNorth"));
    EXPECT_TRUE(page.Memo1->font().italic());
    EXPECT_EQ(page.Memo1->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(page.ColorComboBox->currentText(), QStringLiteral("Yellow"));

    page.ColorComboBox->setCurrentText(QStringLiteral("(none)"));
    // Qt emits activated only when a user picks an entry, not on setCurrentText, so the signal is
    // raised here to make the page react.
    page.ColorComboBox->activated(page.ColorComboBox->currentIndex());
    // With no colour the memo takes on the page's own window background, so it looks transparent.
    EXPECT_EQ(page.Memo1->palette().color(QPalette::Base), page.palette().color(QPalette::Window));
    page.weblinkEdit->setText(QStringLiteral("www.example.com"));
    page.yPositionEdit->setText(QStringLiteral("900"));
    ASSERT_TRUE(Dialog->ApplyChanges());
    EXPECT_EQ(def.WebLink, QStringLiteral("www.example.com"));
    EXPECT_EQ(def.Y, 900);
    EXPECT_TRUE(def.Transparent);
    EXPECT_EQ(def.Text, QStringLiteral("Gate\r\nNorth"));

    // An emptied text is refused as a whole and the definition keeps the text stored by the apply
    // above.
    page.Memo1->clear();
    EXPECT_FALSE(Dialog->ApplyChanges());
    EXPECT_EQ(Messages.Entries.back().Text, QStringLiteral("The text cannot be empty."));
    EXPECT_EQ(def.Text, QStringLiteral("Gate\r\nNorth"));
}

// The three accessors over a Fyrna layout object, as the schematic page hands them over.
class RackLayoutPageTest : public MapPageFixture {
protected:
    // Builds a layout object from a small interface file written on the spot: one table of 192-bit
    // records with indexes 1 to 4, of which entry 1 is used. It starts with three racks of 4, 5
    // and 6 magazines, the values the tests below expect to find on the page.
    void SetUp() override
    {
        MapPageFixture::SetUp();
        QFile file(FInterfaceDir.filePath(QStringLiteral("Fyrna-CONFIG-MIB-60.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<Interface format="9" version="60.0">
  <Types><Type name="Layout-Record"><BitArray length="192"/></Type></Types>
  <DataItems>
    <Table id="Eds" indexType="Unsigned8" minIndex="1" maxIndex="4">
      <DataItem id="Value" type="Layout-Record" community="System-Unique"/>
    </Table>
  </DataItems>
  <Protocols>
    <TarselP rcpTypeIdBits="2"><Command commandId="20" name="eds" table="true"><Data>Value</Data></Command></TarselP>
  </Protocols>
</Interface>
)");
        file.close();
        // The catalogue reads files through this reader, so it is set before LoadFile.
        FCatalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        TMibSpec& spec = FCatalogue.LoadFile(QStringLiteral("Fyrna-CONFIG-MIB-60.xml"));
        Object = std::make_unique<TMibObject>(spec.GetColumnSpec(QStringLiteral("ceds-Value")), QList<int>{1});
        TRackLayout layout;
        layout.RackCount = 3;
        layout.MagazineWidth = 2;
        layout.MagazinesPerRack = {4, 5, 6};
        EncodeRackLayout(*Object, layout);
    }

    // The lambdas capture this fixture and work on Object, so the dialog holding them must be
    // closed while both still exist. Get and Set translate the size through two opposite tables,
    // since the layout stores a size code and the page works with the enumeration.
    TRackLayoutAccessors Accessors()
    {
        return {
            .Get =
                [this] {
                    TRackLayout layout;
                    DecodeRackLayout(*Object, layout);
                    TRackLayoutProperties props;
                    props.Name = QStringLiteral("Site 4");
                    props.RectifierSize = kSizeCodeToRectifierSize[layout.SizeCode];
                    props.RackCount = layout.RackCount;
                    props.MagazineWidth = layout.MagazineWidth;
                    props.MagazinesPerRack = layout.MagazinesPerRack;
                    props.RightToLeft = layout.RightToLeft;
                    // The page's combo box offers these four sizes, and the tests select them by
                    // position, 0 to 3. Adding or moving a size here shifts those positions.
                    props.AllowedSizes = {TRectifierSize::rsMedium, TRectifierSize::rsLarge, TRectifierSize::rsTovik,
                                          TRectifierSize::rsKremm};
                    return props;
                },
            .Validate =
                [this](const TRackLayoutProperties& props) {
                    // Counted so that a test can tell a refusal by the page itself, which never
                    // gets this far, from one by these rules.
                    ++Validations;
                    // The rule reports its own reason before returning false, so the caller only
                    // has to stop.
                    if (props.MagazineWidth < 1) {
                        ShowWarningBox(QStringLiteral("The magazine width must be at least 1."));
                        return false;
                    }
                    return true;
                },
            .Set =
                [this](const TRackLayoutProperties& props) {
                    // Starts from a fresh layout and copies over what the object stores. The name
                    // and the allowed sizes are for display only and are not written back.
                    TRackLayout layout;
                    layout.SizeCode = kRectifierSizeToSizeCode[static_cast<std::size_t>(props.RectifierSize)];
                    layout.RackCount = props.RackCount;
                    layout.MagazineWidth = props.MagazineWidth;
                    layout.MagazinesPerRack = props.MagazinesPerRack;
                    layout.RightToLeft = props.RightToLeft;
                    EncodeRackLayout(*Object, layout);
                },
        };
    }

    TFyrnaRackLayoutPropertiesForm& OpenRackPage()
    {
        // The dialog arrives with its page already added. Dialog owns that page, so the returned
        // reference ends with it.
        Dialog = CreatePropertiesForRackLayout(nullptr, Accessors());
        return *dynamic_cast<TFyrnaRackLayoutPropertiesForm*>(Dialog->Page(0));
    }
    TRackLayout Stored() const
    {
        // Decodes the object anew, so a test sees what was really stored and not what the page
        // still shows.
        TRackLayout layout;
        EXPECT_TRUE(DecodeRackLayout(*Object, layout));
        return layout;
    }
    // Selects a size and then calls the page's change handler directly, so the dependent fields
    // are updated before the test looks at them.
    void Choose(TFyrnaRackLayoutPropertiesForm& page, int index)
    {
        page.RectifierSizeComboBox->setCurrentIndex(index);
        page.RectifierSizeComboBoxChange();
    }
    void TearDown() override
    {
        Dialog.reset();
        MapPageFixture::TearDown();
    }

    // The order of these members matters: the catalogue's path comes from the directory above it,
    // and Object is built from a column spec of the catalogue, so it is declared later and
    // destroyed earlier.
    QTemporaryDir FInterfaceDir;
    TMibSpecCatalogue FCatalogue{FInterfaceDir.path() + QLatin1Char('/')};
    std::unique_ptr<TMibObject> Object;
    std::unique_ptr<TPropertiesForm> Dialog;
    int Validations = 0;
};

TEST_F(RackLayoutPageTest, SizesFixTheMagazineWidthAndIvvarStandsInOneRack)
{
    auto& page = OpenRackPage();
    EXPECT_EQ(page.GetPageCaption(), QStringLiteral("Rack Layout"));
    EXPECT_EQ(page.RectifierSizeComboBox->count(), 4);
    EXPECT_EQ(page.RectifierSizeComboBox->currentText(), QStringLiteral("Medium (Bintral, Cravel)"));
    EXPECT_EQ(page.MagazineWidthEdit->text(), QStringLiteral("2"));
    EXPECT_EQ(page.RackMagazineCount[2]->text(), QStringLiteral("6"));
    EXPECT_EQ(page.RackMagazineCount[3]->text(), QStringLiteral("0"));

    // Sizes 1 and 2 dictate the width and lock the field. Going back to 0 last shows that the
    // dictated 6 does not stick and that the field opens again.
    const struct {
        int Index;
        const char* Width;
        bool WidthEnabled;
    } widths[] = {{1, "1", false}, {2, "6", false}, {0, "2", true}};
    for (const auto& w : widths) {
        Choose(page, w.Index);
        EXPECT_EQ(page.MagazineWidthEdit->text(), QString::fromLatin1(w.Width));
        EXPECT_EQ(page.MagazineWidthEdit->isEnabled(), w.WidthEnabled);
        EXPECT_EQ(page.Label5->toolTip(), page.MagazineWidthEdit->toolTip());
    }
    EXPECT_EQ(page.MagazineWidthEdit->toolTip(), QStringLiteral("The number of rectifiers per magazine."));

    // The fourth size allows a single rack: the count drops from 3 to 1 and is locked, rack 1
    // stays editable, and the magazines of the other racks are cleared, so rack 2 goes from 5 to
    // 0.
    Choose(page, 3);
    EXPECT_EQ(page.NumberOfRacksEdit->text(), QStringLiteral("1"));
    EXPECT_FALSE(page.NumberOfRacksEdit->isEnabled());
    EXPECT_FALSE(page.RightToLeftCheckBox->isEnabled());
    EXPECT_TRUE(page.RackMagazineCount[0]->isEnabled());
    EXPECT_FALSE(page.RackMagazineCount[17]->isEnabled());
    EXPECT_EQ(page.RackMagazineCount[1]->text(), QStringLiteral("0"));
    Choose(page, 0);
    EXPECT_TRUE(page.NumberOfRacksEdit->isEnabled());
    EXPECT_TRUE(page.RackMagazineCount[17]->isEnabled());
}

TEST_F(RackLayoutPageTest, TheNumberOfRacksIsCheckedAndRestored)
{
    auto& page = OpenRackPage();
    // One above the limit of 18, one below the minimum of 1, and no number at all. Each is
    // answered with one warning, and the field returns to the last accepted count, 3.
    for (const char* text : {"19", "0", "x"}) {
        Messages.Entries.clear();
        page.NumberOfRacksEdit->setText(QString::fromLatin1(text));
        EXPECT_FALSE(page.CheckRackCount()) << text;
        EXPECT_EQ(page.NumberOfRacksEdit->text(), QStringLiteral("3")) << text;
        ASSERT_EQ(Messages.Entries.size(), 1u) << text;
        EXPECT_EQ(Messages.Entries[0].Kind, TUserMessageKind::Warning);
    }
    // The list is emptied at the start of each round, so it now holds just the warning for "x".
    EXPECT_EQ(Messages.Entries[0].Text, QStringLiteral("'x' is not a valid integer value."));
    page.NumberOfRacksEdit->setText(QStringLiteral("19"));
    page.CheckRackCount();
    EXPECT_EQ(Messages.Entries.back().Text, QStringLiteral("The Number of Racks must be between 1 and 18."));

    // Lowering the count clears the racks above it; the layout stores through the accessors.
    page.NumberOfRacksEdit->setText(QStringLiteral("2"));
    EXPECT_TRUE(page.CheckRackCount());
    EXPECT_EQ(page.NumberOfRacksTag(), 2);
    EXPECT_EQ(page.RackMagazineCount[2]->text(), QStringLiteral("0"));
    page.RackMagazineCount[1]->setText(QStringLiteral("7"));
    page.RightToLeftCheckBox->setChecked(true);
    page.ChangeMade();
    ASSERT_TRUE(Dialog->ApplyChanges());
    const TRackLayout stored = Stored();
    EXPECT_EQ(stored.RackCount, 2);
    EXPECT_EQ(stored.MagazinesPerRack[1], 7);
    EXPECT_TRUE(stored.RightToLeft);

    // The layout's own rules answer through the validate accessor; a bad count is the page's.
    page.MagazineWidthEdit->setText(QStringLiteral("0"));
    page.ChangeMade();
    EXPECT_FALSE(Dialog->ApplyChanges());
    EXPECT_EQ(Messages.Entries.back().Text, QStringLiteral("The magazine width must be at least 1."));
    page.MagazineWidthEdit->setText(QStringLiteral("2"));
    page.RackMagazineCount[0]->setText(QStringLiteral("many"));
    // "many" is not a number, so the page has to refuse it before asking the validate accessor. An
    // unchanged call count proves that.
    const int validations = Validations;
    EXPECT_FALSE(Dialog->ApplyChanges());
    EXPECT_EQ(Validations, validations);
    // Neither refused apply touched the object, which still has the width from the last successful
    // one.
    EXPECT_EQ(Stored().MagazineWidth, 2);
}

class PasswordPageTest : public MapPageFixture {
protected:
    void SetUp() override
    {
        MapPageFixture::SetUp();
        // Registered before a test adds its devices, so that a Gelvo node gets a device that keeps
        // the password. The last test relies on this when it casts the node's device to
        // TPasswordGelvo.
        RegisterRpsClass(TMonitorType::Gelvo, [] { return std::make_unique<TPasswordGelvo>(); });
        TGelvoNode::Register();
        RegisterMapPages();
        RegisterPasswordModel(TMonitorType::Gelvo);
        // The user may edit communication settings, so in the test below the device's version is
        // what decides whether the password field is enabled.
        MainForm.User.SetRight(ar_EditComms, true);
    }
    void TearDown() override
    {
        Dialog.reset();
        // The registered password models are shared by the whole program, so they are reset to
        // keep this registration out of later tests.
        ResetPasswordModels();
        MapPageFixture::TearDown();
    }

    // Asks the dialog for all pages of the node and searches them by type, so the result does not
    // depend on their order. Null means the node's model has no password page. Each call closes
    // the previous dialog, which invalidates the page pointer from the call before.
    TRyndoPasswordPropertiesForm* OpenFor(TRpsNode& node)
    {
        Dialog.reset();
        Dialog = CreateForm<TPropertiesForm>(nullptr);
        Dialog->AddRpsPages(node);
        for (int i = 0; i < Dialog->PageCount(); ++i) {
            if (auto* page = dynamic_cast<TRyndoPasswordPropertiesForm*>(Dialog->Page(i)))
                return page;
        }
        return nullptr;
    }

    std::unique_ptr<TPropertiesForm> Dialog;
};

TEST_F(PasswordPageTest, OnlyRegisteredModelsGetThePageAndOldRegisteredGelvosTakeNoPassword)
{
    auto& gelvo = dynamic_cast<TRpsNode&>(*AddDevice(100, 100, TGelvoNode::ClassName()).Node);
    auto& abrin = dynamic_cast<TRpsNode&>(*AddDevice(200, 200).Node);
    EXPECT_FALSE(OpenFor(abrin));

    gelvo.Rps->Registered = true;
    // 14 is the last version without password support and 15 the first with it, so the two halves
    // of this test sit on either side of the limit.
    gelvo.Rps->Identity->Version = 14;
    TRyndoPasswordPropertiesForm* page = OpenFor(gelvo);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetPageCaption(), QStringLiteral("Password"));
    // The dialog is never shown here, so isVisible would be false for every widget. isVisibleTo
    // tells whether the combo box would appear along with its page.
    EXPECT_FALSE(page->CommsEnabledComboBox->isVisibleTo(page));
    EXPECT_TRUE(page->Label1->text().startsWith(QStringLiteral("If the Gelvo is using a password")));
    page->UpdateCommsControls();
    EXPECT_FALSE(page->PasswordEdit->isEnabled());
    EXPECT_EQ(page->PasswordEdit->toolTip(), QStringLiteral("This Gelvo does not support password security."));

    gelvo.Rps->Identity->Version = 15;
    page = OpenFor(gelvo);
    page->UpdateCommsControls();
    EXPECT_TRUE(page->PasswordEdit->isEnabled());
    page->PasswordEdit->setText(QStringLiteral("s3cret"));
    // Stores the page directly, without the dialog's apply.
    page->StorePage();
    EXPECT_EQ(dynamic_cast<TPasswordGelvo&>(*gelvo.Rps).Password, QStringLiteral("s3cret"));
    // A newly opened page reads the password back from the device, which covers the way out
    // through FillProperties as well as the way in.
    EXPECT_EQ(OpenFor(gelvo)->PasswordEdit->text(), QStringLiteral("s3cret"));
}

}  // namespace
}  // namespace ovd::test
