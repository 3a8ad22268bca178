/*
 * Drives the language dialog the way a user would and checks what it shows and returns. Most cases
 * open an in-memory dictionary and go through Select, which queues a callback and then blocks in
 * IvSelectLanguage. The callback runs inside the modal loop, copies the dialog's state into TShown
 * and lets the case's own lambda press a button. Once the call has returned, the case compares
 * that copy and the language it was given back. The refusal of a closed dictionary and the
 * centring arithmetic are checked directly, without a window.
 */
#include "i18n/forms/LanguageDialog.h"

#include "i18n/ErrorMessage.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/ModalSafety.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::kEnglish;
using test::kFrench;
using test::kGerman;
using test::kRussian;
using test::Row;

// The keys are language names and the dialog's own captions. No row exists for Russian, so its
// name shows untranslated where a case lists it.
QList<test::TMemoryRow> LanguageRows()
{
    return {Row("English", "Anglais"), Row("French", QStringLiteral("Français")), Row("German", "Allemand"),
            Row("Select Language", "Choisir la langue"), Row("Cancel", "Annuler")};
}

// Values copied while the dialog is open, so that a case can check them after the modal call
// without touching the dialog.
struct TShown {
    QString Title;
    QStringList Names;
    // Dictionary index kept in each item's user data, in the same order as Names.
    QList<int> Indexes;
    QString Selected;
    bool OkEnabled = false;
    bool HelpVisible = false;
};

// Runs the dialog; Act sees it while it is shown and closes it.
bool Select(TIvDictionary* dictionary, int flags, int helpContext, int& language, TShown& shown,
            const std::function<void(TIvLanguageDialog&)>& act)
{
    // Queued before the modal call because that call does not return until the dialog closes.
    // Capturing by reference is fine: Select is still on the stack while the callback runs.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TIvLanguageDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda. The modal call goes on, and the safety timer
        // below ends it.
        ASSERT_NE(dialog, nullptr);
        shown.Title = dialog->windowTitle();
        for (int i = 0; i < dialog->TreeView->topLevelItemCount(); ++i) {
            shown.Names << dialog->TreeView->topLevelItem(i)->text(0);
            shown.Indexes << dialog->TreeView->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        }
        const auto selected = dialog->TreeView->selectedItems();
        shown.Selected = selected.isEmpty() ? QString() : selected.first()->text(0);
        shown.OkEnabled = dialog->OKButton->isEnabled();
        shown.HelpVisible = dialog->HelpButton->isVisible();
        act(*dialog);
    });
    // Must live across the modal call; it closes a dialog that act left open.
    const test::TModalSafety safety;
    return IvSelectLanguage(nullptr, dictionary, {}, flags, helpContext, language);
}

TEST(LanguageDialog, ListsTranslatesSortsAndPreselects)
{
    auto dictionary = test::OpenDictionary(LanguageRows(), kFrench);
    // No language has index -5, so a value the dialog did not write can be told from one it did.
    int language = -5;
    TShown shown;
    // Confirming without moving returns the current language.
    EXPECT_TRUE(Select(dictionary.get(), 0, 0, language, shown, [](auto& d) { d.OKButton->click(); }));
    EXPECT_EQ(language, kFrench);
    EXPECT_EQ(shown.Title, "Choisir la langue");
    // Neutral language 0 is never listed; Russian's code page is not the system's.
    EXPECT_EQ(shown.Names, QStringList({"Allemand", "Anglais", QStringLiteral("Français")}));
    // The order follows the translated names: Allemand is 3, Anglais 1, Français 2. The item data
    // is what ties a sorted row back to its language.
    EXPECT_EQ(shown.Indexes, QList<int>({kGerman, kEnglish, kFrench}));
    EXPECT_EQ(shown.Selected, QStringLiteral("Français"));
    EXPECT_TRUE(shown.OkEnabled);
    // Help context 0 hides the Help button; the next case passes 7 and sees it.
    EXPECT_FALSE(shown.HelpVisible);
}

TEST(LanguageDialog, FlagsListEveryLanguageInItsNativeName)
{
    auto dictionary = test::OpenDictionary(LanguageRows(), kEnglish);
    int language = -5;
    TShown shown;
    const int flags = kLanguageDialogAllLanguages | kLanguageDialogNativeNames;
    EXPECT_FALSE(Select(dictionary.get(), flags, 7, language, shown, [](auto& d) { d.CancelButton->click(); }));
    // Cancelling must leave the caller's variable as it was.
    EXPECT_EQ(language, -5);
    // Sorted by native name, Deutsch, English, Français, Русский give 3, 1, 2, 4. Russian appears
    // because the flag lifts the code page restriction.
    EXPECT_EQ(shown.Indexes, QList<int>({kGerman, kEnglish, kFrench, kRussian}));
    EXPECT_EQ(shown.Names.first(), "Deutsch");
    EXPECT_TRUE(shown.HelpVisible);
}

TEST(LanguageDialog, OkStaysDisabledUntilALanguageIsSelected)
{
    auto dictionary = test::OpenDictionary(LanguageRows(), kFrench);
    // English and Russian pass the system test, French does not: the current language is not listed.
    dictionary->CheckLevel = TIvCheckLevel::ivclSystem;
    dictionary->LocaleProvider.Installed = {1251};
    int language = -5;
    TShown shown;
    EXPECT_TRUE(Select(dictionary.get(), 0, 0, language, shown, [](TIvLanguageDialog& d) {
        d.OKButton->click();  // disabled: nothing happens
        d.TreeView->setCurrentItem(d.TreeView->topLevelItem(0));
        // Emitted by hand in place of a mouse double click, which accepts the dialog as OK would.
        // The row is made current first, as a real click would do.
        emit d.TreeView->itemDoubleClicked(d.TreeView->topLevelItem(0), 0);
    }));
    EXPECT_TRUE(shown.Selected.isEmpty());
    EXPECT_FALSE(shown.OkEnabled);
    EXPECT_EQ(shown.Names, QStringList({"Anglais", "Russian"}));
    // Row 0 is Anglais, so the double click returns index 1.
    EXPECT_EQ(language, kEnglish);
}

TEST(LanguageDialog, RefusesAClosedDictionary)
{
    // Built directly, not through OpenDictionary, so it stays closed. The call must raise before
    // showing a window, as nothing here would close one.
    test::TMemoryDictionary dictionary(LanguageRows());
    int language = 0;
    EXPECT_EQ(test::MessageOf([&] { IvSelectLanguage(nullptr, &dictionary, {}, 0, 0, language); }),
              test::Raised("Dictionary is not open\n\rYou must open the dictionary before you can change the language"));
}

TEST(LanguageDialog, CentresOverTheWindowButNeverOffTheTopLeft)
{
    // Half the difference is added to each corner and rounded down: (401 - 256) / 2 gives 72 and
    // (300 - 257) / 2 gives 21.
    EXPECT_EQ(CentreOver(QRect(100, 50, 401, 300), QSize(256, 257)), QPoint(100 + 72, 50 + 21));
    // Centring would give x = 10 - 78 = -68 and y = -78; both are held at 0.
    EXPECT_EQ(CentreOver(QRect(10, 0, 100, 100), QSize(256, 257)), QPoint(0, 0));
    // Each axis is limited separately: x = -300 + 25 is held at 0, while y = (600 - 100) / 2 = 250
    // stands.
    EXPECT_EQ(CentreOver(QRect(-300, 0, 100, 600), QSize(50, 100)), QPoint(0, 250));
}

TEST(LanguageDialog, SizedFromTheFontAndTheTexts)
{
    auto rows = LanguageRows();
    rows << Row("German", QStringLiteral("Allemand (une langue au nom bien plus long que les autres)"));
    auto dictionary = test::OpenDictionary(rows, kFrench);
    for (const int points : {9, 11, 16}) {
        QFont font = QApplication::font();
        font.setPointSize(points);
        // The font is application-wide, so it is put back after each size, or later cases would
        // run with it.
        const QFont saved = QApplication::font();
        QApplication::setFont(font);
        QSize size;
        int language = -5;
        TShown shown;
        // A non-zero help context brings up the Help button, so that all three buttons can be
        // measured.
        Select(dictionary.get(), 0, 7, language, shown, [&](TIvLanguageDialog& d) {
            size = d.size();
            for (QPushButton* button : {d.OKButton, d.CancelButton, d.HelpButton}) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << points << button->text().toStdString();
                EXPECT_GE(button->height(), button->sizeHint().height()) << points;
            }
            EXPECT_EQ(d.OKButton->width(), d.CancelButton->width());
            EXPECT_LT(d.OKButton->y(), d.CancelButton->y());
            EXPECT_LT(d.CancelButton->y(), d.HelpButton->y());
            for (int i = 0; i < d.TreeView->topLevelItemCount(); ++i) {
                const QString text = d.TreeView->topLevelItem(i)->text(0);
                // The viewport is compared, not the tree, because the frame takes part of the
                // tree's width.
                EXPECT_GE(d.TreeView->viewport()->width(), d.TreeView->fontMetrics().horizontalAdvance(text))
                    << points << text.toStdString();
            }
            d.CancelButton->click();
        });
        QApplication::setFont(saved);
        // A default QSize has height -1, so this fails if the callback did not run.
        EXPECT_GT(size.height(), 0);
    }
}

}  // namespace
}  // namespace ovd
