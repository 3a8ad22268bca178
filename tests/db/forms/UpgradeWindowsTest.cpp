/*
 * Checks the windows shown while a database is upgraded, first the form by itself and then through
 * the interface that RegisterUpgradeWindows installs. That interface hands out no window, so the
 * tests look for it among the application's top-level widgets or as the active modal widget.
 * Confirm blocks until its box closes, so an answer has to be queued on a zero timer before the
 * call. The interface and the application's main form are process-wide settings, and the tests
 * that set them put them back to null at the end.
 */
#include "db/DBUpgrade.h"
#include "db/forms/DatabaseUpgradingForm.h"
#include "i18n/forms/MessageFrm.h"
#include "../../i18n/forms/MemoryDictionary.h"
#include "../../i18n/forms/ModalSafety.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd {

namespace {

// Counts the visible upgrade forms and skips hidden ones. Null means none or more than one, so a
// non-null result also proves that a single form is on screen.
TDatabaseUpgradingForm* ShownForm()
{
    TDatabaseUpgradingForm* found = nullptr;
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TDatabaseUpgradingForm*>(widget); form && form->isVisible()) {
            found = form;
            ++count;
        }
    }
    return count == 1 ? found : nullptr;
}

TEST(DatabaseUpgradingForm, SmallBorderlessWindowOnTopWithTextAndProgress)
{
    auto form = CreateForm<TDatabaseUpgradingForm>();
    EXPECT_EQ(form->size(), QSize(360, 85));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->Title->text(), QStringLiteral(" OvidaneII"));
    EXPECT_TRUE(form->Title->font().bold());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Please wait while OvidaneII upgrades the database."));
    EXPECT_EQ(form->ProgressBar->minimum(), 0);
    EXPECT_EQ(form->ProgressBar->maximum(), 100);
    form->SetProgress(60);
    EXPECT_EQ(form->ProgressBar->value(), 60);
    form->show();
    // The label must be at least as wide as its text asks for, or the sentence would be cut off in
    // the 360 pixel window. This is checked after show(), when the layout has given the label its
    // width.
    EXPECT_GE(form->Label1->width(), form->Label1->sizeHint().width());
    form->grab().save(QStringLiteral("/tmp/ovd-database-upgrading.png"));
}

// The upgrade's windows as the registered interface shows them: one at a time, gone at the end.
TEST(UpgradeWindows, ProgressAndBackupWindowsComeAndGo)
{
    RegisterUpgradeWindows();
    IUpgradeUserInterface* ui = GetUpgradeUserInterface();
    ASSERT_NE(ui, nullptr);
    ui->BeginProgress();
    TDatabaseUpgradingForm* form = ShownForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ProgressBar->isVisible());
    ui->SetProgress(25);
    EXPECT_EQ(form->ProgressBar->value(), 25);
    ui->EndProgress();
    EXPECT_EQ(ShownForm(), nullptr);

    ui->ShowBackupWindow(QStringLiteral("Please wait while OvidaneII backs up the database."));
    // Looked up again, since the form found for the progress window need not be the same object or
    // still exist.
    form = ShownForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Please wait while OvidaneII backs up the database."));
    // The same form type serves for the backup; only its text and the hidden bar tell the two uses
    // apart.
    EXPECT_FALSE(form->ProgressBar->isVisible());
    form->grab().save(QStringLiteral("/tmp/ovd-database-backup.png"));
    ui->HideBackupWindow();
    EXPECT_EQ(ShownForm(), nullptr);
    SetUpgradeUserInterface(nullptr);
}

// A main window with a dictionary in French that translates the question.
class TMainWithDictionary : public TMultilingualForm {
public:
    // Gives out a plain pointer while the member below keeps ownership, so the form has to outlive
    // the questions asked with it.
    TIvDictionary* OwnDictionary() const override { return Dictionary.get(); }
    std::unique_ptr<test::TMemoryDictionary> Dictionary = test::OpenDictionary(
        {test::Row(QStringLiteral("Upgrade?"), QStringLiteral("Mise à jour ?"))},
        test::kFrench);
};

TEST(UpgradeWindows, QuestionAnswersOkOrCancel)
{
    TMainWithDictionary main;
    SetApplicationMainForm(&main);
    RegisterUpgradeWindows();
    for (const auto& [button, answer] : {std::pair{TMsgDlgBtn::mbOK, true}, std::pair{TMsgDlgBtn::mbCancel, false}}) {
        QString caption, message;
        bool hasBoth = false;
        // Runs inside the modal loop of Confirm, called further down. The button is copied by an
        // init capture because C++17 lambdas cannot capture a structured binding directly.
        QTimer::singleShot(0, [&, button = button] {
            auto* box = qobject_cast<TIvMessageForm*>(QApplication::activeModalWidget());
            // The assertion leaves only the lambda, not the test. It keeps a null box from being
            // used, and the texts left empty then fail the checks after Confirm.
            ASSERT_NE(box, nullptr);
            // The texts are taken before the click, because the click ends the box and it is not
            // touched afterwards.
            caption = box->windowTitle();
            message = box->Message()->text();
            hasBoth = box->Button(TMsgDlgBtn::mbOK) && box->Button(TMsgDlgBtn::mbCancel);
            box->Button(button)->click();
        });
        const test::TModalSafety safety;
        EXPECT_EQ(GetUpgradeUserInterface()->Confirm(QStringLiteral("Upgrade?"), QStringLiteral("Ovidane Upgrade Confirmation")),
                  answer);
        EXPECT_EQ(caption, QStringLiteral("Ovidane Upgrade Confirmation"));
        // The dictionary has a row for the question alone, so the question is expected in French
        // and the caption unchanged.
        EXPECT_EQ(message, QStringLiteral("Mise à jour ?"));
        EXPECT_TRUE(hasBoth);
    }
    // main is a local, so the application's pointer to it must be cleared before it goes out of
    // scope.
    SetUpgradeUserInterface(nullptr);
    SetApplicationMainForm(nullptr);
}

// The keys answer the question as in any box: Return is OK, Escape is Cancel. Once cancelled, the
// question is not asked again in this run (the reconnecting database would ask at every try); a new
// registration, as at the next start, asks again.
TEST(UpgradeWindows, KeysAnswerAndACancelIsNotAskedAgain)
{
    TMainWithDictionary main;
    SetApplicationMainForm(&main);
    const test::TModalSafety safety;
    int boxes = 0;
    // Queues one key press for the next box and counts the box it meets. If no modal box is open
    // when the timer fires, nothing is pressed or counted. The key is captured by value, as the
    // timer fires after this call has returned.
    auto press = [&boxes](Qt::Key key) {
        QTimer::singleShot(0, [&boxes, key] {
            if (auto* box = qobject_cast<TIvMessageForm*>(QApplication::activeModalWidget())) {
                ++boxes;
                QTest::keyClick(box, key);
            }
        });
    };
    const QString caption = QStringLiteral("Ovidane Upgrade Confirmation");
    RegisterUpgradeWindows();
    press(Qt::Key_Return);
    EXPECT_TRUE(GetUpgradeUserInterface()->Confirm(QStringLiteral("Upgrade?"), caption));
    press(Qt::Key_Escape);
    EXPECT_FALSE(GetUpgradeUserInterface()->Confirm(QStringLiteral("Upgrade?"), caption));
    EXPECT_EQ(boxes, 2);
    press(Qt::Key_Return);
    EXPECT_FALSE(GetUpgradeUserInterface()->Confirm(QStringLiteral("Upgrade?"), caption));
    // The third question returned without a box, so its Return is still queued. Running it here
    // lets it find no box; left over, it could answer the next question instead.
    QApplication::processEvents();
    EXPECT_EQ(boxes, 2);

    RegisterUpgradeWindows();
    press(Qt::Key_Return);
    EXPECT_TRUE(GetUpgradeUserInterface()->Confirm(QStringLiteral("Upgrade?"), caption));
    EXPECT_EQ(boxes, 3);
    SetUpgradeUserInterface(nullptr);
    SetApplicationMainForm(nullptr);
}

}  // namespace

}  // namespace ovd
