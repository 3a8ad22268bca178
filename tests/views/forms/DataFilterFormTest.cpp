// The filter editor driven by QTest: the placeholder line, the value control by filter kind, adding,
// replacing and removing criteria, the conversion warnings, "And" and "Or", OK and the log-off close.

#include "core/TemperatureScale.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/MessageFrm.h"
#include "i18n/forms/ModalSafety.h"
#include "platform/Messages.h"
#include "views/TestQuery.h"
#include "views/FilterObject.h"
#include "views/forms/DataFilterFrm.h"

#include <QComboBox>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

namespace ovd::test {
namespace {

// Edits the filter of a query through the dialog's own controls and checks the list on screen, the
// dialog's working list and, after closing, the query's conditions. LoadQuery fills the dialog,
// the edits go to the working list, and only OK carries them over to the query. The helpers stand
// for user actions: Pick, Type and Select set the controls, ClickWarned presses a button that is
// expected to raise a warning, and Items reads the list back. SetUp shows the dialog because the
// visibility checks need it on screen.
class DataFilterFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dialog = CreateForm<TDataFilterForm>();
        Dialog->LoadQuery(Query);
        Dialog->show();
    }
    // The temperature scale is shared by the whole process, so a test that changes it would
    // otherwise affect those after it. TearDown also runs when a test stops at a failed ASSERT.
    void TearDown() override { GetTemperatureScale().SetScale(TTemperatureScale::kCelsius); }

    // The field comes first, because the operators on offer depend on it. An empty op leaves the
    // operator alone. A name that isn't in the list gives index -1, which clears the selection
    // instead of raising an error.
    void Pick(const QString& field, const QString& op)
    {
        Dialog->FieldCombo->setCurrentIndex(Dialog->FieldCombo->findText(field));
        if (!op.isEmpty())
            Dialog->OperatorCombo->setCurrentIndex(Dialog->OperatorCombo->findText(op));
    }
    void Type(const QString& text)
    {
        Dialog->ValueEdit->clear();
        QTest::keyClicks(Dialog->ValueEdit, text);
    }
    // Clicks the button and answers the warning it raises, returning its text.
    QString ClickWarned(QPushButton* button)
    {
        auto text = std::make_shared<QString>();
        // Has to be in place before the click, which returns only after the box is closed. If no
        // box came, the returned text is empty and the caller's comparison fails.
        AnswerModal([text](QWidget* w) {
            auto* box = qobject_cast<TIvMessageForm*>(w);
            ASSERT_NE(box, nullptr);
            *text = box->Message()->text();
            box->DefaultButton()->click();
        });
        button->click();
        return *text;
    }
    // The placeholder counts as an item too: a list without criteria gives one entry here, not
    // zero.
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < Dialog->CriteriaList->count(); ++i)
            items << Dialog->CriteriaList->item(i)->text();
        return items;
    }
    void Select(int row) { Dialog->CriteriaList->setCurrentRow(row); }
    // Returns the object name of the first visible control, or an empty string when none is.
    // isVisible() is also false while the dialog itself is hidden.
    QString VisibleValueControl() const
    {
        for (QWidget* w : std::initializer_list<QWidget*>{Dialog->ValueEdit, Dialog->ValueCombo, Dialog->DatePicker,
                                                          Dialog->TimePicker})
            if (w->isVisible())
                return w->objectName();
        return {};
    }
    void Render(const QString& name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty())
            Dialog->grab().save(out + QStringLiteral("/DataFilterForm-") + name + QStringLiteral(".png"));
    }

    TModalSafety Safety;
    std::unique_ptr<TMemoryDictionary> Dictionary = OpenDictionary({}, 1);
    // Declared before the dialog and therefore destroyed after it, so the query outlives the
    // dialog that loaded it.
    TTestQuery Query;
    std::unique_ptr<TDataFilterForm> Dialog;
};

TEST_F(DataFilterFormTest, TheValueControlFollowsTheFieldsKind)
{
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Data Filter"));
    EXPECT_EQ(Items(), QStringList({QStringLiteral("< Add criteria from below to this list >")}));
    EXPECT_FALSE(Dialog->CriteriaList->isEnabled());
    EXPECT_FALSE(Dialog->AddBtn->isEnabled());
    EXPECT_FALSE(Dialog->RemoveBtn->isEnabled());
    EXPECT_EQ(Dialog->FieldCombo->count(), 9);
    EXPECT_EQ(Dialog->DatePicker->date(), QDate::currentDate());
    const struct {
        const char* Field;
        const char* Control;
        int Operators;
    } fields[] = {
        {"Date", "DatePicker", 6},     {"Time", "TimePicker", 6}, {"Event Type", "ValueCombo", 2},
        {"User ID", "ValueEdit", 4},   {"Record Number", "ValueEdit", 6},
    };
    for (const auto& f : fields) {
        Pick(QString::fromLatin1(f.Field), {});
        EXPECT_EQ(VisibleValueControl(), QString::fromLatin1(f.Control)) << f.Field;
        EXPECT_EQ(Dialog->OperatorCombo->count(), f.Operators) << f.Field;
        EXPECT_FALSE(Dialog->AddBtn->isEnabled()) << f.Field;  // no operator yet
        // Named after the control, so the picture of Record Number replaces that of User ID, both
        // being ValueEdit.
        Render(QString::fromLatin1(f.Control));
    }
    // With a list of values, the operator alone isn't enough: Add waits until a value is chosen as
    // well.
    Pick(QStringLiteral("Event Type"), QStringLiteral("is equal to"));
    EXPECT_EQ(Dialog->ValueCombo->count(), 36);
    EXPECT_FALSE(Dialog->AddBtn->isEnabled());
    Dialog->ValueCombo->setCurrentIndex(3);
    EXPECT_TRUE(Dialog->AddBtn->isEnabled());
}

TEST_F(DataFilterFormTest, ADrivenEditingSequence)
{
    // A text criterion may be empty; an integer one may not.
    Pick(QStringLiteral("User ID"), QStringLiteral("contains"));
    EXPECT_TRUE(Dialog->AddBtn->isEnabled());
    Type(QStringLiteral("op"));
    Dialog->AddBtn->click();
    EXPECT_EQ(Items(), QStringList({QStringLiteral("User ID contains 'op'")}));
    EXPECT_TRUE(Dialog->CriteriaList->isEnabled());
    Pick(QStringLiteral("Record Number"), QStringLiteral("is greater than"));
    Dialog->ValueEdit->clear();
    EXPECT_FALSE(Dialog->AddBtn->isEnabled());
    // Any text enables Add; whether it is a number is checked only on the click. click() does
    // nothing on a disabled button, so the warning also proves that Add was enabled.
    Type(QStringLiteral("x"));
    EXPECT_EQ(ClickWarned(Dialog->AddBtn), QStringLiteral("Invalid integer value"));
    // The refused value added nothing; the one criterion is still the User ID.
    EXPECT_EQ(Dialog->WorkingList().Count(), 1);
    Type(QStringLiteral("12"));
    Dialog->AddBtn->click();
    // The next Add starts from the same values.
    Dialog->AddBtn->click();
    // Equal criteria are not merged: the User ID and twice "Record Number is greater than 12".
    EXPECT_EQ(Items().size(), 3);

    // Showing a criterion, then replacing it.
    Select(0);
    EXPECT_TRUE(Dialog->RemoveBtn->isEnabled());
    EXPECT_EQ(Dialog->FieldCombo->currentText(), QStringLiteral("User ID"));
    EXPECT_EQ(Dialog->OperatorCombo->currentText(), QStringLiteral("contains"));
    EXPECT_EQ(Dialog->ValueEdit->text(), QStringLiteral("op"));
    // Changes only the control; the list keeps 'op' until Replace is clicked.
    Type(QStringLiteral("adm"));
    EXPECT_TRUE(Dialog->ReplaceBtn->isEnabled());
    Dialog->ReplaceBtn->click();
    EXPECT_EQ(Items()[0], QStringLiteral("User ID contains 'adm'"));
    // The cast to a reference throws if the item is of another type, which googletest reports as a
    // failure.
    EXPECT_EQ(dynamic_cast<const TCondition&>(Dialog->WorkingList().GetItem(0)).TextValue, QStringLiteral("adm"));

    // Remove leaves the others; "Or" sets the logic.
    Select(2);
    Dialog->RemoveBtn->click();
    EXPECT_EQ(Items().size(), 2);
    // Both buttons go off although two criteria remain, so the next Remove or Replace needs a new
    // selection.
    EXPECT_FALSE(Dialog->RemoveBtn->isEnabled());
    EXPECT_FALSE(Dialog->ReplaceBtn->isEnabled());
    Dialog->OrRadio->click();
    EXPECT_EQ(Dialog->WorkingList().Logic, TConditionList::lgOr);
    Dialog->OKBtn->click();
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    ASSERT_EQ(Query.Conditions->Count(), 2);
    EXPECT_EQ(Query.Conditions->Logic, TConditionList::lgOr);
    // The criteria taken over must point to the query they now filter.
    EXPECT_EQ(Query.Conditions->GetItem(1).Query, &Query);
    EXPECT_EQ(Query.Conditions->GetDescription(), QStringLiteral("User ID contains 'adm' or Record Number is greater than 12"));

    // Opened again: the list and its logic; removing every criterion brings back the placeholder,
    // and OK then leaves the query unfiltered with "And".
    Dialog = CreateForm<TDataFilterForm>();
    // A new dialog on the same query, so what it shows can only come from the conditions that OK
    // stored.
    Dialog->LoadQuery(Query);
    Dialog->show();
    EXPECT_EQ(Items().size(), 2);
    EXPECT_TRUE(Dialog->OrRadio->isChecked());
    Select(1);
    Dialog->RemoveBtn->click();
    Select(0);
    Dialog->RemoveBtn->click();
    EXPECT_EQ(Items(), QStringList({QStringLiteral("< Add criteria from below to this list >")}));
    EXPECT_FALSE(Dialog->CriteriaList->isEnabled());
    Dialog->OKBtn->click();
    EXPECT_EQ(Query.Conditions->Count(), 0);
    EXPECT_EQ(Query.Conditions->Logic, TConditionList::lgAnd);
}

TEST_F(DataFilterFormTest, TemperaturesInTheDisplayScaleAndTheWarnings)
{
    // Set before the query is loaded and values are typed, so that both entry and display use
    // Fahrenheit.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    TTestQuery dataLog;
    // Set before LoadQuery, as the fields on offer depend on it: this kind has the battery
    // temperature and the bus voltage used below.
    dataLog.QueryKind = 9;
    Dialog->LoadQuery(dataLog);
    Pick(QStringLiteral("Battery Temperature"), QStringLiteral("is equal to"));
    Type(QStringLiteral("warm"));
    EXPECT_EQ(ClickWarned(Dialog->AddBtn), QStringLiteral("Invalid temperature value"));
    Pick(QStringLiteral("Bus Voltage"), QStringLiteral("is equal to"));
    // A number followed by other characters is refused as a whole; the leading 5 isn't used.
    Type(QStringLiteral("5x"));
    EXPECT_EQ(ClickWarned(Dialog->AddBtn), QStringLiteral("Invalid float value"));
    Pick(QStringLiteral("Battery Temperature"), QStringLiteral("is equal to"));
    Type(QStringLiteral("68"));
    Dialog->AddBtn->click();
    ASSERT_EQ(Dialog->WorkingList().Count(), 1);
    // Stored in Celsius whatever the display scale: (68 - 32) * 5 / 9 = 20.
    EXPECT_NEAR(dynamic_cast<const TCondition&>(Dialog->WorkingList().GetItem(0)).FloatValue, 20.0, 1e-9);
    // Emptied so that the 68 checked next must come from the stored 20, converted back as 20 * 9 /
    // 5 + 32.
    Dialog->ValueEdit->clear();
    Select(0);
    EXPECT_EQ(Dialog->ValueEdit->text(), QStringLiteral("68"));
    EXPECT_EQ(Items()[0], QStringLiteral("Battery Temperature is equal to 68"));
}

TEST_F(DataFilterFormTest, TheLogOffClosesItAsCancelled)
{
    Pick(QStringLiteral("User ID"), QStringLiteral("contains"));
    // Adds a criterion with an empty text, which this operator accepts, so that there is an
    // unsaved edit to lose.
    Dialog->AddBtn->click();
    // The message is handled before the call returns, so the result can be checked at once.
    SendMessage(Dialog.get(), WM_CLOSE_MODAL_DIALOGS);
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(Dialog->isVisible());
    // The added criterion was only in the working list and goes with the dialog.
    EXPECT_EQ(Query.Conditions->Count(), 0);
}

}  // namespace
}  // namespace ovd::test
