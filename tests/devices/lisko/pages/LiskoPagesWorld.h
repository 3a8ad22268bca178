#pragma once
// A Lisko of the program's own class over the project's interface file, enabled and polled step
// by step, its root node with its page nodes, and its pages opened in panels of their own.

#include "../LiskoWorld.h"
#include "app/pages/PageBrowser.h"
#include "app/pages/UserMainForm.h"

#include "app/pages/RPSFrm.h"
#include "devices/lisko/LiskoAlarmPolledAnalogues.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoSystem.h"
#include "devices/lisko/pages/LiskoNode.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

namespace ovd::test {

class LiskoPagesWorld : public LiskoWorld {
protected:
    void SetUp() override
    {
        LiskoWorld::SetUp();
        UseAlarmList();
        Main = std::make_unique<TUserMainForm>();
        Main->User.SetRight(ar_ConfigChanges, true);
        Main->User.SetRight(ar_ControlProcesses, true);
        Node = std::make_unique<ovd::TLiskoNode>(QStringLiteral("Plant"), *Rps, nullptr);
        Node->CreateChildNodes();
    }
    void TearDown() override
    {
        Panels.clear();
        Node.reset();
        Main.reset();
        LiskoWorld::TearDown();
    }

    // Enabled and polled once: registered and online; with channels 1, 2, 4 and 5 fitted and bound
    // (5 the battery temperature) where asked.
    void Online(bool channels = false)
    {
        Enable(QStringLiteral("LK-1"));
        if (channels)
            FitChannels();
        DataPoll();
        Rps->CommsEnabled = true;
        Rps->Enabled = true;
        ASSERT_TRUE(Rps->IsOnline());
    }
    // The page node of that caption path below the device node; the device node for none.
    TRpsNode& PageNode(const QStringList& captions = {})
    {
        TNode* node = Node.get();
        for (const QString& caption : captions)
            node = node->FindChild(caption);
        return dynamic_cast<TRpsNode&>(*node);
    }
    // A page of class TPage on that page node, in a panel of its own.
    template <class TPage>
    TPage& Open(const QStringList& captions = {}, QSize panelSize = {760, 460})
    {
        Panels.push_back(std::make_unique<QWidget>());
        Panels.back()->resize(panelSize);
        TPage* page = CreatePage<TPage>(nullptr, PageNode(captions), Panels.back().get());
        page->SetBrowser(&Browser);
        Panels.back()->show();
        return *page;
    }
    // The four values the alarm poll keeps, as a read of them left them (the data poll made them).
    void AlarmPolledValues(float floatVoltage, float busCurrent, float temperature, float boostCurrent)
    {
        TLiskoAlarmPolledAnalogues& analogues = *Rps->AlarmPolledAnalogues;
        ASSERT_TRUE(analogues.ValuesAvailable && analogues.HasObjects());
        analogues.FloatVoltage->SetRealValue(floatVoltage);
        analogues.BusCurrent->SetRealValue(busCurrent);
        analogues.BatteryTemperature->SetRealValue(temperature);
        analogues.BoostCurrent->SetRealValue(boostCurrent);
        Rps->NotifyValuesChanged();
    }

    // Text typed into the control, then Enter.
    static void Type(QWidget* control, const QString& text)
    {
        // The edit flow follows the focus, which only an active window hands out.
        Focus(control);
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->selectAll();
        QTest::keyClicks(control, text);
        QTest::keyClick(control, Qt::Key_Return);
    }
    static void Focus(QWidget* control)
    {
        control->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(control->window()));
        control->setFocus(Qt::MouseFocusReason);
    }

    // The fitted-channel table as the first data poll after enabling reads it.
    void FitChannels()
    {
        TLiskoAnalogueChannels& channels = *Rps->AnalogueChannels;
        for (int row = 1; row <= TLiskoAnalogueChannels::kChannelCount; ++row)
            channels.FittedCells[static_cast<size_t>(row - 1)]->SetIntegerValue(row <= 5 ? row : 0);
        Manager().AlarmStatePolled();
        Manager().Config1Polled();
        Manager().Config2Polled();
    }
    TMibObject& BatteryTemperature()
    {
        return *Rps->AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acBatteryTemperature).ValueObject;
    }

    // The pages translate through its dictionary.
    std::unique_ptr<TUserMainForm> Main;
    std::unique_ptr<ovd::TLiskoNode> Node;
    std::vector<std::unique_ptr<QWidget>> Panels;
    TPageBrowser Browser;
};

}  // namespace ovd::test
