/*
 * SetUp builds from the bottom up: the interface with clock items, the model and its values, the
 * user, the node tree and last the page in an active window. Tests then type into the page with
 * Type, bring it new values with Poll and reach the model's objects through E. TearDown removes
 * the page before the node and the model it refers to.
 */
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
        // The interface is rewritten and WithClock set before Enable, so that the element can make
        // its date and time objects.
        InstallInterfaceWithClock();
        Enable(QStringLiteral("BK-0001"));
        DataPoll();
        Rps->CommsEnabled = true;
        Rps->Enabled = true;
        Rps->Registered = true;
        TPageElement& e = *Rps->Page;
        // Voltages count hundredths of a volt: 5310 reads 53.10 and 5520 reads 55.20.
        e.Float->SetIntegerValue(5310);
        e.Boost->SetIntegerValue(5520);
        e.Access->SetIntegerValue(20);
        e.Date->SetIntegerValue(3);
        e.Time->SetIntegerValue(3);
        e.Output->SetIntegerValue(5320);

        Main = std::make_unique<TUserMainForm>();
        SetApplicationMainForm(Main.get());
        for (TUserAccessRights right : {ar_ConfigChanges, ar_ControlProcesses, ar_EditComms})
            Main->User.SetRight(right, true);
        Main->User.SetUserId(QStringLiteral("Operator"));

        Map = std::make_unique<TTestMapNode>(QStringLiteral("Site"));
        auto node = std::make_unique<TBelkoNode>(QStringLiteral("Mini 1"), *Rps, Map.get());
        node->CreateChildNodes();
        // Map takes ownership below; this plain pointer stays good until Map is reset.
        Node = node.get();
        Map->AddChild(std::move(node));

        Panel = std::make_unique<QWidget>();
        Panel->resize(500, 400);
        // CreateForm makes the page from this class, and the unchecked static_cast below relies on
        // it.
        Node->PageFormClass = PageFormClassOf<TTestPage>();
        Node->CreateForm(nullptr, Panel.get(), false);
        Page = static_cast<TTestPage*>(TSystemForm::PageIn(Panel.get()));
        ASSERT_NE(Page, nullptr);
        Page->SetBrowser(&Browser);
        Panel->show();
        Panel->activateWindow();
        // Keyboard focus, and with it Type, needs the panel's window to be active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
    }
    // The Mini test interface with a clock date and time in its configuration.
    void InstallInterfaceWithClock()
    {
        TPageElement::WithClock = true;
        const QString name = Dir() + QStringLiteral("/Belko-MIB-%1.xml").arg(kMiniVersion);
        QByteArray xml = ReadFile(name);
        xml.replace("<Types>", "<Types><Type name=\"Date\"><Unsigned32/></Type><Type name=\"Time\"><Unsigned32/></Type>");
        xml.replace("<Group id=\"Config\">",
                    "<Group id=\"Config\"><DataItem id=\"Clock-Date\" type=\"Date\" community=\"System-Shared\"/>"
                    "<DataItem id=\"Clock-Time\" type=\"Time\" community=\"System-Shared\"/>");
        xml.replace("</TarselP>", "<Command commandId=\"20\" name=\"id\"><Data>Clock-Date</Data></Command>"
                                  "<Command commandId=\"21\" name=\"id\"><Data>Clock-Time</Data></Command></TarselP>");
        WriteFile(name, xml);
    }
    void TearDown() override
    {
        TPageElement::WithClock = false;
        // The panel with its page goes before the node, and the application's pointer to Main is
        // cleared before Main is deleted.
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
        // An editable object is told apart that its value came from a poll; other objects skip
        // this step.
        if (auto* editable = dynamic_cast<TEditableMibObject*>(&obj))
            editable->PolledValueChanged();
        Rps->NotifyValuesChanged();
    }
    static QColor FontColor(const QWidget* w) { return w->palette().color(QPalette::Text); }
    void Type(QWidget* w, const QString& text)
    {
        w->setFocus(Qt::MouseFocusReason);
        // The first key replaces selected text, so typing 55.4 over 55.20 leaves 55.4 alone.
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
