// The edit road end to end: a test page of a Mini test model in the RPS list, polled against the
// device simulator through the real polling engine. Typing survives a poll, Enter makes the value
// pending, the model's download writes it to the device, a value a rule refuses shows red, and a
// control command goes out only after the right, the question and the still-online check.

#include "PageWorld.h"
#include "devices/mini/MiniEndToEndWorld.h"

#include "polling/OvdCommands.h"

#include <QTest>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kAccessId = 16396;
constexpr int kCountId = 16398;
constexpr int kAlarmReportId = 16401;

class EditRoadEndToEnd : public MiniEndToEndWorld<TPageMini> {
protected:
    void SetUp() override
    {
        MiniEndToEndWorld<TPageMini>::SetUp();
        Device->SetData(kAccessId, QByteArray(1, 20));
        Device->SetData(kCountId, QByteArray(1, 3));
        Device->SetData(kAlarmReportId, QByteArray(1, 0));
        Main = std::make_unique<TUserMainForm>();
        SetApplicationMainForm(Main.get());
        Main->User.SetUserId(QStringLiteral("Operator"));
        for (TUserAccessRights right : {ar_ConfigChanges, ar_ControlProcesses})
            Main->User.SetRight(right, true);
        Node = std::make_unique<TBelkoNode>(QStringLiteral("Mini 1"), *Rps, nullptr);

        Rps->EnableComms();
        ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();

        Panel = std::make_unique<QWidget>();
        Panel->resize(500, 400);
        Page = CreatePage<TTestPage>(nullptr, *Node, Panel.get());
        QObject::connect(Page->StartButton, &QPushButton::clicked, [this] { StartClick(); });
        Panel->show();
        Panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
    }
    void TearDown() override
    {
        Panel.reset();
        Node.reset();
        SetApplicationMainForm(nullptr);
        Main.reset();
        MiniEndToEndWorld<TPageMini>::TearDown();
    }

    // What a control page's Start button does.
    void StartClick()
    {
        Page->LeaveEditControl();
        if (!Page->ConfirmControlAction(QStringLiteral("Set Alarm Report")))
            return;
        auto report = Rps->MibSpec->CreateMibObject(QStringLiteral("rid-Alarm-Report"));
        report->SetIntegerValue(1);
        auto command = std::make_unique<TCSetObject>(*report);
        command->SessionKind = skConnectNow;
        Rps->AddCommand(std::move(command));
    }
    void Type(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::MouseFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->selectAll();
        QTest::keyClicks(w, text);
    }
    static QColor FontColor(const QWidget* w) { return w->palette().color(QPalette::Text); }

    std::unique_ptr<TUserMainForm> Main;
    std::unique_ptr<TBelkoNode> Node;
    std::unique_ptr<QWidget> Panel;
    TTestPage* Page = nullptr;
};

TEST_F(EditRoadEndToEnd, ATypedValueSurvivesAPollBecomesPendingAndIsDownloaded)
{
    EXPECT_EQ(Page->BoostEdit->text(), "55.20");
    EXPECT_TRUE(Page->BoostEdit->isEnabled());
    Type(Page->BoostEdit, "55.4");

    // The device's configuration changed meanwhile: the poll reads it again and repaints the page.
    Device->SetData(kMiniCrcId, Word(0x1235));
    Device->SetData(kMiniVoltagesId, Word(5320) + Word(5520));
    Device->SetData(kMiniOutputId, Word(5330));
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Page->OutputText->text() == "53.30" && Page->FloatEdit->text() == "53.20"; }))
        << Trail();
    EXPECT_EQ(Page->BoostEdit->text(), "55.4");
    EXPECT_TRUE(Page->Editing());

    QTest::keyClick(Page->BoostEdit, Qt::Key_Return);
    TEditableMibObject& boost = *Rps->Page->Boost;
    ASSERT_EQ(boost.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(Page->BoostEdit->text(), "55.40");
    EXPECT_EQ(FontColor(Page->BoostEdit), kGreen);
    EXPECT_EQ(Page->BoostEdit->toolTip(), "Pending change, old value: 55.20");

    Rps->SendPendingChanges();
    EXPECT_FALSE(Page->CanEdit()) << "not while the changes are being sent";
    ASSERT_TRUE(WaitForIdleAnd([&] {
        return !Rps->IsSendingPendingChanges() && boost.GetState() == TEditableItemState::pcsNormal;
    })) << Trail();
    EXPECT_EQ(Device->Data(kMiniVoltagesId), Word(5320) + Word(5540));
    // The next poll reads the new value back; the page shows it in black.
    Device->Log.clear();
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Device->Log.count(QStringLiteral("Read %1").arg(kMiniLoadId)) > 0; })) << Trail();
    EXPECT_EQ(boost.GetPolledIntegerValue(), 5540);
    EXPECT_EQ(Page->BoostEdit->text(), "55.40");
    EXPECT_EQ(FontColor(Page->BoostEdit), kBlack);
    EXPECT_TRUE(Page->BoostEdit->toolTip().isEmpty());
}

TEST_F(EditRoadEndToEnd, AValueTheRuleRefusesShowsRed)
{
    TLimitRule rule(*Rps->Page->Float, 5500);
    Rps->Page->Float->AddRule(&rule);
    Type(Page->FloatEdit, "56");
    QTest::keyClick(Page->FloatEdit, Qt::Key_Return);
    EXPECT_EQ(Rps->Page->Float->GetState(), TEditableItemState::pcsInvalid);
    EXPECT_EQ(FontColor(Page->FloatEdit), kRed);
    EXPECT_EQ(Page->FloatEdit->toolTip(), "Pending change, old value: 53.10");
    EXPECT_FALSE(Rps->Page->Float->CanDownload());
    Rps->Page->Float->DropRules();
}

TEST_F(EditRoadEndToEnd, AControlCommandGoesOutOnlyAfterTheRightAndYesWhileOnline)
{
    TModalSafety safety;
    const QByteArray off(1, 0);
    const QByteArray on(1, 1);
    QString text;

    Main->User.SetRight(ar_ControlProcesses, false);
    AnswerModal([&](QWidget* box) { text = AnswerBox(box, "OK"); });
    QTest::mouseClick(Page->StartButton, Qt::LeftButton);
    EXPECT_EQ(text, "Cannot set alarm report because user 'Operator' does not have control process access rights.");

    Main->User.SetRight(ar_ControlProcesses, true);
    Device->Log.clear();
    AnswerModal([&](QWidget* box) { text = AnswerBox(box, "No"); });
    QTest::mouseClick(Page->StartButton, Qt::LeftButton);
    EXPECT_EQ(text, "Set Alarm Report?");
    ASSERT_TRUE(WaitForIdleAnd([] { return true; }));
    EXPECT_EQ(Device->Data(kAlarmReportId), off);

    // Yes sends the one command: one sent late for the No would show as a second write.
    AnswerModal([&](QWidget* box) { AnswerBox(box, "Yes"); });
    QTest::mouseClick(Page->StartButton, Qt::LeftButton);
    ASSERT_TRUE(WaitForIdleAnd([&] { return Device->Data(kAlarmReportId) == on; })) << Trail();
    ASSERT_TRUE(WaitForIdleAnd([] { return true; }));
    EXPECT_EQ(Device->Log.count(QStringLiteral("Write %1").arg(kAlarmReportId)), 1) << Trail();
}

}  // namespace
}  // namespace ovd::test
