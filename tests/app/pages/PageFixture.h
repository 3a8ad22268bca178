#pragma once
// A test page of a registered, online Mini test model, embedded in a panel and shown, for a user
// with the configuration, control and comms rights; the page's node sits under a map with one
// page node below it.

#include "PageWorld.h"

#include <QTest>

namespace ovd::test {

class PageFixture : public MiniWorldOf<TPageMini> {
protected:
    void SetUp() override
    {
        MiniWorldOf<TPageMini>::SetUp();
        Enable(QStringLiteral("BK-0001"));
        DataPoll();
        Rps->CommsEnabled = true;
        Rps->Enabled = true;
        Rps->Registered = true;
        TPageElement& e = *Rps->Page;
        e.Float->SetIntegerValue(5310);
        e.Boost->SetIntegerValue(5520);
        e.Access->SetIntegerValue(20);
        e.Count->SetIntegerValue(3);
        e.Output->SetIntegerValue(5320);

        Main = std::make_unique<TUserMainForm>();
        SetApplicationMainForm(Main.get());
        for (TUserAccessRights right : {ar_ConfigChanges, ar_ControlProcesses, ar_EditComms})
            Main->User.SetRight(right, true);
        Main->User.SetUserId(QStringLiteral("Operator"));

        Map = std::make_unique<TTestMapNode>(QStringLiteral("Site"));
        auto node = std::make_unique<TBelkoNode>(QStringLiteral("Mini 1"), *Rps, Map.get());
        node->CreateChildNodes();
        Node = node.get();
        Map->AddChild(std::move(node));

        Panel = std::make_unique<QWidget>();
        Panel->resize(500, 400);
        Page = CreatePage<TTestPage>(nullptr, *Node, Panel.get());
        Page->SetBrowser(&Browser);
        Panel->show();
        Panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
    }
    void TearDown() override
    {
        Panel.reset();
        Map.reset();
        SetApplicationMainForm(nullptr);
        Main.reset();
        MiniWorldOf<TPageMini>::TearDown();
    }

    TPageElement& E() { return *Rps->Page; }
    // A poll that brought new values: the page hears of it as after a real one.
    void Poll(TMibObject& obj, int value)
    {
        obj.SetIntegerValue(value);
        Rps->NotifyValuesChanged();
    }
    static QColor FontColor(const QWidget* w) { return w->palette().color(QPalette::Text); }
    void Type(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::MouseFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->selectAll();
        QTest::keyClicks(w, text);
    }

    std::unique_ptr<TUserMainForm> Main;
    std::unique_ptr<TTestMapNode> Map;
    TBelkoNode* Node = nullptr;
    std::unique_ptr<QWidget> Panel;
    TTestPage* Page = nullptr;
    TRecordingBrowser Browser;
};

}  // namespace ovd::test
