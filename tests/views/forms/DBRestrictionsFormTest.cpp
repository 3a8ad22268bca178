// The date-restriction dialog driven by QTest: loading its copy, enabling by the radio buttons,
// reading the controls back on OK and Apply, the Days warning, and Apply followed by Cancel.

#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/MessageFrm.h"
#include "i18n/forms/ModalSafety.h"
#include "views/forms/DBRestrictionsFrm.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

namespace ovd::test {
namespace {

// Opens the dialog on a given restriction, drives its controls and compares the restriction it
// then holds with the expected one. Open hooks OnApply so that each applied state is copied into
// Applied, which lets a test count the applies and see the values of each. The dialogs are locals
// of the test bodies and so go before the fixture that their callback points to. TypeDays enters
// the number of days through key events, as a user would.
class DBRestrictionsFormTest : public ::testing::Test {
protected:
    std::unique_ptr<TDBRestrictionsForm> Open(const TRestrictionState& restriction)
    {
        auto dialog = CreateForm<TDBRestrictionsForm>(nullptr, restriction);
        // Runs for a successful OK as well as for Apply. The vector keeps a copy, so later edits
        // in the dialog don't change what was recorded.
        dialog->OnApply = [this](TDBRestrictionsForm& d) { Applied.push_back(d.Restriction()); };
        dialog->show();
        return dialog;
    }
    // Empties the box first so that the new text replaces the old instead of joining it. The box
    // must be enabled, since a disabled widget ignores key events; the Days radio button therefore
    // has to be chosen before.
    static void TypeDays(TDBRestrictionsForm& dialog, const QString& text)
    {
        dialog.DaysEdit->selectAll();
        dialog.DaysEdit->del();
        QTest::keyClicks(dialog.DaysEdit, text);
    }

    // Starts empty for each test, as googletest builds a new fixture every time, and collects from
    // all dialogs the test opens.
    std::vector<TRestrictionState> Applied;
    TModalSafety Safety;
    // The process's first dictionary: the warning box's.
    std::unique_ptr<TMemoryDictionary> Dictionary = OpenDictionary({}, 1);
};

TEST_F(DBRestrictionsFormTest, LoadsItsCopyAndEnablesByTheRadio)
{
    TRestrictionState between;
    between.Kind = 2;
    // Date and time of day are added into one value, which the dialog splits again over a date
    // picker and a time picker.
    between.From = EncodeDate(2026, 1, 5) + EncodeTime(8, 30, 15);
    between.To = EncodeDate(2026, 1, 7) + EncodeTime(17, 0, 0);
    auto dialog = Open(between);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Properties"));
    EXPECT_TRUE(dialog->BetweenDatesRadio->isChecked());
    EXPECT_EQ(dialog->DaysEdit->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog->FromDatePicker->date(), QDate(2026, 1, 5));
    EXPECT_EQ(dialog->FromTimePicker->time(), QTime(8, 30, 15));
    EXPECT_EQ(dialog->ToDatePicker->date(), QDate(2026, 1, 7));
    EXPECT_EQ(dialog->ToTimePicker->time(), QTime(17, 0, 0));
    // Filling the controls on loading doesn't count as a change; the first click on another radio
    // button below does.
    EXPECT_FALSE(dialog->ApplyBtn->isEnabled());
    EXPECT_TRUE(dialog->FromDatePicker->isEnabled());
    EXPECT_FALSE(dialog->DaysEdit->isEnabled());

    dialog->PreviousDaysRadio->click();
    EXPECT_TRUE(dialog->DaysEdit->isEnabled());
    EXPECT_TRUE(dialog->DaysLabel->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{dialog->DatesPanel, dialog->FromLabel, dialog->ToTimePicker})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(dialog->ApplyBtn->isEnabled());
    dialog->NoRestrictionRadio->click();
    EXPECT_FALSE(dialog->DaysEdit->isEnabled());
    EXPECT_FALSE(dialog->FromDatePicker->isEnabled());

    // Without dates: From is Days before today, To today, both at midnight; the kind's radio.
    TRestrictionState fresh;
    // Kind keeps its default, which the checked radio button below shows to be the previous-days
    // kind.
    fresh.Days = 5;
    auto second = Open(fresh);
    EXPECT_TRUE(second->PreviousDaysRadio->isChecked());
    // With Days at 5, a dialog opened on 10 March shows 5 March.
    EXPECT_EQ(second->FromDatePicker->date(), QDate::currentDate().addDays(-5));
    EXPECT_EQ(second->FromTimePicker->time(), QTime(0, 0));
    EXPECT_EQ(second->ToDatePicker->date(), QDate::currentDate());
    EXPECT_EQ(second->ToTimePicker->time(), QTime(0, 0));
    fresh.Kind = 0;
    // The dialog is a temporary that lives to the end of this statement, long enough for its radio
    // button to be read.
    EXPECT_TRUE(Open(fresh)->NoRestrictionRadio->isChecked());
}

TEST_F(DBRestrictionsFormTest, OkAndApplyReadTheControls)
{
    TRestrictionState start;
    start.Kind = 2;
    start.Days = 4;
    // From, 9 January 06:00, lies after To, 2 January 12:00. Each time has to move with its date
    // in the swap: the result runs from 2 January 12:00 to 9 January 06:00.
    start.From = EncodeDate(2026, 1, 9) + EncodeTime(6, 0, 0);
    start.To = EncodeDate(2026, 1, 2) + EncodeTime(12, 0, 0);

    // Each step: what the user does, the button, then whether the dialog stays open and the copy.
    struct TStep {
        const char* What;
        std::function<void(TDBRestrictionsForm&)> Act;
        // A pointer to member lets the table name a button before any dialog exists; it is bound
        // to the open dialog when clicked.
        QPushButton* TDBRestrictionsForm::*Button;
        // A warned step must leave the copy alone: "zero days" has already switched the radio
        // button, yet Kind stays 2 and Days 4.
        bool Warned;
        int Kind;
        int Days;
        TDateTime From;
        TDateTime To;
    };
    const TDateTime earlier = EncodeDate(2026, 1, 2) + EncodeTime(12, 0, 0);
    const TDateTime later = EncodeDate(2026, 1, 9) + EncodeTime(6, 0, 0);
    // The steps run in this order on one dialog, and each row expects what the earlier ones left
    // behind. "negative days" relies on the radio button clicked by "zero days", and the last row
    // expects the 7 applied just before it. OK closes the dialog when it succeeds, so such a step
    // can only come last.
    const TStep steps[] = {
        // From after To: stored swapped.
        {"swap", [](TDBRestrictionsForm& d) { d.BetweenDatesRadio->click(); }, &TDBRestrictionsForm::ApplyBtn, false, 2, 4, earlier, later},
        {"zero days", [](TDBRestrictionsForm& d) { d.PreviousDaysRadio->click(); TypeDays(d, QStringLiteral("0")); },
         &TDBRestrictionsForm::ApplyBtn, true, 2, 4, earlier, later},
        {"negative days", [](TDBRestrictionsForm& d) { TypeDays(d, QStringLiteral("-3")); },
         &TDBRestrictionsForm::OKBtn, true, 2, 4, earlier, later},
        {"no number", [](TDBRestrictionsForm& d) { TypeDays(d, QStringLiteral("x")); },
         &TDBRestrictionsForm::OKBtn, true, 2, 4, earlier, later},
        {"seven days", [](TDBRestrictionsForm& d) { TypeDays(d, QStringLiteral("7")); },
         &TDBRestrictionsForm::ApplyBtn, false, 1, 7, earlier, later},
        {"none keeps days and dates", [](TDBRestrictionsForm& d) { d.NoRestrictionRadio->click(); },
         &TDBRestrictionsForm::OKBtn, false, 0, 7, earlier, later},
    };
    auto dialog = Open(start);
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        ASSERT_TRUE(dialog->isVisible());
        step.Act(*dialog);
        // Shared with the callback, which keeps the list alive whenever it runs.
        auto texts = std::make_shared<QStringList>();
        if (step.Warned)
            AnswerModal([texts](QWidget* w) {
                auto* box = qobject_cast<TIvMessageForm*>(w);
                // A failed ASSERT leaves only this lambda, not the test; the text list then stays
                // empty and the comparison after the click fails too.
                ASSERT_NE(box, nullptr);
                *texts << box->Message()->text();
                box->DefaultButton()->click();
            });
        const std::size_t appliedBefore = Applied.size();
        ((*dialog).*step.Button)->click();
        if (step.Warned) {
            EXPECT_EQ(*texts, QStringList({QStringLiteral("Last days is not a valid integer greater than 0")}));
            EXPECT_EQ(Applied.size(), appliedBefore);
            EXPECT_TRUE(dialog->isVisible());
        } else {
            // Exactly one more state, whether the button was Apply or OK.
            ASSERT_EQ(Applied.size(), appliedBefore + 1);
        }
        // Still readable after OK, which hides the dialog but doesn't destroy it.
        const TRestrictionState& r = dialog->Restriction();
        EXPECT_EQ(r.Kind, step.Kind);
        EXPECT_EQ(r.Days, step.Days);
        // The value has been split over two pickers and added up again, so the last bits of the
        // floating-point number may differ.
        EXPECT_NEAR(r.From, step.From, 1e-9);
        EXPECT_NEAR(r.To, step.To, 1e-9);
        if (step.Button == &TDBRestrictionsForm::ApplyBtn && !step.Warned) {
            EXPECT_FALSE(dialog->ApplyBtn->isEnabled());
        }
    }
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());

    // Opened again on the swapped range, it shows it swapped.
    TRestrictionState swapped = dialog->Restriction();
    // The last step left Kind at 0; setting it back opens the dialog on the range between dates.
    swapped.Kind = 2;
    auto again = Open(swapped);
    EXPECT_EQ(again->FromDatePicker->date(), QDate(2026, 1, 2));
    // The 06:00 that began as the time of From.
    EXPECT_EQ(again->ToTimePicker->time(), QTime(6, 0, 0));
}

TEST_F(DBRestrictionsFormTest, ApplyThenCancelKeepsWhatWasApplied)
{
    auto dialog = Open(TRestrictionState());
    // Works without choosing a radio button, as the default restriction opens on the previous
    // days.
    TypeDays(*dialog, QStringLiteral("9"));
    QTest::mouseClick(dialog->ApplyBtn, Qt::LeftButton);
    TypeDays(*dialog, QStringLiteral("11"));
    QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Cancel reports nothing, so the 11 typed after Apply appears nowhere and the single entry is
    // the one with 9.
    ASSERT_EQ(Applied.size(), 1u);
    EXPECT_EQ(Applied[0].Days, 9);
    EXPECT_EQ(Applied[0].Kind, 1);
}

TEST_F(DBRestrictionsFormTest, RendersItsControls)
{
    TRestrictionState between;
    between.Kind = 2;
    between.From = EncodeDate(2026, 1, 5) + EncodeTime(8, 30, 15);
    between.To = EncodeDate(2026, 1, 7) + EncodeTime(17, 0, 0);
    auto dialog = Open(between);
    // Paints the dialog and its child widgets into an image, which makes the test run their paint
    // code even when no file is written.
    const QImage image = dialog->grab().toImage();
    EXPECT_GT(image.width(), 200);
    // Unset, the variable gives an empty string and nothing is saved. The directory must already
    // exist, as save() doesn't create it.
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty())
        image.save(out + QStringLiteral("/DBRestrictionsForm.png"));
}

}  // namespace
}  // namespace ovd::test
