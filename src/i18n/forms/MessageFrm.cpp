/*
 * Builds a message box from two tables, one for the message types and one for the buttons, and
 * answers its keys. The constructor first sets up the translator, then measures the text, has
 * LayOutMessageBox compute the rectangles and creates the widgets in them. The texts are replaced
 * later, when the owner of the box runs the translator. Buttons close the box with the result in
 * their row, except Help, and the default and escape buttons chosen at the end of the constructor
 * serve keyPressEvent.
 */
#include "i18n/forms/MessageFrm.h"

#include "i18n/Dictionary.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageLayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <bit>
#include <optional>

namespace ovd {

namespace {

struct TTypeRow {
    const char* Caption;  // none: the application's title
    QStyle::StandardPixmap Icon;
    bool HasIcon;
};

// Indexed by the value of TMsgDlgType, so the rows must stay in the order of its enumerators.
constexpr TTypeRow kTypes[] = {
    {.Caption = "Warning", .Icon = QStyle::SP_MessageBoxWarning, .HasIcon = true},
    {.Caption = "Error", .Icon = QStyle::SP_MessageBoxCritical, .HasIcon = true},
    {.Caption = "Information", .Icon = QStyle::SP_MessageBoxInformation, .HasIcon = true},
    {.Caption = "Confirm", .Icon = QStyle::SP_MessageBoxQuestion, .HasIcon = true},
    {.Caption = nullptr, .Icon = QStyle::SP_CustomBase, .HasIcon = false},
};

struct TButtonRow {
    TMsgDlgBtn Button;
    const char* Name;
    const char* Caption;
    int Result;
};

// The row order is the placing order from left to right. Each Button must be a single bit, since
// its bit number is also its slot in FButtons.
constexpr TButtonRow kButtons[] = {
    {.Button = TMsgDlgBtn::mbYes, .Name = "Yes", .Caption = "&Yes", .Result = mrYes},
    {.Button = TMsgDlgBtn::mbNo, .Name = "No", .Caption = "&No", .Result = mrNo},
    {.Button = TMsgDlgBtn::mbOK, .Name = "OK", .Caption = "OK", .Result = mrOk},
    {.Button = TMsgDlgBtn::mbCancel, .Name = "Cancel", .Caption = "Cancel", .Result = mrCancel},
    {.Button = TMsgDlgBtn::mbAbort, .Name = "Abort", .Caption = "&Abort", .Result = mrAbort},
    {.Button = TMsgDlgBtn::mbRetry, .Name = "Retry", .Caption = "&Retry", .Result = mrRetry},
    {.Button = TMsgDlgBtn::mbIgnore, .Name = "Ignore", .Caption = "&Ignore", .Result = mrIgnore},
    {.Button = TMsgDlgBtn::mbAll, .Name = "All", .Caption = "&All", .Result = mrAll},
    {.Button = TMsgDlgBtn::mbNoToAll, .Name = "NoToAll", .Caption = "N&o to All", .Result = mrNoToAll},
    {.Button = TMsgDlgBtn::mbYesToAll, .Name = "YesToAll", .Caption = "Y&es to All", .Result = mrYesToAll},
    {.Button = TMsgDlgBtn::mbHelp, .Name = "Help", .Caption = "&Help", .Result = mrNone},
};

// The bit number of a button: mbCancel = 0x008 gives 3. An empty value would give 32, far outside
// FButtons.
int IndexOf(TMsgDlgBtn button)
{
    return std::countr_zero(static_cast<unsigned>(button));
}

// The first button of the list that is in the set.
std::optional<TMsgDlgBtn> FirstIn(TMsgDlgButtons buttons, std::initializer_list<TMsgDlgBtn> choices)
{
    // The order of the choices is the priority, whatever the order of the bits.
    for (TMsgDlgBtn b : choices)
        if (buttons.testFlag(b))
            return b;
    return std::nullopt;
}

}  // namespace

TIvMessageForm::TIvMessageForm(const QString& msg, const QString& caption, TMsgDlgType type,
                               TMsgDlgButtons buttons, TIvDictionary* dictionary, bool translateMessage)
    : FTranslator(this)
{
    FTranslator.SetDictionary(dictionary);
    // An empty class name matches every class, so the captions of all controls are targets;
    // OnRestrictProperty then takes the message label out.
    FTranslator.Targets.Add({.ClassName = {}, .PropertyName = QStringLiteral("Caption")});
    // The message is translated here rather than by the walk, so that the label always shows it
    // with one kind of line break while the dictionary is asked for the text as given.
    FTranslator.OnRestrictProperty = [this](QObject* object, const QString&) { return object != FMessage; };
    if (translateMessage)
        FTranslator.OnAfterTranslate = [this](TIvTranslator& translator) {
            // The raw text is kept apart from the label, whose line breaks are already changed and
            // might not match a dictionary entry.
            FMessageText = translator.TranslateText(FMessage, QStringLiteral("Caption"), FMessageText);
            FMessage->setText(OneKindOfLineBreak(FMessageText));
        };

    // Must come before the metrics are taken, as the whole layout is derived from this font.
    setFont(QApplication::font("QMessageBox"));
    const TTypeRow& typeRow = kTypes[static_cast<int>(type)];
    const QFontMetrics metrics(font());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The box is sized for the text it will show, which the dictionary may still change.
    const QString shown = OneKindOfLineBreak(dictionary ? dictionary->Translate(msg) : msg);
    // The text wraps at half the screen width, 960 on a screen 1920 wide. The height of 0 does not
    // limit the result, since boundingRect returns the space the text really needs.
    const QSize text = metrics
                           .boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                         Qt::TextWordWrap | Qt::TextExpandTabs, shown)
                           .size();
    // Counts the bits of the eleven known buttons: Yes, No and Cancel give 0x00B, so 3. The loop
    // below takes one rectangle for each button it creates, so this count must agree with the rows
    // of kButtons.
    const int count = static_cast<int>(std::popcount(static_cast<unsigned>(buttons.toInt()) & 0x7FF));
    const TMessageLayout layout = LayOutMessageBox(MessageCharSize(metrics), text, typeRow.HasIcon, count, screen);

    setFixedSize(layout.Client);
    move(layout.Position);
    // A caption given by the caller wins over the name of the type; mtCustom has no name and falls
    // back to the application's.
    setWindowTitle(!caption.isEmpty() ? caption
                   : typeRow.Caption ? QString::fromLatin1(typeRow.Caption)
                                     : QGuiApplication::applicationDisplayName());
    if (typeRow.HasIcon) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image"));
        image->setGeometry(layout.Image);
        image->setPixmap(style()->standardIcon(typeRow.Icon, nullptr, this).pixmap(kMessageIconSize));
    }
    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("Message"));
    // Messages may contain characters such as "<", which automatic detection could take for rich
    // text.
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setWordWrap(true);
    FMessageText = msg;
    FMessage->setText(OneKindOfLineBreak(msg));
    FMessage->setGeometry(layout.Message);

    // Counts the buttons created, not the rows passed: with Yes and Cancel, Cancel takes rectangle
    // 1 although its slot in FButtons is 3.
    int placed = 0;
    for (const TButtonRow& row : kButtons) {
        if (!buttons.testFlag(row.Button))
            continue;
        auto* button = new QPushButton(QString::fromLatin1(row.Caption), this);
        button->setObjectName(QString::fromLatin1(row.Name));
        button->setGeometry(layout.Buttons[placed++]);
        FButtons[IndexOf(row.Button)] = button;
        // Help leaves the box open, so its mrNone is never passed to done.
        if (row.Button == TMsgDlgBtn::mbHelp)
            connect(button, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpContext); });
        else
            connect(button, &QPushButton::clicked, this, [this, result = row.Result] { done(result); });
    }
    // Push buttons in a dialog are auto-default at first, which would let the default mark follow
    // the focus away from the button chosen below.
    for (QPushButton* button : FButtons)
        if (button)
            button->setAutoDefault(false);
    // Yes, No and Cancel make Yes the default and Cancel the escape button; OK alone is both. A
    // set such as Abort and Ignore has neither, and both pointers stay null.
    if (const auto b = FirstIn(buttons, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbRetry})) {
        FDefaultButton = Button(*b);
        FDefaultButton->setDefault(true);
        FDefaultButton->setFocus();
    }
    if (const auto b = FirstIn(buttons, {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK}))
        FEscapeButton = Button(*b);
}

// Null for a button that is not in the set.
QPushButton* TIvMessageForm::Button(TMsgDlgBtn button) const
{
    return FButtons[IndexOf(button)];
}

// QDialog's own reject would end with 0, which is mrNone here; callers get mrCancel even when the
// box has no Cancel button.
void TIvMessageForm::reject()
{
    done(mrCancel);
}

void TIvMessageForm::keyPressEvent(QKeyEvent* event)
{
    // Handled here so that QDialog does not reject the box: Escape gives the result of the escape
    // button, mrNo for Yes and No, and without such a button the key is swallowed and the box
    // stays open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (FEscapeButton)
            FEscapeButton->click();
        event->accept();
        return;
    }
    // Enter presses the button that has the focus, as in every dialog; the default button only
    // when none has it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the numeric pad carries KeypadModifier, which must not count as a modifier
    // here.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* pressed = focused && std::find(FButtons.begin(), FButtons.end(), focused) != FButtons.end()
            ? focused
            : FDefaultButton;
        if (pressed && pressed->isEnabled())
            pressed->click();
        event->accept();
        return;
    }
    TIvMLForm::keyPressEvent(event);
}

}  // namespace ovd
