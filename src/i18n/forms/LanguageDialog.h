#pragma once
// The language dialog: lists the dictionary's languages that the system can show, in the
// current language's names, and returns the index of the one the user picks. It changes nothing.

#include "i18n/forms/Translator.h"

#include <QDialog>
#include <QPoint>
#include <QRect>

class QPushButton;
class QTreeWidget;

namespace ovd {

// Flags of IvSelectLanguage.
constexpr int kLanguageDialogAllLanguages = 0x1;  // skip the code-page test
constexpr int kLanguageDialogNativeNames = 0x2;
constexpr int kLanguageDialogKeepPosition = 0x4;

class TIvLanguageDialog : public QDialog {
    Q_OBJECT
public:
    TIvLanguageDialog();

    QTreeWidget* TreeView;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    TIvTranslator Translator;
    int HelpContext = 0;

    // The language index of the selected node; -1 when none is selected.
    int SelectedLanguage() const;
    // Sizes the list and the buttons for the font and the texts shown now.
    void FitToFont();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TreeViewDblClick();
    void UpdateOKButton();
};

// True, with Language set, when the user confirms a language; Language is left alone otherwise.
bool IvSelectLanguage(QWidget* form, TIvDictionary* dictionary, const QString& caption, int flags,
                      int helpContext, int& language);

// Top-left of a dialog centred over a window, divisions truncated, never above or left of 0.
QPoint CentreOver(const QRect& window, const QSize& dialog);

}  // namespace ovd
