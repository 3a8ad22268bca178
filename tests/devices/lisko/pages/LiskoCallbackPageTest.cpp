// The Lisko's active alarm callback page through its widgets: "?" until registered and "N/A" with
// nothing editable on the controller without callback; the enable switch without its value 2; the
// phone number's two refusals; the Default button's guard, right and question; the alarm table's
// texts and colours and its True/False list opened by a second click, a double click or Enter; and
// the sheet kept in the page's state.

#include "LiskoPagesWorld.h"
#include "../../../app/browser/ModalAnswer.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/RPSFrm.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/lisko/LiskoCallBack.h"
#include "devices/lisko/pages/LiskoCallbackFrm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Follows values both ways: what is put into the callback element's objects must show in the boxes
// and the table after NotifyValuesChanged, and what is typed or chosen must come back as a pending
// value on the same objects. Reports stands in for a data poll, and OpenTable brings the table's
// sheet to the front, since its cells are clicked by position. A modal box would hold up the test,
// so its answer is arranged before the action that raises it. The last two tests follow the page's
// saved state into bytes, and the final one reads it back onto another page.
const QStringList kCallbackPage{QStringLiteral("Control Processes"), QStringLiteral("Active Alarm Callback")};
// Used both as the number given to GetAlarmCheckObject and as the grid row; row 0 of the grid is
// its caption row.
constexpr int kMainsFailRow = 12;

class LiskoCallbackPage : public LiskoPagesWorld {
protected:
    TLiskoCallBack& CallBack() { return *Rps->CallBack; }
    // The settings as a data poll reads them from that model, callback in that mode.
    void Reports(int mode, const char* model = "Lisko 27")
    {
        // The model decides whether callback exists at all: with "Lisko 27" the values below are
        // shown, with "Lisko 29" the page reads "N/A" whatever they are.
        Rps->System->Model->SetStringValue(QString::fromLatin1(model));
        CallBack().Enable->SetIntegerValue(mode);
        CallBack().PhoneNumber->SetStringValue(QStringLiteral("0123456"));
        CallBack().RetryCount->SetIntegerValue(3);
        // This is the only tick set here, so other alarms read "False" unless a test ticks them
        // itself.
        CallBack().GetAlarmCheckObject(kMainsFailRow)->SetBooleanValue(true);
        Rps->NotifyValuesChanged();
    }
    TLiskoCallbackForm& OpenTable()
    {
        TLiskoCallbackForm& page = Open<TLiskoCallbackForm>(kCallbackPage, {760, 620});
        page.PageControl->setCurrentIndex(TLiskoCallbackForm::kTableSheet);
        return page;
    }
    static QRect CellOf(const TLiskoCallbackForm& page, int col, int row) { return page.Grid->CellRect(col, row); }
    static void Click(const TLiskoCallbackForm& page, int col, int row)
    {
        QTest::mouseClick(page.CallbackTable->viewport(), Qt::LeftButton, {}, CellOf(page, col, row).center());
    }
    // Every warning that opens while it lives is answered and its texts kept, however many there are.
    struct TWarnings {
        TWarnings()
        {
            // A modal box runs its own event loop, and a timer of interval 0 fires on each pass of
            // it. That is how this code gets to run while the test is still waiting inside the key
            // press or click that opened the box.
            QObject::connect(&Answering, &QTimer::timeout, [this] {
                QWidget* w = QApplication::activeModalWidget();
                // Most passes find no box open and have nothing to do.
                if (!w)
                    return;
                QStringList labels;
                for (const QLabel* label : w->findChildren<QLabel*>())
                    labels << label->text();
                // The texts are kept before the button is clicked, because the click closes the
                // box. One entry per box is what lets a test count the warnings.
                Texts << labels.join(QLatin1Char('|'));
                // The "&" that marks a keyboard shortcut is removed before comparing, so "&OK"
                // matches as well. Only boxes with an OK button are closed, so this helper suits
                // warnings and not Yes/No questions.
                for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                    if (QString(b->text()).remove(QLatin1Char('&')) == QLatin1String("OK"))
                        b->click();
            });
            Answering.start(0);
        }
        QTimer Answering;
        QStringList Texts;
    };
    std::vector<QLineEdit*> Edits(const TLiskoCallbackForm& page) const
    {
        return {page.PhoneNumberValue, page.WaitingForCarrierTimeOutValue, page.RetriesValue,
                page.RetryIntervalValue, page.AttemptsValue, page.AttemptsIntervalValue};
    }
};

TEST_F(LiskoCallbackPage, UnknownUntilRegisteredAndNotAvailableWithoutCallback)
{
    TLiskoCallbackForm& page = OpenTable();
    Enable(QStringLiteral("LK-1"));
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.CBCombo->currentText(), "?");
    for (QLineEdit* e : Edits(page))
        EXPECT_EQ(e->text(), "?");
    EXPECT_EQ(page.Cell(1, 1).Text, "?");
    // Alarm names do not depend on the device, so they are shown even while the ticks still read
    // "?".
    EXPECT_EQ(page.Cell(0, kMainsFailRow).Text, "Mains Fail");
    EXPECT_EQ(page.Cell(0, 0).Text, "Callback Alarm");
    EXPECT_EQ(page.Cell(1, 0).Text, "Enabled for Callback");

    Online();
    Reports(1);
    EXPECT_EQ(page.CBCombo->currentText(), "Enabled");
    // The same settings come in again and only the model differs, so the change to "Not Available"
    // can only come from the model.
    Reports(1, "Lisko 29");
    EXPECT_EQ(page.StatusText->text(), "Not Available");
    // The switch goes back to "?" while the edit boxes show "N/A".
    EXPECT_EQ(page.CBCombo->currentText(), "?");
    EXPECT_FALSE(page.CBCombo->isEnabled());
    for (QLineEdit* e : Edits(page)) {
        EXPECT_EQ(e->text(), "N/A");
        EXPECT_FALSE(e->isEnabled());
    }
    EXPECT_EQ(page.Cell(1, kMainsFailRow).Text, "N/A");
    EXPECT_FALSE(page.DefaultButton->isEnabled());
    EXPECT_EQ(page.DefaultButton->toolTip(), "Callback is not available.");
    // Two clicks would open this cell on a model with callback, so both are made before checking
    // that nothing opened.
    Click(page, 1, kMainsFailRow);
    Click(page, 1, kMainsFailRow);
    EXPECT_FALSE(page.Grid->IsOpen());
}

TEST_F(LiskoCallbackPage, TheEnableSwitchLeavesOutTwoWhichReadsAsTheItemBefore)
{
    Online();
    TLiskoCallbackForm& page = Open<TLiskoCallbackForm>(kCallbackPage);
    // Mode 2 has no item of its own and selects item 1, "Enabled". Mode 0 stands between 2 and 1,
    // so the last pass must really select item 1 again and cannot pass on what mode 2 left behind.
    for (const auto& [mode, index, status] : {std::tuple{2, 1, "Enabled"}, std::tuple{0, 0, "Disabled"},
                                              std::tuple{1, 1, "Enabled"}}) {
        Reports(mode);
        EXPECT_EQ(page.CBCombo->count(), 2);
        EXPECT_EQ(page.CBCombo->currentIndex(), index) << mode;
        EXPECT_EQ(page.StatusText->text(), status);
    }
    EXPECT_EQ(page.PhoneNumberValue->text(), "0123456");
    EXPECT_EQ(page.RetriesValue->text(), "3");
    EXPECT_TRUE(page.PhoneNumberValue->isEnabled());
}

TEST_F(LiskoCallbackPage, ThePhoneNumberIsRefusedEmptyAndCannotBeTypedLong)
{
    Online();
    TLiskoCallbackForm& page = Open<TLiskoCallbackForm>(kCallbackPage);
    Reports(1);
    QStringList warning;
    AnswerNextModal(QStringLiteral("OK"), &warning);
    Focus(page.PhoneNumberValue);
    page.PhoneNumberValue->clear();
    QTest::keyClick(page.PhoneNumberValue, Qt::Key_Return);
    ASSERT_EQ(warning.size(), 1);
    EXPECT_TRUE(warning[0].contains("The phone number must be at least 1 character.")) << warning[0].toStdString();
    // The refused text never reaches the object: it stays normal, not pending, and the box goes
    // back to the number it had.
    EXPECT_EQ(CallBack().PhoneNumber->GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(page.PhoneNumberValue->text(), "0123456");

    EXPECT_EQ(page.PhoneNumberValue->maxLength(), 23);
    page.PhoneNumberValue->selectAll();
    QTest::keyClicks(page.PhoneNumberValue, QString(30, QLatin1Char('9')));
    // The box drops what exceeds its length while typing: of 30 digits 23 remain, with no warning
    // needed.
    EXPECT_EQ(page.PhoneNumberValue->text(), QString(23, QLatin1Char('9')));
    // Escape gives up the typed digits, so the object is still without a pending value.
    QTest::keyClick(page.PhoneNumberValue, Qt::Key_Escape);
    EXPECT_EQ(CallBack().PhoneNumber->GetState(), TEditableItemState::pcsNormal);
}

TEST_F(LiskoCallbackPage, DefaultAsksTheRightThenTheQuestionAndWaitsWhileTheDefaultsAreSet)
{
    Online();
    TLiskoCallbackForm& page = Open<TLiskoCallbackForm>(kCallbackPage);
    Reports(1);
    EXPECT_TRUE(page.DefaultButton->isEnabled());
    EXPECT_EQ(page.DefaultButton->toolTip(), "Set callback default values.");

    Main->User.SetRight(ar_ConfigChanges, false);
    QStringList texts;
    AnswerNextModal(QStringLiteral("OK"), &texts);
    // click() does nothing on a disabled button, so getting the message also shows that a user
    // without the right still finds the button enabled and is told why it refuses.
    page.DefaultButton->click();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("Cannot set active alarm callback configuration to default values because user '"))
        << texts[0].toStdString();
    EXPECT_FALSE(CallBack().IsSettingDefaults());

    Main->User.SetRight(ar_ConfigChanges, true);
    AnswerNextModal(QStringLiteral("No"), &texts);
    page.DefaultButton->click();
    // The texts are added to the same list: entry 0 is the refusal above and entry 1 is this
    // question.
    EXPECT_TRUE(texts[1].contains("Set the active alarm callback configuration values to their default values?"));
    EXPECT_FALSE(CallBack().IsSettingDefaults());
    AnswerNextModal(QStringLiteral("Yes"));
    page.DefaultButton->click();
    EXPECT_TRUE(CallBack().IsSettingDefaults());
    EXPECT_FALSE(page.DefaultButton->isEnabled());
    // The button and its hint change with the click itself; the status text is checked after the
    // next notification.
    EXPECT_EQ(page.DefaultButton->toolTip(), "Callback defaults are being set.");
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Defaulting");
}

TEST_F(LiskoCallbackPage, ASecondClickOpensTheTrueFalseListAndAChoiceBecomesAPendingTick)
{
    Online();
    TLiskoCallbackForm& page = OpenTable();
    Reports(1);
    EXPECT_EQ(page.Cell(1, kMainsFailRow).Text, "True");
    EXPECT_EQ(page.Cell(1, 1).Text, "False");
    EXPECT_EQ(page.Cell(1, 1).Color, page.GetStateColor(TEditableItemState::pcsNormal));

    Focus(page.CallbackTable);
    Click(page, 1, kMainsFailRow);
    EXPECT_FALSE(page.Grid->IsOpen());
    // Clicking another cell ends the count: the next click on the Mains Fail cell is a first click
    // again, and only the one after it opens the list.
    Click(page, 0, 2);
    Click(page, 1, kMainsFailRow);
    EXPECT_FALSE(page.Grid->IsOpen());
    Click(page, 1, kMainsFailRow);
    ASSERT_TRUE(page.Grid->IsOpen());
    EXPECT_TRUE(page.TableComboBox->isVisible());
    EXPECT_EQ(page.TableComboBox->currentText(), "True");
    // The list is laid exactly over the cell it edits.
    EXPECT_EQ(page.TableComboBox->geometry(), CellOf(page, 1, kMainsFailRow));

    // "True" stands above "False" in the list, so one step down chooses "False" and Return accepts
    // it.
    QTest::keyClick(page.TableComboBox, Qt::Key_Down);
    QTest::keyClick(page.TableComboBox, Qt::Key_Return);
    EXPECT_FALSE(page.Grid->IsOpen());
    TLiskoPoxyCallbackTableItemMibObject& tick = *CallBack().GetAlarmCheckObject(kMainsFailRow);
    EXPECT_EQ(tick.GetState(), TEditableItemState::pcsPending);
    EXPECT_FALSE(tick.GetNewBooleanValue());
    // The cell already shows the new value while it is pending, with the colour as the sign that
    // the controller has not confirmed it.
    EXPECT_EQ(page.Cell(1, kMainsFailRow).Text, "False");
    EXPECT_EQ(page.Cell(1, kMainsFailRow).Color, page.GetStateColor(TEditableItemState::pcsPending));

    // Enter on a cell opens it too, and Escape closes it without a change.
    page.CallbackTable->setCurrentCell(0, 1);
    // The table widget takes the row first and counts from 0, so its cell (0, 1) is the page's
    // Cell(1, 1), the first alarm.
    QTest::keyClick(page.CallbackTable, Qt::Key_Return);
    ASSERT_TRUE(page.Grid->IsOpen());
    EXPECT_EQ(page.TableComboBox->currentText(), "False");
    QTest::keyClick(page.TableComboBox, Qt::Key_Escape);
    EXPECT_FALSE(page.Grid->IsOpen());
    EXPECT_EQ(CallBack().GetAlarmCheckObject(1)->GetState(), TEditableItemState::pcsNormal);
}

TEST_F(LiskoCallbackPage, ANinthTickIsRefusedOnce)
{
    Online();
    TLiskoCallbackForm& page = OpenTable();
    Reports(1);
    // GetTableSize() is the limit on ticks and not the number of rows, so the limit is used up
    // first and the row after it is then tried.
    for (int row = 1; row <= CallBack().GetTableSize(); ++row)
        CallBack().GetAlarmCheckObject(row)->SetBooleanValue(true);
    const int ninth = CallBack().GetTableSize() + 1;
    Rps->NotifyValuesChanged();

    TWarnings warnings;
    Focus(page.CallbackTable);
    Click(page, 1, ninth);
    Click(page, 1, ninth);
    ASSERT_TRUE(page.Grid->IsOpen());
    // The cell reads "False", so one step up chooses "True".
    QTest::keyClick(page.TableComboBox, Qt::Key_Up);
    QTest::keyClick(page.TableComboBox, Qt::Key_Return);
    // Accepting the choice and closing the list must raise the refusal once between them; a second
    // warning would add a second entry here.
    ASSERT_EQ(warnings.Texts.size(), 1) << warnings.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.Texts[0].contains("The controller calls back on at most 8 alarms.")) << warnings.Texts[0].toStdString();
    EXPECT_FALSE(page.Grid->IsOpen());
    EXPECT_EQ(page.Cell(1, ninth).Text, "False");
}

// The controller keeps the attempt interval in seconds; the page's caption says minutes.
TEST_F(LiskoCallbackPage, TheAttemptIntervalIsShownAndTypedInMinutes)
{
    Online();
    TLiskoCallbackForm& page = Open<TLiskoCallbackForm>(kCallbackPage);
    Reports(1);
    // Seconds are divided by 60 and shown without needless decimals: 600 reads "10", 90 reads
    // "1.5" and 0 reads "0".
    for (const auto& [seconds, shown] : {std::pair{600, "10"}, std::pair{90, "1.5"}, std::pair{0, "0"}}) {
        CallBack().AttemptInterval->SetIntegerValue(seconds);
        Rps->NotifyValuesChanged();
        EXPECT_EQ(page.AttemptsIntervalValue->text(), shown) << seconds;
    }
    TWarnings warnings;
    Type(page.AttemptsIntervalValue, QStringLiteral("2.5"));
    EXPECT_EQ(warnings.Texts, QStringList{});
    EXPECT_EQ(CallBack().AttemptInterval->GetState(), TEditableItemState::pcsPending);
    // The typed minutes go back to whole seconds: 2.5 * 60 = 150.
    EXPECT_EQ(CallBack().AttemptInterval->GetNewIntegerValue(), 150);
    EXPECT_EQ(page.AttemptsIntervalValue->text(), "2.5");

    // Text that is not a number gives one warning and keeps the earlier edit: the box returns to
    // the pending 2.5 minutes, not to the 0 last set as the controller's value.
    Type(page.AttemptsIntervalValue, QStringLiteral("soon"));
    EXPECT_EQ(warnings.Texts.size(), 1);
    EXPECT_EQ(CallBack().AttemptInterval->GetNewIntegerValue(), 150);
    EXPECT_EQ(page.AttemptsIntervalValue->text(), "2.5");
}

TEST_F(LiskoCallbackPage, TheSavedSheetIsWrittenAsWindowLayoutFilesHoldIt)
{
    // The bytes a stored window-layout file holds for the table sheet.
    const QByteArray stored("\x07\x17TLiskoCallbackFormState\x02\x01", 27);
    QByteArray bytes;
    {
        // The writer lives only in this block, so it is done with the bytes before they are
        // compared.
        TWriter writer(bytes);
        TLiskoCallbackFormState(TLiskoCallbackForm::kTableSheet).SaveToWriter(writer);
    }
    // A comparison of all the bytes ties the class name and the table sheet's number to layouts
    // already saved; changing either would leave those files unmatched.
    EXPECT_EQ(bytes, stored);
}

TEST_F(LiskoCallbackPage, TheSheetIsKeptAsTheClassNameAndAnInteger)
{
    // Registration comes first, since CreateRpsFormState has only the name and the reader from
    // which to find the class to create.
    RegisterLiskoCallbackForm();
    TLiskoCallbackForm& page = OpenTable();
    const std::unique_ptr<TRpsFormState> state = page.CreateFormState();
    QByteArray bytes;
    {
        TWriter writer(bytes);
        state->SaveToWriter(writer);
        // A marker behind the state: if loading took too few or too many bytes, the 99 would not
        // be read back at the end.
        writer.WriteInteger(99);
    }
    TReader reader(bytes);
    // The name is read by the caller and handed on, so the state itself reads only what follows
    // the name.
    const QString name = reader.ReadIdent();
    EXPECT_EQ(name, "TLiskoCallbackFormState");
    const std::unique_ptr<TRpsFormState> read = CreateRpsFormState(reader, name);
    ASSERT_NE(read, nullptr);
    // The cast to a reference throws on a state of another class, which fails the test instead of
    // reading a wrong object.
    EXPECT_EQ(dynamic_cast<const TLiskoCallbackFormState&>(*read).ActiveSheet, TLiskoCallbackForm::kTableSheet);
    EXPECT_EQ(reader.ReadInteger(), 99) << "exactly the sheet is read";

    TLiskoCallbackForm& other = Open<TLiskoCallbackForm>(kCallbackPage);
    other.ApplyFormState(*read->Clone());
    EXPECT_EQ(other.PageControl->currentIndex(), TLiskoCallbackForm::kTableSheet);
    // There is no sheet 7. The page stood on the table sheet after the line above, so ending on
    // the configuration sheet shows that an unknown number falls back there and is not just
    // ignored.
    other.ApplyFormState(TLiskoCallbackFormState(7));
    EXPECT_EQ(other.PageControl->currentIndex(), TLiskoCallbackForm::kConfigurationSheet);
}

}  // namespace
}  // namespace ovd::test
