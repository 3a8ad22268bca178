// The frame of the alarm behaviour dialogs through a small descendant with one pager number per
// part: the working copy and the Apply protocol, the modal result, the reports of invalid and
// doubtful parts, the read-only mode, the inactivity log-off's message and the layout.

#include "ABOptionsFixture.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/forms/ABDialogFrm.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QFrame>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace ovd::test {
namespace {

// Each part: its enable box and a number field that the box enables; "bad" is invalid, "doubt" doubtful.
class TTestABDialog : public TABDialogForm {
    Q_OBJECT
public:
    // The base constructor has to make the sheets and part layouts first, as this body fills them
    // with one field for each part. A virtual call made during base construction would not reach
    // this class, so LoadBehaviour can only run after the Numbers are set.
    TTestABDialog(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour)
        : TABDialogForm(owner, readOnly, behaviour)
    {
        // Plain title; the read-only test expects the frame to add its suffix to this text.
        setWindowTitle(QStringLiteral("Pager"));
        for (int page = 0; page < kSeverityPages; ++page)
            for (const bool delayed : {false, true}) {
                auto* edit = new QLineEdit(Sheet(page));
                // A box that loads unticked does not change state, so Qt signals no toggle for it.
                // Its field must therefore start disabled.
                edit->setEnabled(false);
                PartLayout(page, delayed)->addWidget(edit);
                Numbers[page][delayed] = edit;
                // textChanged also fires for setText from code, which lets the tests edit by
                // setText. Loading fires it too, so the frame must still count as unmodified after
                // LoadBehaviour.
                connect(edit, &QLineEdit::textChanged, this, &TABDialogForm::ChangeMade);
            }
    }

    // Indexed by page and then by delayed, where false is 0 and true is 1: Numbers[2][1] is the
    // minor/non-urgent delayed field. The sheets own the fields as their Qt parents.
    QLineEdit* Numbers[kSeverityPages][2] = {};

protected:
    void LoadBehaviour() override
    {
        for (int page = 0; page < kSeverityPages; ++page)
            for (const bool delayed : {false, true}) {
                const TImmediateBehaviour& part = Part(page, delayed);
                EnableBox(page, delayed)->setChecked(part.PagerEnabled);
                Numbers[page][delayed]->setText(part.PagerNumber);
            }
    }
    // StoreSeverityParts hands in each part to be filled, and the lambda reports trouble by
    // throwing. The plain exception refuses the whole store, while the warning type is shown and
    // the values are kept.
    bool StoreBehaviour() override
    {
        return StoreSeverityParts([this](int page, bool delayed, TImmediateBehaviour& part) {
            // Both values are assigned before either throw, so a doubtful part already holds its
            // new number when the warning leaves the lambda.
            part.PagerEnabled = EnableBox(page, delayed)->isChecked();
            part.PagerNumber = Numbers[page][delayed]->text();
            if (part.PagerNumber == QLatin1String("bad"))
                throw EAlarmBehaviourProperties(QStringLiteral("The number is refused"));
            if (part.PagerNumber == QLatin1String("doubt"))
                throw EAlarmBehaviourPropertiesWarning(QStringLiteral("The number looks odd"));
        });
    }
    // Follows the box's present state rather than toggling, so a repeated call does no harm.
    void EnableBoxChanged(int page, bool delayed) override
    {
        Numbers[page][delayed]->setEnabled(EnableBox(page, delayed)->isChecked());
    }

private:
    // Reads the working copy, not the caller's object. The delayed half is viewed through a
    // reference to its immediate base, without a copy.
    const TImmediateBehaviour& Part(int page, bool delayed) const
    {
        const TNodeAlarmBehaviour& b = WorkingCopy();
        const TAlarmBehaviour& group = page == 0 ? b.Critical : page == 1 ? b.MajorUrgent : b.MinorNonUrgent;
        return delayed ? static_cast<const TImmediateBehaviour&>(group.Delayed) : group.Immediate;
    }
};

// Behaviour plays the caller's object that the dialog may change only through Apply; Original is
// the snapshot to compare it with.
class ABDialogTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        Behaviour.Critical.Immediate.PagerEnabled = true;
        Behaviour.Critical.Immediate.PagerNumber = QStringLiteral("0100");
        // A number whose box stays unticked: the setting must survive although its field is
        // disabled.
        Behaviour.MinorNonUrgent.Delayed.PagerNumber = QStringLiteral("0300");
        Original = Behaviour;
    }
    void TearDown() override
    {
        // The dialog was created with Form as its owner and works on Behaviour, so it goes before
        // the base fixture is torn down.
        Dialog.reset();
        DialogsTest::TearDown();
    }
    void Open(bool readOnly = false)
    {
        Dialog = CreateForm<TTestABDialog>(Form.get(), readOnly, Behaviour);
        Dialog->show();
    }
    // Clicks the button; the box's text, empty when none came.
    QString Click(QPushButton* button)
    {
        // Armed before the click, because a modal box would keep click() from returning until it
        // is answered.
        auto seen = AnswerBox();
        button->click();
        QCoreApplication::processEvents();
        ++AnswerGeneration();
        return seen->Text;
    }

    TNodeAlarmBehaviour Behaviour;
    TNodeAlarmBehaviour Original;
    std::unique_ptr<TTestABDialog> Dialog;
};

TEST_F(ABDialogTest, LoadingIsNoChangeAndOkWithoutChangesClosesAsCancel)
{
    Open();
    EXPECT_EQ(Dialog->PageControl->currentWidget(), Dialog->CriticalSheet);
    EXPECT_TRUE(Dialog->CIEnableCKB->isChecked());
    // The loaded tick ran the enable handler.
    EXPECT_TRUE(Dialog->Numbers[0][0]->isEnabled());
    EXPECT_FALSE(Dialog->Numbers[0][1]->isEnabled());
    EXPECT_FALSE(Dialog->Modified());
    EXPECT_FALSE(Dialog->ApplyButton->isEnabled());
    EXPECT_FALSE(Dialog->MoreButton->isVisible());
    EXPECT_EQ(Dialog->NDEnableCKB->text(), "Enable 'minor/non-urgent delayed' behaviour");
    // With nothing changed, OK stores nothing and shows no box, so the result is the same as for
    // Cancel.
    EXPECT_EQ(Click(Dialog->OkButton), QString());
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Behaviour == Original);
}

TEST_F(ABDialogTest, OnlyASuccessfulApplyReachesTheCallerAndDecidesTheResult)
{
    Open();
    Dialog->UIEnableCKB->click();
    EXPECT_TRUE(Dialog->Modified() && Dialog->ApplyButton->isEnabled());
    Dialog->Numbers[1][0]->setText(QStringLiteral("0200"));
    Dialog->Numbers[0][0]->setText(QStringLiteral("0111"));
    // An invalid last part after valid earlier ones: nothing reaches the caller.
    Dialog->Numbers[2][1]->setText(QStringLiteral("bad"));
    // The text joins the part's name, the exception's message and a closing full stop.
    EXPECT_EQ(Click(Dialog->ApplyButton),
              "The delayed behaviour for minor/non-urgent alarms is invalid:\nThe number is refused.");
    EXPECT_EQ(Dialog->PageControl->currentWidget(), Dialog->NonUrgentSheet);
    EXPECT_TRUE(Behaviour == Original);
    EXPECT_FALSE(Dialog->Applied());
    EXPECT_TRUE(Dialog->ApplyButton->isEnabled());
    // OK runs the same store, meets the same invalid part and has to leave the dialog open.
    EXPECT_FALSE(Click(Dialog->OkButton).isEmpty());
    EXPECT_TRUE(Dialog->isVisible());

    // A doubtful part is reported and stored with the rest.
    Dialog->Numbers[2][1]->setText(QStringLiteral("doubt"));
    EXPECT_EQ(Click(Dialog->ApplyButton),
              "The delayed behaviour for minor/non-urgent alarms may be incorrect:\nThe number looks odd.");
    EXPECT_TRUE(Dialog->Applied());
    EXPECT_FALSE(Dialog->Modified() || Dialog->ApplyButton->isEnabled());
    EXPECT_TRUE(Behaviour.MajorUrgent.Immediate.PagerEnabled);
    EXPECT_EQ(Behaviour.MajorUrgent.Immediate.PagerNumber, "0200");
    EXPECT_EQ(Behaviour.Critical.Immediate.PagerNumber, "0111");
    EXPECT_EQ(Behaviour.MinorNonUrgent.Delayed.PagerNumber, "doubt");

    // Cancel after the Apply reports OK; the change since stays out.
    Dialog->Numbers[0][0]->setText(QStringLiteral("0999"));
    Dialog->CancelButton->click();
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Behaviour.Critical.Immediate.PagerNumber, "0111");
}

TEST_F(ABDialogTest, ReadOnlyShowsTheSettingsGreyedAndOkReturnsCancel)
{
    // Set before Open, so that the loaded copy has a ticked part on a second page as well.
    Behaviour.MajorUrgent.Delayed.PagerEnabled = true;
    Open(true);
    EXPECT_EQ(Dialog->windowTitle(), "Pager  (Read only)");
    EXPECT_TRUE(Dialog->CIEnableCKB->isChecked() && Dialog->UDEnableCKB->isChecked());
    // EnableBoxChanged alone would enable the fields of the two ticked parts; read-only has to win
    // over it.
    for (int page = 0; page < TABDialogForm::kSeverityPages; ++page)
        for (const bool delayed : {false, true}) {
            EXPECT_FALSE(Dialog->EnableBox(page, delayed)->isEnabled());
            EXPECT_FALSE(Dialog->Numbers[page][delayed]->isEnabled());
        }
    if (const QString out = qEnvironmentVariable("OVD_RENDER_DIR"); !out.isEmpty()) {
        Dialog->grab().save(out + QStringLiteral("/ABDialogReadOnly.png"));
        // Hiding and showing again gives the title check below a second show, after which the
        // suffix must still appear just once.
        Dialog->hide();
        Dialog->show();
        Dialog->PageControl->setCurrentWidget(Dialog->UrgentSheet);
        Dialog->grab().save(out + QStringLiteral("/ABDialogUrgent.png"));
    }
    EXPECT_EQ(Dialog->windowTitle(), "Pager  (Read only)");
    Dialog->OkButton->click();
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Behaviour.MajorUrgent.Delayed.PagerEnabled);
}

TEST_F(ABDialogTest, TheLogOffMessageClosesAsCancelWithTheResultOfTheApplies)
{
    // The pass without Apply comes first, since it expects the untouched "0100"; the second pass
    // leaves "0123" in Behaviour.
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply);
        Open();
        if (apply) {
            Dialog->Numbers[0][0]->setText(QStringLiteral("0123"));
            Dialog->ApplyButton->click();
        }
        Dialog->Numbers[0][0]->setText(QStringLiteral("0456"));
        // No event loop runs between this call and the checks, so the message must be handled
        // before SendMessage returns.
        SendMessage(Dialog.get(), WM_CLOSE_MODAL_DIALOGS);
        EXPECT_FALSE(Dialog->isVisible());
        EXPECT_EQ(Dialog->result(), apply ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(Behaviour.Critical.Immediate.PagerNumber, apply ? "0123" : "0100");
    }
}

TEST_F(ABDialogTest, TheButtonsAndLinesArePlacedAroundThePagesAtEveryShow)
{
    Open();
    const QRect pc = Dialog->PageControl->geometry();
    EXPECT_EQ(pc.topLeft(), QPoint(5, 8));
    // QRect::right() is the last pixel inside, hence the added 1: with right() at 404 the dialog
    // is 404 + 1 + 6 = 411 wide.
    EXPECT_EQ(Dialog->width(), pc.right() + 1 + 6);
    const QRect ok = Dialog->OkButton->geometry();
    const QRect cancel = Dialog->CancelButton->geometry();
    const QRect apply = Dialog->ApplyButton->geometry();
    EXPECT_EQ(apply.right(), pc.right());
    EXPECT_EQ(cancel.right() + 1, apply.left() - 6);
    EXPECT_EQ(ok.right() + 1, cancel.left() - 6);
    EXPECT_EQ(ok.top(), pc.bottom() + 1 + 7);
    EXPECT_TRUE(ok.top() == cancel.top() && cancel.top() == apply.top());
    EXPECT_EQ(Dialog->MoreButton->x(), pc.left());
    EXPECT_EQ(Dialog->height(), apply.bottom() + 1 + 6);
    for (QFrame* bevel : {Dialog->Bevel3, Dialog->Bevel1, Dialog->Bevel2}) {
        EXPECT_EQ(bevel->x(), 16);
        // A margin of 16 on each side makes 32, measured against the bevel's own parent.
        EXPECT_EQ(bevel->width(), bevel->parentWidget()->width() - 32);
    }
    // Between the halves of its sheet.
    EXPECT_GT(Dialog->Bevel3->y(), Dialog->Numbers[0][0]->geometry().bottom());
    EXPECT_LT(Dialog->Bevel3->y(), Dialog->CDEnableCKB->y());
    if (const QString out = qEnvironmentVariable("OVD_RENDER_DIR"); !out.isEmpty())
        Dialog->grab().save(out + QStringLiteral("/ABDialogFrame.png"));
}

TEST_F(ABDialogTest, GetFileSizeGivesTheFirstFoundFilesSize)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("alarm.wav")), "12345");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sounds")));
    // The wildcard finds the five-byte file. A missing file, a directory and a file in a missing
    // directory all give 0 rather than an error.
    const struct {
        const char* Path;
        qint64 Size;
    } rows[] = {{"alarm.wav", 5}, {"*.wav", 5}, {"missing.wav", 0}, {"sounds", 0}, {"none/alarm.wav", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(TABDialogForm::GetFileSize(dir.filePath(QString::fromLatin1(row.Path))), row.Size) << row.Path;
}

}  // namespace
}  // namespace ovd::test

#include "ABDialogTest.moc"
