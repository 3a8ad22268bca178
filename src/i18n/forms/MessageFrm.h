#pragma once
// The program's own message box: built in code, laid out from the message font, with its caption
// and buttons translated by its own translator and, in the translated flavour, its message too.

#include "i18n/forms/Translator.h"

#include <QDialog>
#include <QFlags>
#include <QString>
#include <array>

class QLabel;
class QPushButton;

namespace ovd {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Bit n is the button numbered n; the buttons are placed in this order from left to right.
enum class TMsgDlgBtn {
    mbYes = 0x001,
    mbNo = 0x002,
    mbOK = 0x004,
    mbCancel = 0x008,
    mbAbort = 0x010,
    mbRetry = 0x020,
    mbIgnore = 0x040,
    mbAll = 0x080,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// Modal results, as the callers compare them.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

// The base of the runtime's own windows.
class TIvMLForm : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

class TIvMessageForm : public TIvMLForm {
    Q_OBJECT
public:
    TIvMessageForm(const QString& msg, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                   TIvDictionary* dictionary, bool translateMessage);

    TIvTranslator& Translator() { return FTranslator; }
    QLabel* Message() const { return FMessage; }
    QPushButton* Button(TMsgDlgBtn button) const;
    QPushButton* DefaultButton() const { return FDefaultButton; }
    // The button that Escape presses; none when the set has no Cancel, No or OK.
    QPushButton* EscapeButton() const { return FEscapeButton; }
    int HelpContext = 0;

    // Closing the box without a button gives the cancel result.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TIvTranslator FTranslator;
    QLabel* FMessage = nullptr;
    QString FMessageText;  // as given or translated, before its line breaks are made one kind
    std::array<QPushButton*, 11> FButtons{};
    QPushButton* FDefaultButton = nullptr;
    QPushButton* FEscapeButton = nullptr;
};

}  // namespace ovd
