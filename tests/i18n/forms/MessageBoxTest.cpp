/*
 * Checks message boxes from the inside out: first the layout arithmetic on bare sizes, then boxes
 * that are built and driven by clicks and keys without a modal loop, then the calls that block
 * until a button is pressed. For the blocking calls a zero-time callback is queued beforehand,
 * finds the active modal box and presses a button. A TModalSafety held across such a call keeps a
 * box left open from hanging the suite. The last two cases turn this round and expect the guards
 * themselves to report a failure.
 */
#include "i18n/forms/MessageDlg.h"

#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/MessageLayout.h"
#include "i18n/forms/ModalSafety.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace ovd {
namespace {

using test::kFrench;
using test::Row;

// Button keys include the ampersand, so the access key is part of the translation. The last row
// pairs a short key with a much longer text, to tell which of the two a box is sized for.
QList<test::TMemoryRow> BoxRows()
{
    return {Row("Warning", "Avertissement"), Row("&Yes", "&Oui"), Row("&No", "&Non"),
            Row("Cancel", "Annuler"), Row("Delete the map?", "Supprimer la carte ?"),
            Row("Short", "A much longer translation of a short key")};
}

TEST(MessageLayout, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDiv(8, 7, 4), 14);
    EXPECT_EQ(MulDiv(10, 7, 4), 18);  // 17.5
    EXPECT_EQ(MulDiv(14, 13, 8), 23);  // 22.75
    EXPECT_EQ(MulDiv(10, 13, 8), 16);  // 16.25
    // -17.5 becomes -18; rounding halves upwards would give -17.
    EXPECT_EQ(MulDiv(-10, 7, 4), -18);
}

TEST(MessageLayout, MeasuresFromTheCharacterSize)
{
    // w = 6, h = 13: margins 12 and 13, spacings 15 and 16, buttons 75 x 23 spaced 6.
    struct Case {
        QSize Text;
        bool Icon;
        int Buttons;
        // Width is the wider of the button row and the icon with text, plus two margins of 12.
        // Height is the taller of icon and text, the spacing of 16, the buttons' 23 and two
        // margins of 13.
        QSize Client;
        int MessageLeft;
        int ButtonsLeft;
        int ButtonsTop;
    };
    // In the first case the buttons take 2 x 75 + 6 = 156, more than icon, spacing and text at 32
    // + 15 + 40 = 87, so the client is 180 wide and 97 high. The text starts at 12 + 32 + 15 = 59.
    // The last case shows that the height of a button row is kept even when there are no buttons.
    const Case cases[] = {
        // icon and short text: the two buttons are wider; the text starts right of the icon
        {{40, 13}, true, 2, {156 + 24, 32 + 23 + 16 + 26}, 87 - 40 + 12, (180 - 156) / 2, 32 + 13 + 16},
        // no icon: the text starts at the left margin; a wide text widens the box
        {{300, 26}, false, 1, {300 + 24, 26 + 23 + 16 + 26}, 12, (324 - 75) / 2, 26 + 13 + 16},
        // no buttons at all
        {{40, 13}, false, 0, {40 + 24, 13 + 23 + 16 + 26}, 12, 32, 13 + 13 + 16},
    };
    for (const Case& c : cases) {
        const TMessageLayout l = LayOutMessageBox({6, 13}, c.Text, c.Icon, c.Buttons, {1024, 768});
        EXPECT_EQ(l.HorzMargin, 12);
        EXPECT_EQ(l.VertSpacing, 16);
        EXPECT_EQ(l.ButtonWidth, 75);
        EXPECT_EQ(l.ButtonHeight, 23);
        EXPECT_EQ(l.ButtonSpacing, 6);
        EXPECT_EQ(l.Client, c.Client);
        // Centred on the 1024 x 768 screen: the 180 x 97 box lands at 512 - 90 = 422 and 384 - 48
        // = 336.
        EXPECT_EQ(l.Position, QPoint(512 - c.Client.width() / 2, 384 - c.Client.height() / 2));
        EXPECT_EQ(l.Image.isEmpty(), !c.Icon);
        EXPECT_EQ(l.Message, QRect(c.MessageLeft, 13, c.Text.width(), c.Text.height()));
        // An ASSERT, because the checks below take the first and last button and need the list to
        // be filled as expected.
        ASSERT_EQ(l.Buttons.size(), c.Buttons);
        if (c.Buttons > 0) {
            EXPECT_EQ(l.Buttons.first().topLeft(), QPoint(c.ButtonsLeft, c.ButtonsTop));
            // QRect::right() is left + width - 1, hence the + 1. Two buttons span 2 x 75 + 6 =
            // 156.
            EXPECT_EQ(l.Buttons.last().right() - l.Buttons.first().left() + 1,
                      c.Buttons * 75 + (c.Buttons - 1) * 6);
        }
    }
}

TEST(MessageBox, DefaultAndEscapeButtonsByTheSet)
{
    using B = TMsgDlgBtn;
    struct Case {
        TMsgDlgButtons Buttons;
        const char* Default;  // component names; empty: none
        const char* Escape;
    };
    // Abort, Retry and Ignore have no escape button, as none of them is Cancel, No or OK. A lone
    // OK serves as both default and escape.
    const Case cases[] = {
        {B::mbYes | B::mbNo, "Yes", "No"},
        {B::mbOK | B::mbCancel, "OK", "Cancel"},
        {B::mbAbort | B::mbRetry | B::mbIgnore, "Retry", ""},
        {B::mbAbort | B::mbIgnore, "", ""},
        {B::mbOK, "OK", "OK"},
    };
    auto dictionary = test::OpenDictionary(BoxRows(), kFrench);
    for (const Case& c : cases) {
        TIvMessageForm box("Text", {}, TMsgDlgType::mtConfirmation, c.Buttons, dictionary.get(), false);
        // A missing button becomes an empty name, so that "none" is compared like the others.
        EXPECT_EQ(box.DefaultButton() ? box.DefaultButton()->objectName() : "", c.Default);
        EXPECT_EQ(box.EscapeButton() ? box.EscapeButton()->objectName() : "", c.Escape);
    }
}

TEST(MessageBox, ButtonsGiveTheirResultsAndClosingCancels)
{
    auto dictionary = test::OpenDictionary(BoxRows(), kFrench);
    // Sets the ten lowest flags. The loop uses what findChild returns without a check, so a button
    // must exist for each of the ten names.
    const auto all = TMsgDlgButtons::fromInt(0x3FF);
    const std::pair<const char*, int> results[] = {
        {"Yes", mrYes},     {"No", mrNo},          {"OK", mrOk},          {"Cancel", mrCancel},
        {"Abort", mrAbort}, {"Retry", mrRetry},    {"Ignore", mrIgnore},  {"All", mrAll},
        {"NoToAll", mrNoToAll}, {"YesToAll", mrYesToAll},
    };
    for (const auto& [name, result] : results) {
        // A fresh box for each button, since a click ends the box and fixes its result.
        auto box = IvCreateMessageDialog("Text", {}, TMsgDlgType::mtWarning, all, 0, dictionary.get());
        box->show();
        // Looked up by object name, which does not change with the language as the caption does.
        box->findChild<QPushButton*>(name)->click();
        EXPECT_EQ(box->result(), result) << name;
    }
    auto box = IvCreateMessageDialog("Text", {}, TMsgDlgType::mtWarning, TMsgDlgBtn::mbAbort, 0, dictionary.get());
    box->show();
    QTest::keyClick(box.get(), Qt::Key_Escape);  // no escape button: nothing happens
    EXPECT_TRUE(box->isVisible());
    // Closing the window gives mrCancel even though this box has no Cancel button.
    box->close();
    EXPECT_EQ(box->result(), mrCancel);
}

TEST(MessageBox, PlainFlavourTranslatesCaptionAndButtonsButNotTheMessage)
{
    auto dictionary = test::OpenDictionary(BoxRows(), kFrench);
    auto plain = IvCreateMessageDialog("Delete the map?", {}, TMsgDlgType::mtWarning,
                                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0, dictionary.get());
    EXPECT_EQ(plain->windowTitle(), "Avertissement");
    // The access key moves with the translation, from Y to O.
    EXPECT_EQ(plain->Button(TMsgDlgBtn::mbYes)->text(), "&Oui");
    // This text has a row in the dictionary, so the check shows that the plain flavour leaves the
    // message alone on purpose and not for want of a translation.
    EXPECT_EQ(plain->Message()->text(), "Delete the map?");
    ASSERT_NE(plain->findChild<QLabel*>("Image"), nullptr);

    auto translated = IvCreateTranslatedMessageDialog("Delete the map?", "Cancel", TMsgDlgType::mtWarning,
                                                      TMsgDlgBtn::mbOK, 0, dictionary.get());
    EXPECT_EQ(translated->windowTitle(), "Annuler");  // a given caption is translated too
    EXPECT_EQ(translated->Message()->text(), "Supprimer la carte ?");

    // A text that is itself a key: shown as given, sized for its translation.
    auto sized = IvCreateMessageDialog("Short", {}, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, dictionary.get());
    EXPECT_EQ(sized->Message()->text(), "Short");
    const QFontMetrics metrics(sized->font());
    // The width is that of the translation, though the label shows the key; measuring "Short"
    // would give far less.
    EXPECT_EQ(sized->Message()->width(), metrics.horizontalAdvance("A much longer translation of a short key"));
}

TEST(MessageBox, CustomTypeShowsTheApplicationTitleAndNoIcon)
{
    // The display name is application-wide and is what a custom box without a caption shows as its
    // title.
    QGuiApplication::setApplicationDisplayName("Ovidane");
    auto dictionary = test::OpenDictionary(BoxRows(), kFrench);
    auto box = IvCreateMessageDialog("Text", {}, TMsgDlgType::mtCustom, TMsgDlgBtn::mbOK, 0, dictionary.get());
    EXPECT_EQ(box->windowTitle(), "Ovidane");
    EXPECT_EQ(box->findChild<QLabel*>("Image"), nullptr);
    // With no icon the text starts at the left margin, 8 x width / 4; a character width of 6 gives
    // 12.
    EXPECT_EQ(box->Message()->x(), MulDiv(8, MessageCharSize(QFontMetrics(box->font())).width(), 4));
}

TEST(MessageBox, LongMessageWrapsWithinHalfTheScreen)
{
    auto dictionary = test::OpenDictionary(BoxRows(), kFrench);
    // 2000 characters without a line break, so more than one line can only come from wrapping.
    const QString text = QString("word ").repeated(400);
    auto box = IvCreateMessageDialog(text, {}, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, 0, dictionary.get());
    const int screen = QGuiApplication::primaryScreen()->geometry().width();
    EXPECT_LE(box->Message()->width(), screen / 2);
    // Taller than two lines, which shows that the text was wrapped and not cut at the limit.
    EXPECT_GT(box->Message()->height(), 2 * QFontMetrics(box->font()).height());
}

TEST(MessageBox, ModalCallReturnsThePressedButtonAndTakesOnlyTheGivenPosition)
{
    auto dictionary = test::OpenDictionary(BoxRows(), kFrench);
    QPoint shownAt;
    // Has to be queued first: IvMessageDlgPos returns only after this has pressed No.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TIvMessageForm*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownAt = box->pos();
        box->Button(TMsgDlgBtn::mbNo)->click();
    });
    const test::TModalSafety safety;
    // An x of -1 means not given and keeps the centred value; y = 200 replaces the centred one.
    const int result = IvMessageDlgPos("Text", {}, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                                       0, -1, 200, dictionary.get());
    EXPECT_EQ(result, mrNo);
    // A second box with the same text, type and buttons, built only to learn the x that centring
    // gives.
    TIvMessageForm centred("Text", {}, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                           dictionary.get(), false);
    EXPECT_EQ(shownAt, QPoint(centred.x(), 200));
}

// A box raised from a stay-on-top dialog belongs to it, so that it opens above it.
TEST(MessageBox, TheBoxBelongsToTheActiveWindow)
{
    auto dictionary = test::OpenDictionary(BoxRows(), kFrench);
    QDialog logon;
    logon.setWindowFlag(Qt::WindowStaysOnTopHint);
    logon.show();
    logon.activateWindow();
    // activateWindow only asks the window system; this sets the active window within Qt at once.
    // The ASSERT follows because the case proves nothing unless the dialog is active.
    QApplication::setActiveWindow(&logon);
    ASSERT_EQ(QApplication::activeWindow(), &logon);
    // Noted while the box is open and compared after the call, when the box itself is no longer at
    // hand.
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TIvMessageForm*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        owner = box->parentWidget();
        // It has a parent yet remains a window of its own, not a child drawn inside the dialog.
        EXPECT_TRUE(box->isWindow());
        box->Button(TMsgDlgBtn::mbOK)->click();
    });
    const test::TModalSafety safety;
    EXPECT_EQ(IvMessageDlg("Invalid User Id or Password.", {}, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0,
                           dictionary.get()), mrOk);
    EXPECT_EQ(owner, &logon);
}

TEST(MessageBox, EnterPressesTheFocusedButtonAndEscapeTheEscapeButton)
{
    auto dictionary = test::OpenDictionary(BoxRows(), kFrench);
    // With this set Yes is the default button and Cancel the escape button.
    const TMsgDlgButtons buttons = TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel;
    struct Case {
        TMsgDlgBtn Focused;  // mbHelp: the focus left where the box put it
        Qt::Key Key;
        int Result;
    };
    // Enter follows the focus: with No focused it gives mrNo although Yes is the default. Escape
    // ignores the focus and gives mrCancel from No and from Yes alike.
    const Case cases[] = {
        {TMsgDlgBtn::mbHelp, Qt::Key_Return, mrYes},
        {TMsgDlgBtn::mbNo, Qt::Key_Return, mrNo},
        {TMsgDlgBtn::mbCancel, Qt::Key_Enter, mrCancel},
        {TMsgDlgBtn::mbNo, Qt::Key_Escape, mrCancel},
        {TMsgDlgBtn::mbYes, Qt::Key_Escape, mrCancel},
    };
    for (const Case& c : cases) {
        auto box = IvCreateMessageDialog("Delete the map?", {}, TMsgDlgType::mtConfirmation, buttons, 0, dictionary.get());
        box->show();
        if (c.Focused != TMsgDlgBtn::mbHelp)
            box->Button(c.Focused)->setFocus();
        // The key goes to the focused widget, as it would from a keyboard, and not to the box.
        QWidget* focused = box->focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, c.Key);
        EXPECT_EQ(box->result(), c.Result) << static_cast<int>(c.Focused) << " " << c.Key;
    }
    // Without Cancel, No or OK Escape does nothing.
    auto box = IvCreateMessageDialog("Text", {}, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbAbort,
                                     0, dictionary.get());
    box->show();
    QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    // mrNone shows that the box was not ended at all, as opposed to cancelled.
    EXPECT_EQ(box->result(), mrNone);
}

TEST(MessageBox, EveryKindOfLineBreakIsOneBreak)
{
    struct Case {
        QString Text;
        QString Shown;
    };
    // A \r and \n next to each other, in either order, make one break, read from left to right. So
    // "\n\r\n\r" is two pairs and two breaks, while "\n\n" is two breaks because the characters
    // are equal. A break at the end is kept.
    const Case cases[] = {
        {"a\rb\rc", "a\nb\nc"},
        {"a\r\nb\n\rc", "a\nb\nc"},
        {"a\n\r\n\rb", "a\n\nb"},
        {"a\r\n\r\nb", "a\n\nb"},
        {"a\n\nb\r", "a\n\nb\n"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OneKindOfLineBreak(c.Text), c.Shown) << c.Text.toStdString();

    // Translated or not, the box shows and measures three lines.
    auto dictionary = test::OpenDictionary({Row("One.\rTwo.\n\rThree.", "Un.\rDeux.\n\rTrois.")}, kFrench);
    // The plain box gets no dictionary at all, so its breaks must be unified without any
    // translation taking place.
    for (const bool translated : {false, true}) {
        auto box = translated ? IvCreateTranslatedMessageDialog("One.\rTwo.\n\rThree.", {}, TMsgDlgType::mtWarning,
                                                                TMsgDlgBtn::mbOK, 0, dictionary.get())
                              : IvCreateMessageDialog("One.\rTwo.\n\rThree.", {}, TMsgDlgType::mtWarning,
                                                      TMsgDlgBtn::mbOK, 0, nullptr);
        EXPECT_EQ(box->Message()->text(), translated ? "Un.\nDeux.\nTrois." : "One.\nTwo.\nThree.");
        // The measuring rectangle is 1000 wide, far more than these words need, so only the breaks
        // make new lines. The label must be as high as the text it shows, not as the raw text.
        EXPECT_EQ(box->Message()->height(), QFontMetrics(box->font()).boundingRect(QRect(0, 0, 1000, 0), Qt::TextWordWrap, box->Message()->text()).height());
        EXPECT_GE(box->Message()->height(), 3 * QFontMetrics(box->font()).height());
    }
    // Translated again into another language, it follows.
    auto box = IvCreateTranslatedMessageDialog("One.\rTwo.\n\rThree.", {}, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0,
                                               dictionary.get());
    // The English text is the key itself. Getting it back shows that the box can still reach the
    // original text after showing the French one.
    dictionary->SetLanguage(test::kEnglish);
    box->Translator().Translate();
    EXPECT_EQ(box->Message()->text(), "One.\nTwo.\nThree.");
}

// A message box is caught at once (below); the safety is for the other modal windows.
TEST(MessageBox, AModalBoxThatIsNeverClosedFailsTheTestInsteadOfHangingIt)
{
    // Passes only if the block raises exactly one non-fatal failure containing the given text. The
    // 1 ms limit replaces the usual 20 seconds, so the dialog is closed almost at once.
    EXPECT_NONFATAL_FAILURE(
        {
            const test::TModalSafety safety(std::chrono::milliseconds(1));
            QDialog window;
            QLabel text(QStringLiteral("Text"), &window);
            window.exec();
        },
        "safety timer");
}

// The suites' main watches every message box: one that no answer waits for fails the case with its
// texts and is cancelled, so that the call showing it returns at once.
TEST(MessageBox, ABoxThatNoAnswerWaitsForFailsTheCaseAtOnceWithItsTextAndIsCancelled)
{
    auto dictionary = test::OpenDictionary(BoxRows(), kFrench);
    struct TCase {
        const char* Text;
        std::function<int(const QString&)> Show;
        int Cancelled;  // -1: not compared
    };
    // One case for each kind of box the check recognises: the program's own form and a plain
    // QMessageBox.
    const TCase cases[] = {
        {"Delete the map?",
         [&dictionary](const QString& text) {
             return IvMessageDlg(text, {}, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0,
                                 dictionary.get());
         },
         mrCancel},
        {"The program could not start.",
         [](const QString& text) {
             QMessageBox box(QMessageBox::Critical, QStringLiteral("Ovidane"), text, QMessageBox::Ok);
             return box.exec();
         },
         -1},
    };
    // Without the check, the safety ends the wait with a failure of its own.
    const test::TModalSafety safety;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // Neither a box result the cases expect nor the -1 marker, so a call that did not assign
        // it shows up.
        int result = -2;
        // The expected text runs from the check's heading straight into the message. That works
        // because labels without text, such as an icon, are left out of the report.
        EXPECT_NONFATAL_FAILURE(result = c.Show(QString::fromLatin1(c.Text)),
                                std::string("A message box the case did not expect:\n  ") + c.Text);
        if (c.Cancelled != -1) {
            EXPECT_EQ(result, c.Cancelled);
        }
        // The box must be gone by now, or it would be taken for the next case's window.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

}  // namespace
}  // namespace ovd
