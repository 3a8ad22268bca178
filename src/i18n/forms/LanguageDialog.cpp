/*
 * Lets the user pick one of the languages of an open dictionary in a modal dialog.
 * IvSelectLanguage creates the dialog, fills its list, has it translated, then fits, sorts,
 * preselects and runs it. Each row carries the index of its language in the dictionary as item
 * data, so neither translating nor sorting the rows breaks the link to the language. The dialog
 * itself only keeps its size and its OK button in step with the list.
 */
#include "i18n/forms/LanguageDialog.h"

#include "i18n/Dictionary.h"
#include "i18n/IvErrors.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageLayout.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ovd {

namespace {

constexpr int kLanguageRole = Qt::UserRole;

QPushButton* MakeButton(QDialog* dialog, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), dialog);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// CheckLevel has one value, so at most one of the two tests applies. The all-languages flag lifts
// the code page test alone; at level ivclSystem a language still has to pass the system test.
bool IsListed(const TIvDictionary& dictionary, const TIvLanguage& language, int flags)
{
    const bool codePageOk = (flags & kLanguageDialogAllLanguages) != 0
        || dictionary.CheckLevel != TIvCheckLevel::ivclCodePage || dictionary.IsCodePageCompatible(language);
    const bool systemOk = dictionary.CheckLevel != TIvCheckLevel::ivclSystem || dictionary.PassesSystemTest(language);
    return codePageOk && systemOk;
}

}  // namespace

TIvLanguageDialog::TIvLanguageDialog() : Translator(this)
{
    setObjectName(QStringLiteral("IvLanguageDialog"));
    setWindowTitle(QStringLiteral("Select Language"));
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setIndentation(19);
    TreeView->setRootIsDecorated(false);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OKButton = MakeButton(this, "OKButton", "OK");
    CancelButton = MakeButton(this, "CancelButton", "Cancel");
    HelpButton = MakeButton(this, "HelpButton", "&Help");
    OKButton->setDefault(true);

    // Sized from the font and the texts, so that no language or font size cuts a caption: the
    // list on the left, the buttons one below the other on the right, all as wide as the widest.
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {OKButton, CancelButton, HelpButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(TreeView, 1);
    layout->addLayout(buttons);
    // Ties the dialog to the size its layout asks for, so FitToFont resizes it by changing the
    // minimum sizes of its parts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FitToFont();
    TreeView->setFocus();

    for (const char* property : {"Hint", "Caption", "Items"})
        Translator.Targets.Add({.ClassName = {}, .PropertyName = QString::fromLatin1(property)});

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // HelpContext is read at the click, because the caller sets it after construction.
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpContext); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, &TIvLanguageDialog::TreeViewDblClick);
    connect(TreeView, &QTreeWidget::itemSelectionChanged, this, &TIvLanguageDialog::UpdateOKButton);
    // No selection signal has come yet, so the initial state is set by hand.
    UpdateOKButton();
}

// Runs once for the empty list and again when the translated rows are in. With characters of 12 x
// 26 pixels the measures double: buttons at least 150 wide, the list at least 322 x 482.
void TIvLanguageDialog::FitToFont()
{
    // The measures the dialog was drawn with at a character of 6 x 13 pixels.
    const QSize character = MessageCharSize(fontMetrics());
    const int margin = MulDiv(8, character.width(), 6);
    layout()->setContentsMargins(margin, margin, margin, margin);
    layout()->setSpacing(MulDiv(7, character.width(), 6));
    for (QPushButton* button : {OKButton, CancelButton, HelpButton})
        button->setMinimumWidth(MulDiv(75, character.width(), 6));
    int widest = 0;
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
        widest = std::max(widest, TreeView->fontMetrics().horizontalAdvance(TreeView->topLevelItem(i)->text(0)));
    // Room for the frame, a vertical scroll bar and the text margins, so the widest row is not cut
    // even when the list scrolls.
    const int chrome = 2 * TreeView->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TreeView)
        + 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, TreeView) + 1);
    TreeView->setMinimumSize(std::max(MulDiv(161, character.width(), 6), widest + chrome),
                             MulDiv(241, character.height(), 13));
    adjustSize();
}

int TIvLanguageDialog::SelectedLanguage() const
{
    const auto selected = TreeView->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->data(0, kLanguageRole).toInt();
}

void TIvLanguageDialog::showEvent(QShowEvent* event)
{
    // Decided at each showing, since the number is not yet known in the constructor.
    HelpButton->setVisible(HelpContext != 0);
    QDialog::showEvent(event);
}

void TIvLanguageDialog::TreeViewDblClick()
{
    const auto selected = TreeView->selectedItems();
    // A double click confirms like OK, but only on a row without children.
    if (!selected.isEmpty() && selected.first()->childCount() == 0)
        accept();
}

void TIvLanguageDialog::UpdateOKButton()
{
    // Confirming needs a language to return.
    OKButton->setEnabled(SelectedLanguage() >= 0);
}

// A 300 x 400 dialog over an 800 x 600 window at (100, 100) goes to (350, 200). Negative results
// become 0, which keeps the title bar of an oversized dialog reachable.
QPoint CentreOver(const QRect& window, const QSize& dialog)
{
    const int left = window.left() + (window.width() - dialog.width()) / 2;
    const int top = window.top() + (window.height() - dialog.height()) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

// Returns false and leaves language as it was when the user cancels. Without a form the dialog is
// centred on the primary screen.
bool IvSelectLanguage(QWidget* form, TIvDictionary* dictionary, const QString& caption, int flags,
                      int helpContext, int& language)
{
    if (!dictionary || !dictionary->GetActive())
        throw EIvMulti(QStringLiteral("Dictionary is not open\n\rYou must open the dictionary before you can change the language"));
    // Runs on each way out from here, exceptions included, and removes every override cursor, also
    // those set before the call.
    const auto restoreCursor = qScopeGuard([] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    TIvLanguageDialog dialog;
    dialog.HelpContext = helpContext;
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.Translator.SetDictionary(dictionary);
    if ((flags & kLanguageDialogNativeNames) == 0)
        dialog.Translator.Targets.Add({.ClassName = {}, .PropertyName = QStringLiteral("Items")});

    const int count = dictionary->GetLanguageCount();
    // A neutral native language is only the key of the rows, not a language to pick.
    const int first = count > 0 && dictionary->GetLanguageInfo(0).PrimaryId == 0 ? 1 : 0;
    for (int i = first; i < count; ++i) {
        const TIvLanguage l = dictionary->GetLanguageInfo(i);
        if (!IsListed(*dictionary, l, flags))
            continue;
        auto* node = new QTreeWidgetItem(dialog.TreeView);
        node->setText(0, (flags & kLanguageDialogNativeNames) != 0 ? l.NativeName : l.EnglishName);
        // Rows can be fewer than languages: if 0 is neutral and 2 is not listed, the rows carry 1
        // and 3.
        node->setData(0, kLanguageRole, i);
    }
    // The rows must exist before they are translated, and be translated before they are measured
    // and sorted, since both depend on the final text.
    dialog.Translator.Translate();
    dialog.FitToFont();
    dialog.TreeView->sortItems(0, Qt::AscendingOrder);
    for (int i = 0; i < dialog.TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = dialog.TreeView->topLevelItem(i);
        // After sorting, a row's position says nothing about its language, so the stored index is
        // compared. If the current language is not listed, this loop selects no row.
        if (node->data(0, kLanguageRole).toInt() == dictionary->CurrentLanguageIndex()) {
            dialog.TreeView->setCurrentItem(node);
            break;
        }
    }
    if ((flags & kLanguageDialogKeepPosition) == 0) {
        const QRect over = form ? form->frameGeometry() : QGuiApplication::primaryScreen()->geometry();
        dialog.move(CentreOver(over, dialog.frameGeometry().size()));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.SelectedLanguage() < 0)
        return false;
    language = dialog.SelectedLanguage();
    return true;
}

}  // namespace ovd
