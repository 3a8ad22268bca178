/*
 * Builds a small window of Qt controls, translates it from an in-memory dictionary and compares
 * what the controls then show with the dictionary's rows. Targets name the properties to touch,
 * SetDictionary binds the translator, and Translate writes the texts. The chosen language is state
 * of the dictionary, so one SetLanguage call concerns the translators bound to it. Where a
 * dictionary, a window and a translator are locals of one test, the translator is mostly declared
 * last and so destroyed first.
 */
#include "i18n/forms/Translator.h"

#include "i18n/ErrorMessage.h"
#include "i18n/IvErrors.h"
#include "i18n/forms/MemoryDictionary.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::kFrench;
using test::kGerman;
using test::Row;

// A window with one control of each kind the translator knows.
class TSampleWindow : public QWidget {
    Q_OBJECT
public:
    TSampleWindow()
    {
        // The texts given to the controls double as lookup keys, so a text changed here needs its
        // row in SampleRows changed too, or the control stays untranslated.
        setWindowTitle("Settings");
        Label = new QLabel("Name", this);
        Label->setObjectName("NameLabel");
        Button = new QPushButton("Cancel", this);
        Button->setToolTip("Close the window");
        Menu = new QAction("&File", this);
        List = new QListWidget(this);
        List->addItems({"Red", "Green"});
        List->setCurrentRow(1);
        Tree = new QTreeWidget(this);
        Tree->setHeaderLabels({"Name"});
        new QTreeWidgetItem(Tree, QStringList{"Red"});
        Table = new QTableWidget(1, 1, this);
        Table->setHorizontalHeaderLabels({"Red"});
        Table->setItem(0, 0, new QTableWidgetItem("Green"));
        // The Qt::Dialog flag makes this a window of its own although it has a parent, so
        // translating the outer window has to stop here.
        Child = new QWidget(this, Qt::Dialog);
        ChildLabel = new QLabel("Name", Child);
    }

    QLabel* Label;
    QPushButton* Button;
    QAction* Menu;
    QListWidget* List;
    QTreeWidget* Tree;
    QTableWidget* Table;
    QWidget* Child;
    QLabel* ChildLabel;
};

// Each row holds the native text, then the French and the German one. No control starts with
// "Help"; its row serves a text that a test sets later.
QList<test::TMemoryRow> SampleRows()
{
    return {Row("Settings", QStringLiteral("Paramètres"), "Einstellungen"),
            Row("Name", "Nom", "Name"),
            Row("Cancel", "Annuler", "Abbrechen"),
            Row("Close the window", QStringLiteral("Fermer la fenêtre"), "Fenster schließen"),
            Row("File", "Fichier", "Datei"),
            Row("Red", "Rouge", "Rot"),
            Row("Green", "Vert", QStringLiteral("Grün")),
            Row("Help", "Aide", "Hilfe")};
}

// An empty class name matches controls of any class, which leaves the property name as the only
// condition.
void TargetAnyClass(TIvTranslator& t, std::initializer_list<const char*> properties)
{
    for (const char* p : properties)
        t.Targets.Add({.ClassName = {}, .PropertyName = QString::fromLatin1(p)});
}

// Names are compared whole and without regard to letter case, and an empty class or property name
// matches anything. An excluding target beats an including one: QLabel with "Caption" meets both
// the first and the last target and gets false, while QPushButton meets only the first and gets
// true. "TMyComboBox" merely contains a target's class name and does not match.
TEST(TargetProperties, MatchingRules)
{
    TIvTargetProperties targets;
    targets.Add({.ClassName = {}, .PropertyName = "Caption"});
    targets.Add({.ClassName = "QComboBox", .PropertyName = "Items"});
    targets.Add({.ClassName = "QTabBar", .PropertyName = {}});
    targets.Add({.ClassName = "QLabel", .PropertyName = "caption", .Kind = TIvTargetKind::ivtkExclude});
    struct Case {
        const char* ClassName;
        const char* Property;
        bool Expected;
    };
    const Case cases[] = {
        {"QPushButton", "Caption", true},    {"QPushButton", "CAPTION", true},
        {"QLabel", "Caption", false},        {"QComboBox", "Items", true},
        {"TMyComboBox", "Items", false},     {"qcombobox", "items", true},
        {"QTabBar", "Tabs", true},           {"QTabBar", "Anything", true},
        {"QPushButton", "Hint", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(targets.IsTarget(c.ClassName, c.Property), c.Expected) << c.ClassName << " " << c.Property;
    EXPECT_FALSE(TIvTargetProperties().IsTarget("QLabel", "Caption"));
}

TEST(Translator, TranslatesTargetsAndTranslatesAgainFromTheNativeTexts)
{
    auto dictionary = test::OpenDictionary(SampleRows(), kFrench);
    TSampleWindow window;
    TIvTranslator translator(&window);
    TargetAnyClass(translator, {"Caption", "Hint", "Items"});
    translator.SetDictionary(dictionary.get());
    translator.Translate();

    ASSERT_TRUE(translator.Active());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Paramètres"));
    EXPECT_EQ(window.Label->text(), "Nom");
    EXPECT_EQ(window.Button->text(), "Annuler");
    EXPECT_EQ(window.Button->toolTip(), QStringLiteral("Fermer la fenêtre"));
    EXPECT_EQ(window.Menu->text(), "Fichier");  // "&File" found under "File"
    EXPECT_EQ(window.List->item(0)->text(), "Rouge");
    EXPECT_EQ(window.List->currentRow(), 1);
    EXPECT_EQ(window.Tree->headerItem()->text(0), "Nom");  // column captions
    EXPECT_EQ(window.Tree->topLevelItem(0)->text(0), "Rouge");
    EXPECT_EQ(window.Table->horizontalHeaderItem(0)->text(), "Red");  // "Cells" is no target
    EXPECT_EQ(window.ChildLabel->text(), "Name");  // a child window translates itself

    // Code gives the button a new text: that is a new native text. The label keeps the one the
    // translator set and is translated again from its native text.
    window.Button->setText("Help");
    // A lookup of the text on show would fail here: "Paramètres" is no native text of any row, so
    // the title would stay French. It becomes "Einstellungen" because the translator starts from
    // "Settings" again.
    dictionary->SetLanguage(kGerman);
    translator.Translate();
    EXPECT_EQ(window.windowTitle(), "Einstellungen");
    EXPECT_EQ(window.Label->text(), "Name");
    EXPECT_EQ(window.Button->text(), "Hilfe");
    EXPECT_EQ(window.Menu->text(), "Datei");
    EXPECT_EQ(window.List->item(1)->text(), QStringLiteral("Grün"));

    // Binding no dictionary writes the native texts back.
    translator.SetDictionary(nullptr);
    EXPECT_FALSE(translator.Active());
    EXPECT_EQ(window.windowTitle(), "Settings");
    EXPECT_EQ(window.Label->text(), "Name");
    // The button goes back to "Help" and not to its first text "Cancel", since the text set by
    // code replaced the native one.
    EXPECT_EQ(window.Button->text(), "Help");
    EXPECT_EQ(window.List->item(1)->text(), "Green");
}

TEST(Translator, FollowsTheDictionaryOnlyWithAutoTranslate)
{
    auto dictionary = test::OpenDictionary(SampleRows(), kFrench);
    TSampleWindow automatic;
    TSampleWindow manual;
    TIvTranslator a(&automatic);
    TIvTranslator m(&manual);
    // Assigning replaces the whole option set, so the default that makes the other translator
    // follow the dictionary is gone here.
    m.Options = TIvTranslatorOption::ivtoUpdateLocaleProperty;
    int languageChanges = 0;
    m.OnLanguageChange = [&] { ++languageChanges; };
    for (TIvTranslator* t : {&a, &m}) {
        TargetAnyClass(*t, {"Caption"});
        t->SetDictionary(dictionary.get());
        t->Translate();
    }
    EXPECT_EQ(languageChanges, 1);

    dictionary->SetLanguage(kGerman);
    EXPECT_EQ(automatic.windowTitle(), "Einstellungen");
    EXPECT_EQ(manual.windowTitle(), QStringLiteral("Paramètres"));
    // The manual translator is still told of the new language, although it leaves its texts in
    // French.
    EXPECT_EQ(languageChanges, 2);

    dictionary->Close();
    EXPECT_FALSE(a.Active());
    EXPECT_EQ(a.Dictionary(), nullptr);
}

TEST(Translator, DictionaryDestroyedFirstUnbindsItsTranslator)
{
    QWidget window;
    TIvTranslator translator(&window);
    translator.Targets.Add({.ClassName = {}, .PropertyName = "Caption"});
    {
        // The inner block ends the dictionary's life before the translator's. Unless that unbinds
        // the translator, Dictionary() would return a pointer to a destroyed object. As Translate
        // is not called, SetDictionary alone has to set up that link.
        auto dictionary = std::make_unique<test::TMemoryDictionary>(SampleRows());
        translator.SetDictionary(dictionary.get());  // bound, not yet translated
    }
    EXPECT_EQ(translator.Dictionary(), nullptr);
}

TEST(Translator, ContextOfTheWindowClassAndComponentComesFirst)
{
    // Two rows share the native text "Name", so only their context can decide between them.
    // "Cancel" has a single row, from another window class, which serves as the fallback.
    QList<test::TMemoryRow> rows = {
        {.Native = "Name", .Texts = {"", "", "Nom (fenêtre)"}, .Context = "TSampleWindow", .Identifier = "NameLabel"},
        {.Native = "Name", .Texts = {"", "", "Nom"}, .Context = "TOther", .Identifier = ""},
        {.Native = "Cancel", .Texts = {"", "", "Annuler"}, .Context = "TOther", .Identifier = ""},
    };
    auto dictionary = test::OpenDictionary(rows, kFrench, true);
    TSampleWindow window;
    TIvTranslator translator(&window);
    TargetAnyClass(translator, {"Caption"});
    translator.SetDictionary(dictionary.get());
    translator.Translate();
    EXPECT_EQ(window.Label->text(), QStringLiteral("Nom (fenêtre)"));
    EXPECT_EQ(window.Button->text(), "Annuler");  // no row of this window: any context
}

TEST(Translator, WithoutDictionaryOrTargets)
{
    // This half has to run before a dictionary is opened: as the second half shows, Translate
    // takes the process's dictionary when none was set, and then nothing would be raised.
    TSampleWindow window;
    window.setObjectName("SampleWindow");
    TIvTranslator translator(&window);
    TargetAnyClass(translator, {"Caption"});
    EXPECT_EQ(test::MessageOf([&] { translator.Translate(); }),
              test::Raised("No dictionary has been assigned to the translator component (Translator on "
                           "\"SampleWindow\" form)"));

    auto dictionary = test::OpenDictionary(SampleRows(), kFrench);
    TIvTranslator untargeted(&window);
    untargeted.Translate();  // binds the process's dictionary, finds nothing to do
    EXPECT_EQ(untargeted.Dictionary(), dictionary.get());
    // Bound is not the same as active: without targets the translator holds the dictionary but
    // stays inactive.
    EXPECT_FALSE(untargeted.Active());
    EXPECT_EQ(window.windowTitle(), "Settings");
}

TEST(Translator, ListsKeepTheirStateAndHiddenCombosTheirNativeLines)
{
    auto dictionary = test::OpenDictionary(SampleRows(), kFrench);
    QWidget window;
    auto* shown = new QComboBox(&window);
    auto* hidden = new QComboBox(&window);
    for (auto* combo : {shown, hidden}) {
        combo->addItems({"Red", "Green"});
        combo->setCurrentIndex(1);
    }
    // The window itself is never shown, so neither combo box is on screen; the explicit hide() is
    // what sets the two apart.
    hidden->hide();
    auto* sorted = new QListWidget(&window);
    sorted->addItems({"Green", "Red"});  // French sorts them the other way round
    // With sorting on, Qt moves an item as soon as its text changes. A plain walk by row would
    // turn "Green" into "Vert" at row 0, which then moves behind "Red" to row 1; the walk would
    // meet "Vert" again there and never translate "Red".
    sorted->setSortingEnabled(true);
    auto* checks = new QListWidget(&window);
    checks->addItem("Red");
    checks->item(0)->setCheckState(Qt::Checked);

    TIvTranslator translator(&window);
    TargetAnyClass(translator, {"Items"});
    translator.SetDictionary(dictionary.get());
    translator.Translate();
    EXPECT_EQ(shown->itemText(0), "Rouge");
    EXPECT_EQ(shown->currentIndex(), 1);
    EXPECT_EQ(hidden->itemText(0), "Red");
    EXPECT_EQ(sorted->item(0)->text(), "Rouge");
    EXPECT_EQ(sorted->item(1)->text(), "Vert");
    EXPECT_EQ(checks->item(0)->checkState(), Qt::Checked);
}

TEST(Translator, ControlModuleTranslatesFixedCellsAndTreeItems)
{
    auto dictionary = test::OpenDictionary(SampleRows(), kFrench);
    TSampleWindow window;
    new QTreeWidgetItem(window.Tree->topLevelItem(0), QStringList{"Green"});
    window.Tree->setSortingEnabled(true);
    window.Table->setVerticalHeaderLabels({"Green"});
    TIvTranslator translator(&window);
    translator.Targets.Add({.ClassName = "QAbstractItemView", .PropertyName = "Items"});  // ancestors count
    // "Cells" reaches the column and row headers but not the body: "Green" in cell (0, 0) has a
    // dictionary row and still stays native.
    translator.Targets.Add({.ClassName = "QTableWidget", .PropertyName = "Cells"});
    translator.SetDictionary(dictionary.get());
    translator.Translate();
    EXPECT_EQ(window.Tree->topLevelItem(0)->child(0)->text(0), "Vert");
    EXPECT_TRUE(window.Tree->isSortingEnabled());
    EXPECT_EQ(window.Table->horizontalHeaderItem(0)->text(), "Rouge");
    EXPECT_EQ(window.Table->verticalHeaderItem(0)->text(), "Vert");
    EXPECT_EQ(window.Table->item(0, 0)->text(), "Green");  // not a fixed cell
    EXPECT_EQ(window.List->item(0)->text(), "Red");       // QListWidget is no QAbstractItemView target here
}

TEST(Translator, RestrictedPropertyStaysNative)
{
    auto dictionary = test::OpenDictionary(SampleRows(), kFrench);
    TSampleWindow window;
    TIvTranslator translator(&window);
    TargetAnyClass(translator, {"Caption"});
    // Returning false keeps a property native. The handler looks only at the object, so it holds
    // back the label whatever the property is.
    translator.OnRestrictProperty = [&](QObject* o, const QString&) { return o != window.Label; };
    translator.SetDictionary(dictionary.get());
    translator.Translate();
    EXPECT_EQ(window.Label->text(), "Name");
    EXPECT_EQ(window.Button->text(), "Annuler");
}

TEST(Translator, ControlsAndTheWindowTakeTheSizeTheirTranslatedTextsNeed)
{
    // The German port text has 22 characters against 11 in English, and the French one only 10, so
    // the growth has to come with the German pass.
    auto dictionary = test::OpenDictionary({Row("Serial port", "Port série", "Serielle Schnittstelle"),
                                            Row("Port", "Port", "Anschluss")},
                                           kFrench);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* label = new QLabel("Port", &window);
    auto* combo = new QComboBox(&window);
    combo->addItems({"Serial port"});
    layout->addWidget(label);
    layout->addWidget(combo);
    window.show();
    const QSize shown = window.size();

    TIvTranslator translator(&window);
    TargetAnyClass(translator, {"Caption", "Items"});
    translator.SetDictionary(dictionary.get());
    translator.Translate();
    dictionary->SetLanguage(kGerman);
    translator.Translate();
    ASSERT_EQ(combo->itemText(0), "Serielle Schnittstelle");
    // Without another event: the combo box measures its new line and gets the room.
    EXPECT_GE(combo->sizeHint().width(), combo->fontMetrics().horizontalAdvance("Serielle Schnittstelle"));
    // No events are processed between translating and measuring, so the new widths have to be
    // applied within the calls above; a layout request left waiting in the event queue would fail
    // here.
    EXPECT_GE(combo->width(), combo->sizeHint().width());
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_GT(window.width(), shown.width());
}

}  // namespace
}  // namespace ovd

#include "TranslatorTest.moc"
