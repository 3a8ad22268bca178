/*
 * Checks how the base form translates its windows, shows temperature units in captions, opens
 * non-modal messages and treats Escape. A form is built with English texts, and CreateForm then
 * translates it through the dictionary that the application's main form brings, so the main form
 * has to be set first. Captions hold "dC" as a placeholder that becomes the user's degree unit
 * after translation. The main form and the temperature scale are shared by the whole process, so
 * each test that sets one relies on the fixture or a scope guard to put it back.
 */
#include "forms/MultilingualFrm.h"

#include "core/TemperatureScale.h"

#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/LongTexts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::kFrench;
using test::kGerman;
using test::Row;

// Must differ from 0, which is what a form reads when its help contexts were not set.
constexpr int kSampleHelpContext = 120;

// A window of the program with one control of each kind the base form translates.
class TSampleForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TSampleForm(QWidget* parent = nullptr) : TMultilingualForm(parent)
    {
        // The texts are the dictionary's native keys, so each has to match a row of FormRows to
        // the letter.
        setWindowTitle("Settings");
        Button = new QPushButton("Cancel", this);
        Button->setToolTip("Close the window");
        Tabs = new QTabWidget(this);
        Tabs->addTab(new QWidget, "General");
        List = new QListWidget(this);
        List->addItem("Red");
        Combo = new QComboBox(this);
        Combo->addItem("Red");
        Tree = new QTreeWidget(this);
        // The item adds itself to the tree given as its parent, which then owns it.
        new QTreeWidgetItem(Tree, QStringList{"Red"});
        Table = new QTableWidget(1, 1, this);
        Table->setHorizontalHeaderLabels({"Red"});
        Files = new QFileDialog(this, "Open log");
        Files->setNameFilters({"Text files (*.txt)"});
        Child = new QDialog(this);
        ChildLabel = new QLabel("Cancel", Child);
        // Runs while the translation is still in progress, the one moment at which Translating()
        // can be seen true from outside the base form.
        Translator().OnAfterTranslate = [this](TIvTranslator&) { SawTranslating = Translating(); };
    }

    QPushButton* Button;
    QTabWidget* Tabs;
    QListWidget* List;
    QComboBox* Combo;
    QTreeWidget* Tree;
    QTableWidget* Table;
    QFileDialog* Files;
    QDialog* Child;
    QLabel* ChildLabel;
    bool SawTranslating = false;
    int AfterTranslateCalls = 0;

protected:
    void SetHelpContexts() override { SetHelpContext(this, kSampleHelpContext); }
    // Counts the calls, so that a test can tell one translation at creation from none or two.
    void AfterTranslate() override { ++AfterTranslateCalls; }
};

// The program's main window: it brings the dictionary.
class TSampleMainForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TSampleMainForm(TIvDictionary* dictionary) : FDictionary(dictionary) { setWindowTitle("Settings"); }
    TIvDictionary* OwnDictionary() const override { return FDictionary; }

private:
    TIvDictionary* FDictionary;
};

// Each row gives the native text, the French and, where there is a third argument, the German. A
// test that switches to German may look only at rows that have one.
QList<test::TMemoryRow> FormRows()
{
    return {Row("Settings", QStringLiteral("Paramètres"), "Einstellungen"),
            Row("Cancel", "Annuler", "Abbrechen"),
            Row("Close the window", QStringLiteral("Fermer la fenêtre")),
            Row("General", QStringLiteral("Général"), "Allgemein"),
            Row("Red", "Rouge", "Rot"),
            Row("Open log", "Ouvrir le journal"),
            Row("Text files (*.txt)", "Fichiers texte (*.txt)")};
}

class MultilingualForm : public testing::Test {
protected:
    // The main forms are locals of the tests, so the application must not keep a pointer to one.
    void TearDown() override { SetApplicationMainForm(nullptr); }
};

TEST_F(MultilingualForm, TranslatesOnceWhenCreatedThroughTheMainWindowsDictionary)
{
    auto dictionary = test::OpenDictionary(FormRows(), kFrench);
    // Before the main window exists, the main window itself uses its own dictionary.
    auto main = CreateForm<TSampleMainForm>(dictionary.get());
    // No application main form is set yet, so this title can only come from the form's own
    // OwnDictionary().
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Paramètres"));
    SetApplicationMainForm(main.get());

    auto form = CreateForm<TSampleForm>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Paramètres"));
    EXPECT_EQ(form->Button->text(), "Annuler");
    EXPECT_EQ(form->Button->toolTip(), QStringLiteral("Fermer la fenêtre"));
    EXPECT_EQ(form->Tabs->tabText(0), QStringLiteral("Général"));
    EXPECT_EQ(form->List->item(0)->text(), "Rouge");
    EXPECT_EQ(form->Combo->itemText(0), "Rouge");
    EXPECT_EQ(form->Files->windowTitle(), "Ouvrir le journal");
    EXPECT_EQ(form->Files->nameFilters(), QStringList({"Fichiers texte (*.txt)"}));
    // Not targets of the base form; a child window is created and translated on its own.
    EXPECT_EQ(form->Tree->topLevelItem(0)->text(0), "Red");
    EXPECT_EQ(form->Table->horizontalHeaderItem(0)->text(), "Red");
    EXPECT_EQ(form->ChildLabel->text(), "Cancel");

    // The flag was up during the translation and is down again once CreateForm has returned.
    EXPECT_TRUE(form->SawTranslating);
    EXPECT_FALSE(form->Translating());
    EXPECT_EQ(form->AfterTranslateCalls, 1);
    EXPECT_EQ(HelpContextOf(form.get()), kSampleHelpContext);

    // A change of language reaches the window when its owner translates it again.
    dictionary->SetLanguage(kGerman);
    // Switching the dictionary does not touch the window, which keeps its French until Translate()
    // runs.
    EXPECT_EQ(form->Button->text(), "Annuler");
    form->Translator().Translate();
    // "Annuler" is no key of the dictionary, so the translator has to go back to the native
    // "Cancel" to find "Abbrechen".
    EXPECT_EQ(form->Button->text(), "Abbrechen");
    EXPECT_EQ(form->Tabs->tabText(0), "Allgemein");
}

TEST_F(MultilingualForm, ClosedDictionaryLeavesTheTextsButSetsHelpContexts)
{
    // Constructed directly and never opened. It does hold a row for "Settings", so the unchanged
    // title below comes from the closed state and not from a missing row.
    test::TMemoryDictionary closed(FormRows());
    TSampleMainForm main(&closed);
    SetApplicationMainForm(&main);
    auto form = CreateForm<TSampleForm>();
    EXPECT_EQ(form->windowTitle(), "Settings");
    EXPECT_EQ(form->AfterTranslateCalls, 0);
    EXPECT_EQ(HelpContextOf(form.get()), kSampleHelpContext);
}

TEST_F(MultilingualForm, UnderAThirdKindOfMainWindowNothingIsTranslated)
{
    auto dictionary = test::OpenDictionary(FormRows(), kFrench);
    // TSampleForm does not override OwnDictionary(), so as main window it offers no dictionary of
    // its own.
    TSampleForm third;
    SetApplicationMainForm(&third);
    auto form = CreateForm<TSampleForm>();
    EXPECT_EQ(form->windowTitle(), "Settings");
    // Unlike under a closed dictionary, even the help contexts are left unset here.
    EXPECT_EQ(HelpContextOf(form.get()), 0);
}

TEST_F(MultilingualForm, EachDcOfACaptionReadsInTheUsersDegreeUnit)
{
    // The guard restores the scale however the test ends, including an early return from a failed
    // assertion.
    const auto reset = qScopeGuard([] { ResetTemperatureScale(); });
    // The placeholder counts only where no letter touches it: brackets, slashes, spaces, a comma
    // and the ends of the text all bound it. In "AddCell" the letters "dC" stand between "d" and
    // "e", so they stay. "Low dC, high dC" shows that each occurrence is replaced, not just the
    // first.
    const struct {
        std::uint8_t Scale;
        const char* Caption;
        QString Shown;
    } cases[] = {
        {TTemperatureScale::kCelsius, "Battery Temp (dC)", QStringLiteral("Battery Temp (°C)")},
        {TTemperatureScale::kFahrenheit, "Battery Temp (dC)", QStringLiteral("Battery Temp (°F)")},
        {TTemperatureScale::kFahrenheit, "Slope (mV/dC/Cell)", QStringLiteral("Slope (mV/°F/Cell)")},
        {TTemperatureScale::kFahrenheit, "dC", QStringLiteral("°F")},
        {TTemperatureScale::kFahrenheit, "Low dC, high dC", QStringLiteral("Low °F, high °F")},
        // Inside a word it is no unit; a caption in degrees already stays.
        {TTemperatureScale::kFahrenheit, "AddCell OddCount", QStringLiteral("AddCell OddCount")},
        {TTemperatureScale::kCelsius, "Low 5°C", QStringLiteral("Low 5°C")},
    };
    for (const auto& c : cases) {
        GetTemperatureScale().SetScale(c.Scale);
        // The captions are narrow literals and one holds a degree sign, which takes two bytes in
        // UTF-8, hence the explicit decoding.
        EXPECT_EQ(TMultilingualForm::FixDegreeSign(QString::fromUtf8(c.Caption)), c.Shown) << c.Caption;
    }
}

// A page's temperature captions as they are made: "dC", the form of the dictionary's texts.
class TDegreeForm : public TMultilingualForm {
    Q_OBJECT
public:
    TDegreeForm()
    {
        Label = new QLabel("Battery Temp (dC)", this);
        Box = new QGroupBox("Aux (dC)", this);
        // A child of the group box and not of the form, so the captions have to be sought at every
        // depth.
        Unit = new QLabel("dC", Box);
        Button = new QPushButton("Cancel", this);
    }
    QLabel* Label;
    QGroupBox* Box;
    QLabel* Unit;
    QPushButton* Button;
};

TEST_F(MultilingualForm, CaptionsAreTranslatedThenShowTheUsersDegreeUnit)
{
    // Set before the form is created, because CreateForm already fixes the captions.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    const auto reset = qScopeGuard([] { ResetTemperatureScale(); });
    QList<test::TMemoryRow> rows = FormRows();
    // The French text keeps "dC" as well. The lookup therefore has to come first, with the native
    // key; with the unit put in first, "Battery Temp (°F)" would match no row.
    rows << Row("Battery Temp (dC)", QStringLiteral("Temp. batterie (dC)"));
    auto dictionary = test::OpenDictionary(rows, kFrench);
    TSampleMainForm main(dictionary.get());
    SetApplicationMainForm(&main);
    auto form = CreateForm<TDegreeForm>();
    EXPECT_EQ(form->Label->text(), QStringLiteral("Temp. batterie (°F)"));
    // "Aux (dC)" has no row, so it stays in English but still gets the unit.
    EXPECT_EQ(form->Box->title(), QStringLiteral("Aux (°F)"));
    EXPECT_EQ(form->Unit->text(), QStringLiteral("°F"));
    EXPECT_EQ(form->Button->text(), "Annuler");
}

// A window made in English, translated again into the longer texts and back, its scale switched
// between and with the languages: each caption translates from its text and shows the unit of now.
TEST_F(MultilingualForm, FixedCaptionsTranslateAgainAndFollowTheScale)
{
    const auto reset = qScopeGuard([] { ResetTemperatureScale(); });
    GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
    // There is no row for the bare "dC", so the Unit label keeps its text in both languages and
    // changes only with the scale.
    auto dictionary = test::OpenDictionary(test::LongerTextRows({"Battery Temp (dC)", "Aux (dC)", "Cancel"}),
                                           test::kEnglish);
    TSampleMainForm main(dictionary.get());
    SetApplicationMainForm(&main);
    auto form = CreateForm<TDegreeForm>();
    const auto shown = [&form] {
        return QStringList{form->Label->text(), form->Box->title(), form->Unit->text(), form->Button->text()};
    };
    const QString longer = test::kLongerText;
    // The comparisons below start from captions that no longer contain "dC", so neither a
    // translation nor a change of unit can work from the text on display.
    ASSERT_EQ(shown(), (QStringList{"Battery Temp (°C)", "Aux (°C)", "°C", "Cancel"}));

    struct TStep {
        const char* Name;
        int Language;
        std::uint8_t Scale;
        bool Translated;  // else the owner only fixes the captions again, as after a change of scale
        QStringList Shown;
    };
    // The steps change the language alone, the scale alone and both at once. From "back in F" to
    // "longer again in C", for example, "Battery Temp (°F)" must become "Battery Temp (°C)" plus
    // the longer ending. That works only from the kept source "Battery Temp (dC)". Order matters,
    // as each step starts from the captions the one before it left.
    const TStep steps[] = {
        {"longer", kFrench, TTemperatureScale::kCelsius, true,
         {"Battery Temp (°C)" + longer, "Aux (°C)" + longer, "°C", "Cancel" + longer}},
        {"longer in F", kFrench, TTemperatureScale::kFahrenheit, false,
         {"Battery Temp (°F)" + longer, "Aux (°F)" + longer, "°F", "Cancel" + longer}},
        {"back in F", test::kEnglish, TTemperatureScale::kFahrenheit, true,
         {"Battery Temp (°F)", "Aux (°F)", "°F", "Cancel"}},
        {"longer again in C", kFrench, TTemperatureScale::kCelsius, true,
         {"Battery Temp (°C)" + longer, "Aux (°C)" + longer, "°C", "Cancel" + longer}},
        {"back in C", test::kEnglish, TTemperatureScale::kCelsius, true,
         {"Battery Temp (°C)", "Aux (°C)", "°C", "Cancel"}},
        {"in F", test::kEnglish, TTemperatureScale::kFahrenheit, false,
         {"Battery Temp (°F)", "Aux (°F)", "°F", "Cancel"}},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        // The locale, which chooses the scale, changes before the window is translated again.
        GetTemperatureScale().SetScale(step.Scale);
        if (step.Translated) {
            dictionary->SetLanguage(step.Language);
            form->Translator().Translate();
        } else {
            // No lookup happens on this path: the caption keeps its present language and only the
            // unit is renewed.
            form->FixDegreeSigns();
        }
        EXPECT_EQ(shown(), step.Shown);
    }
    // A caption that code sets anew is its own source from then on.
    form->Label->setText("Room (dC)");
    // The last step left the scale at Fahrenheit. The remembered "Battery Temp (dC)" must give way
    // to the new text, or this call would bring the old caption back.
    form->FixDegreeSigns();
    EXPECT_EQ(form->Label->text(), QStringLiteral("Room (°F)"));
}

TEST_F(MultilingualForm, NonModalMessagesStayOnTopAndFreeOnlyThemselves)
{
    auto dictionary = test::OpenDictionary({Row("Information", "Information (fr)")}, kFrench);
    TSampleMainForm main(dictionary.get());
    SetApplicationMainForm(&main);
    // With an empty title the box takes the name of its kind, "Information", which is then
    // translated. The second box gives "Notice", which has no row here and so shows unchanged.
    QPointer<TIvMessageForm> first = ShowNonModalMessage("Poll done", {}, TMsgDlgType::mtInformation);
    QPointer<TIvMessageForm> second = ShowNonModalMessage("Log uploaded", "Notice", TMsgDlgType::mtWarning);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(first->windowTitle(), "Information (fr)");
    EXPECT_EQ(second->windowTitle(), "Notice");

    first->DefaultButton()->click();
    // The click only schedules the deletion. No event loop runs in the test, so the deferred
    // delete has to be delivered by hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());

    second->close();  // closed by the window manager it goes as well
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

// A form embedded in another window (a browser window's contents, a device page) is no dialog of
// its own: Escape there must not hide it, while a form that is a window still closes on Escape.
TEST_F(MultilingualForm, EscapeInAnEmbeddedFormLeavesItShown)
{
    QWidget window;
    auto* embedded = new TSampleForm(&window);
    // A dialog is a window even when it has a parent; this flag turns it into a plain child. It is
    // set before the window is shown, so that both appear together.
    embedded->setWindowFlags(Qt::Widget);
    window.show();
    ASSERT_TRUE(embedded->isVisible());
    // The key goes to a child control and reaches the form by passing up from the tree, as it does
    // when the user works in the control.
    QTest::keyClick(embedded->Tree, Qt::Key_Escape);
    EXPECT_TRUE(embedded->isVisible());

    TSampleForm dialog;
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());
    QTest::keyClick(dialog.Tree, Qt::Key_Escape);
    // The dialog is only hidden, not deleted, so its result can still be read.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace ovd

#include "MultilingualFormTest.moc"
