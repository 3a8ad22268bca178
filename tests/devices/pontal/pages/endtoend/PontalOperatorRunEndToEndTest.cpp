// An operator's run on a Pontal in the real main window: a Pontal placed from the map holding a
// release-4 Fyrna and a Kemba 56, each polled against its simulator; the group nodes appear after
// the polls; a group's page shows a panel per channel; a label typed becomes a pending change of
// the Pontal and, sent, is written inside the member simulator's lock and read back; a Fyrna label
// of 21 characters is refused; the Kemba's output asks before its chosen state is written; a
// drag in map edit mode reorders a group and the saved list keeps it; a member's alarm in a group
// lights the group's node and the Pontal's, and a group renamed in the tree takes its node, its
// alarm's location and the database's group name with it; a Fyrna alarm moved into a group on the
// group page lights that group's node and hot spot while the controller raises it.

#include "devices/pontal/pages/endtoend/PontalOperatorRun.h"

#include "app/browser/ModalAnswer.h"
#include "simulator/HandServed.h"
#include "devices/pontal/pages/ChannelPanels.h"
#include "devices/pontal/pages/DigitalOutputPanel.h"

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "app/browser/BrowserFrm.h"
#include "app/controls/OurComboBox.h"

#include <QPushButton>
#include <QScrollBar>

namespace ovd::test {
namespace {

TChannelPanel* PanelLabelled(const TPontalGroupForm& page, const QString& label)
{
    for (TChannelPanel* panel : page.Panels())
        if (panel->Channel().GetAlphaLabel() == label)
            return panel;
    return nullptr;
}

TEST_F(PontalOperatorRun, GroupPagesShowEditAndSortTheMembersChannels)
{
    ASSERT_TRUE(PlacePontalWithMembers()) << NodeTree(*GetNodeList().GetRoot()).join(" | ").toStdString() << "\n"
                                           << KembaDevice->Log.join(" ").toStdString();
    const QStringList tree = NodeTree(*PontalNode);
    EXPECT_TRUE(tree.contains(GroupNode(kKembaGroup)->Caption)) << tree.join(" | ").toStdString();
    EXPECT_TRUE(tree.contains(GroupNode(kFyrnaGroup)->Caption)) << tree.join(" | ").toStdString();

    // The Kemba's group: a panel per channel, the polled label shown.
    TPontalGroupForm* page = OpenGroupPage(kKembaGroup);
    ASSERT_TRUE(page);
    const TPontalGroup* group = Pontal->GetGroupElement()->FindGroup(kKembaGroup);
    ASSERT_TRUE(group);
    EXPECT_EQ(static_cast<int>(page->Panels().size()), group->GetChannelCount());
    auto* fuel = dynamic_cast<TAnalogInputPanel*>(PanelLabelled(*page, QStringLiteral("Fuel")));
    ASSERT_TRUE(fuel);
    EXPECT_EQ(fuel->DisplayLabel->text(), QStringLiteral("Fuel"));
    // The rows laid out, the main window repaints again.
    EXPECT_TRUE(Main->updatesEnabled());
    // A short page scrolls its rows.
    Main->resize(1000, 300);
    EXPECT_TRUE(RunUntil([&] { return page->DisplayScrollBar->isVisible(); }))
        << page->DisplayPanel->height() << " " << page->ChannelViewPanel->height();
    Main->resize(1000, 700);

    // A label typed on the Configuration tab: a pending change of the Pontal, written inside the
    // Kemba's lock and read back.
    page->ShowTab(TPontalGroupForm::kConfigurationTab);
    ASSERT_TRUE(fuel->AlphaLabelEdit->isEnabled());
    ASSERT_TRUE(TypeInto(*fuel->AlphaLabelEdit, QStringLiteral("Tank")));
    auto& label = dynamic_cast<TEditableMibObject&>(*fuel->Channel().GetLiveChannel()->GetAlphaLabelObject());
    ASSERT_EQ(label.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(Pontal->GetPendingChangeList()->GetCount(), 1);
    KembaDevice->Log.clear();
    Pontal->SendPendingChanges();
    ASSERT_TRUE(Settle([&] { return !Pontal->IsSendingPendingChanges() && label.GetState() == TEditableItemState::pcsNormal; }))
        << KembaDevice->Log.join(' ').toStdString();
    EXPECT_TRUE(WrittenInTheLock(KembaDevice->Log, KembaId("cAIConfig-AI-Name"))) << KembaDevice->Log.join(' ').toStdString();
    Kemba()->PollDataNow();
    EXPECT_TRUE(Settle([&] { return fuel->AlphaLabelEdit->text() == QStringLiteral("Tank"); }))
        << fuel->AlphaLabelEdit->text().toStdString();
    EXPECT_EQ(label.GetPolledValueAsString(), QStringLiteral("Tank"));

    // The Kemba's output (a multi-state one in this interface): a state chosen in its list is
    // pending and "Apply" asks; No leaves the change pending, Yes writes it.
    page->ShowTab(TPontalGroupForm::kRealtimeTab);
    TDigitalOutputPanel* output = nullptr;
    for (TChannelPanel* panel : page->Panels())
        if (auto* found = dynamic_cast<TDigitalOutputPanel*>(panel))
            output = found;
    ASSERT_TRUE(output);
    // The Kemba gives its output no label: the panel names it by its kind and number.
    EXPECT_EQ(output->DisplayLabel->text(), QStringLiteral("External Digital Output 1"));
    ASSERT_EQ(output->OutputKind(), TDigitalOutputPanel::okMultiState);
    ASSERT_TRUE(Settle([&] { return output->StateList->isEnabled() && output->StateList->currentIndex() >= 0; }))
        << output->StateList->currentText().toStdString();
    EXPECT_FALSE(output->Button->isEnabled());
    auto& state = dynamic_cast<TEditableMibObject&>(*output->GetMibObjectForControl(output->Button));
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    TOurComboBox* list = output->StateList;
    list->setFocus(Qt::MouseFocusReason);
    // Manual off: the controller's mode follows the output written.
    constexpr int kManualOff = 5;
    ASSERT_GE(list->findData(kManualOff), 0);
    for (int i = 0; i < list->count() && list->currentIndex() > list->findData(kManualOff); ++i)
        QTest::keyClick(list, Qt::Key_Up);
    for (int i = 0; i < list->count() && list->currentIndex() < list->findData(kManualOff); ++i)
        QTest::keyClick(list, Qt::Key_Down);
    const QString chosen = list->currentText();
    ASSERT_EQ(list->currentData().toInt(), kManualOff);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(state.GetState(), TEditableItemState::pcsPending) << chosen.toStdString();
    ASSERT_TRUE(output->Button->isEnabled());
    QStringList texts;
    AnswerNextModal(QStringLiteral("No"), &texts);
    output->Button->click();
    // The Kemba's output has no label: it is named by its kind and number.
    EXPECT_TRUE(texts.join(' ').contains(QStringLiteral("Download 'External Digital Output 1' immediately?")))
        << texts.join(' ').toStdString();
    EXPECT_EQ(state.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(Pontal->GetPendingChangeList()->GetCount(), 1);
    KembaDevice->Log.clear();
    AnswerNextModal(QStringLiteral("Yes"));
    output->Button->click();
    ASSERT_TRUE(Settle([&] { return !Pontal->IsSendingPendingChanges() && state.GetState() == TEditableItemState::pcsNormal; }))
        << KembaDevice->Log.join(' ').toStdString();
    EXPECT_TRUE(KembaDevice->Log.contains(QStringLiteral("Write %1").arg(KembaId("r-DO-Control-State"))))
        << KembaDevice->Log.join(' ').toStdString();
    Kemba()->PollDataNow();
    EXPECT_TRUE(Settle([&] { return list->currentText() == chosen && state.GetState() == TEditableItemState::pcsNormal; }))
        << list->currentText().toStdString();

    // The Fyrna's group: a label of 21 characters is refused with the Fyrna's message.
    TPontalGroupForm* fyrnaPage = OpenGroupPage(kFyrnaGroup);
    ASSERT_TRUE(fyrnaPage);
    TChannelPanel* door = PanelLabelled(*fyrnaPage, QStringLiteral("Door"));
    ASSERT_TRUE(door);
    fyrnaPage->ShowTab(TPontalGroupForm::kConfigurationTab);
    ASSERT_TRUE(door->AlphaLabelEdit->isEnabled());
    texts.clear();
    AnswerNextModal(QStringLiteral("OK"), &texts);
    ASSERT_TRUE(TypeInto(*door->AlphaLabelEdit, QStringLiteral("ABCDEFGHIJKLMNOPQRSTU")));
    EXPECT_TRUE(texts.join(' ').contains(QStringLiteral("This label is too long. The maximum length is 20 characters.")))
        << texts.join(' ').toStdString();
    EXPECT_EQ(dynamic_cast<TEditableMibObject&>(*door->Channel().GetLiveChannel()->GetAlphaLabelObject()).GetState(),
              TEditableItemState::pcsNormal);

    // In map edit mode the Kemba's group is sorted by a drag; leaving map editing saves it.
    page = OpenGroupPage(kKembaGroup);
    ASSERT_TRUE(page);
    Main->SetEditLayoutMode(true);
    Editing = true;
    ASSERT_GE(page->Panels().size(), 2U);
    const QString first = group->GetChannel(0)->GetFieldName();
    ASSERT_TRUE(page->DragDropPanelDragOver(page->DragImage(1), page->DragImage(0), 5, 30));
    page->DragDropPanelDragDrop(page->DragImage(1), page->DragImage(0));
    page->DragDropPanelEndDrag();
    EXPECT_EQ(group->GetChannel(1)->GetFieldName(), first);
    StopEditingAndSave();
    EXPECT_EQ(group->GetChannelOrder().value(1), first);
}

TEST_F(PontalOperatorRun, AGroupsAlarmLightsItsNodeAndARenameReachesTheNodeTheAlarmAndTheDatabase)
{
    ASSERT_TRUE(PlacePontalWithMembers()) << KembaDevice->Log.join(" ").toStdString();
    TPontalChildNode* groupNode = GroupNode(kKembaGroup);
    ASSERT_EQ(groupNode->AlarmState, 0);

    // The Kemba's smart alarm of the group raised: its node and the Pontal's light up.
    KembaDevice->SetCell(KembaId("r-Smart-Alarm-State"), 1, QByteArray(1, 5));
    // The summaries (urgent, non-urgent, critical) tell the poll to read the alarm states.
    KembaDevice->SetData(KembaSpec->GetItemSpec(QStringLiteral("rStates-Summary-Alarm-Urgent")).DataId, QByteArray("\x01\x00\x00", 3));
    KembaDevice->Log.clear();
    Kemba()->PollDataNow();
    ASSERT_TRUE(Settle([&] { return groupNode->AlarmState != 0; })) << KembaDevice->Log.join(" ").toStdString();
    EXPECT_NE(PontalNode->AlarmState, 0);
    EXPECT_EQ(GroupAlarmShown(kKembaGroup), groupNode->AlarmState);
    const TAlarm* alarm = GroupAlarm(kKembaGroup);
    ASSERT_TRUE(alarm);
    const TPontalChildNode* otherGroup = GroupNode(kFyrnaGroup);
    EXPECT_EQ(otherGroup->AlarmState, 0);

    // The group renamed in the browser's tree while editing the layout: its node, the location of
    // its alarm and the database's group names follow.
    Main->SetEditLayoutMode(true);
    Editing = true;
    Window->BrowserForm().RenameItem(Browser().ItemOf(*groupNode), QStringLiteral("Fuel bay"));
    EXPECT_EQ(groupNode->GetDisplayCaption(), QStringLiteral("Fuel bay"));
    EXPECT_EQ(Browser().ItemOf(*groupNode)->text(0), QStringLiteral("Fuel bay"));
    EXPECT_TRUE(alarm->GetLocation().endsWith(QStringLiteral("\\Fuel bay"))) << alarm->GetLocation().toStdString();
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TRIM(Description) FROM ChannelGroups WHERE ChannelGroupID = %1").arg(kKembaGroup)),
              QStringList{QStringLiteral("Fuel bay")});
    // A channel moved to the end of the group.
    TPontalGroupForm* page = OpenGroupPage(kKembaGroup);
    ASSERT_TRUE(page);
    ASSERT_GE(page->DragHandles().size(), 2U);
    const TPontalGroup* group = Pontal->GetGroupElement()->FindGroup(kKembaGroup);
    const int last = group->GetChannelCount() - 1;
    const QString moved = group->GetChannel(0)->GetFieldName();
    ASSERT_TRUE(page->DragDropPanelDragOver(page->DragImage(last), page->DragImage(0), 5, 30));
    page->DragDropPanelDragDrop(page->DragImage(last), page->DragImage(0));
    const QStringList order = group->GetChannelOrder();
    ASSERT_EQ(order.value(last), moved);
    StopEditingAndSave();

    // The saved RPS list keeps the group's new order.
    EXPECT_FALSE(GetRpsList().SavePending());
    EXPECT_EQ(Pontal->GetGroupElement()->FindGroup(kKembaGroup)->GetChannelOrder(), order);
}

// The Fyrna's system alarm 1 "Smoke" (non-urgent, so that it leaves when it clears) arrives
// configured in a group of its own; the operator moves it into another group on the group page
// ("Group" on the Configuration tab); the controller raising it by name lights the new group's node
// and hot spot, the other groups stay dark, and clearing it clears them.
TEST_F(PontalOperatorRun, AFyrnaAlarmMovedIntoAGroupLightsItsNodeWhileRaised)
{
    constexpr int kArrivedGroup = 4;
    constexpr int kChosenGroup = 5;
    ASSERT_TRUE(PlacePontalWithMembers()) << FyrnaDevice->Log.join(" ").toStdString();
    const TMibSpec& config = Fixtures.LoadInterface(TMonitorType::Fyrna, 203, false);
    const TMibSpec& realTime = Fixtures.LoadInterface(TMonitorType::Fyrna, 106, true);
    const auto cell = [&](const char* column) { return config.FindMibTableColumn(QString::fromLatin1(column))->DataId; };
    FyrnaDevice->SetCell(cell("csa-Status"), 1, QByteArray(1, 20));
    FyrnaDevice->SetCell(cell("csa-Alpha-Label"), 1, FyrnaText("Smoke"));
    FyrnaDevice->SetCell(cell("csa-Urgency"), 1, QByteArray(1, static_cast<char>(211)));
    FyrnaDevice->SetCell(cell("csa-Group"), 1, QByteArray(1, kArrivedGroup));
    // Enabled non-urgent: bit 4 + 1 - 1 of the four alarms' configuration bits.
    FyrnaDevice->SetData(kFyrnaAlarmConfigurationBitsId, QByteArray("\x00\x10", 2));
    int crc = 0x1234;
    const auto configurationChanged = [&] {
        FyrnaDevice->SetData(kFyrnaCrcId, BigEndian32(++crc));
        Fyrna()->PollDataNow();
    };
    configurationChanged();
    ASSERT_TRUE(Settle([&] { return GroupNode(kArrivedGroup) != nullptr; })) << NodeTree(*PontalNode).join(" | ").toStdString();

    // On the group page its "Group" becomes 5 and is written to the Fyrna; the controller's
    // changed configuration moves the channel, its old group's node goes and the new one's comes.
    TPontalGroupForm* page = OpenGroupPage(kArrivedGroup);
    ASSERT_TRUE(page);
    TChannelPanel* smoke = PanelLabelled(*page, QStringLiteral("Smoke"));
    ASSERT_TRUE(smoke);
    page->ShowTab(TPontalGroupForm::kConfigurationTab);
    ASSERT_TRUE(smoke->GroupEdit->isEnabled());
    ASSERT_TRUE(TypeInto(*smoke->GroupEdit, QString::number(kChosenGroup)));
    ASSERT_EQ(Pontal->GetPendingChangeList()->GetCount(), 1);
    FyrnaDevice->Log.clear();
    Pontal->SendPendingChanges();
    ASSERT_TRUE(Settle([&] { return !Pontal->IsSendingPendingChanges() && Pontal->GetPendingChangeList()->GetCount() == 0; }))
        << FyrnaDevice->Log.join(' ').toStdString();
    // The Fyrna writes its values, then updates its configuration database.
    const qsizetype written = FyrnaDevice->Log.indexOf(QStringLiteral("Write %1").arg(cell("csa-Group")));
    EXPECT_TRUE(written >= 0 && FyrnaDevice->Log.indexOf(QStringLiteral("Update"), written) > written)
        << FyrnaDevice->Log.join(' ').toStdString();
    configurationChanged();
    ASSERT_TRUE(Settle([&] { return GroupNode(kChosenGroup) && !GroupNode(kArrivedGroup); }))
        << NodeTree(*PontalNode).join(" | ").toStdString();
    ASSERT_EQ(GroupAlarmShown(kChosenGroup), 0);

    // Raised by name on the controller: the chosen group's node and hot spot show it.
    QString message;
    ASSERT_TRUE(SetNamedAlarm(*FyrnaDevice, {&config, &realTime}, QStringLiteral("Smoke"), true, message)) << message.toStdString();
    // Its alarm poll comes with the changed configuration's session, before that configuration is
    // read: the alarm is taken from what that session reads of it.
    FyrnaDevice->Log.clear();
    Fyrna()->PollAlarmsNow();
    ASSERT_TRUE(Settle([&] { return GroupNode(kChosenGroup)->AlarmState != 0; })) << FyrnaDevice->Log.join(' ').toStdString();
    EXPECT_GT(GroupAlarmShown(kChosenGroup), 0);
    Render(QStringLiteral("pontal-fyrna-group-alarm.png"));
    EXPECT_NE(PontalNode->AlarmState, 0);
    const TAlarm* alarm = GroupAlarm(kChosenGroup);
    ASSERT_TRUE(alarm);
    EXPECT_EQ(alarm->GetDescription(), QStringLiteral("Smoke"));
    EXPECT_EQ(GroupAlarmShown(kFyrnaGroup), 0);
    EXPECT_EQ(GroupAlarmShown(kKembaGroup), 0);

    // Cleared: the group's node, its hot spot and the Pontal's node go dark.
    ASSERT_TRUE(SetNamedAlarm(*FyrnaDevice, {&config, &realTime}, QStringLiteral("Smoke"), false, message)) << message.toStdString();
    // Alarm polls asked for until it shows: one asked while a session is open is answered by that
    // session, which may have read the alarm state already.
    ASSERT_TRUE(Settle([&] {
        if (GroupNode(kChosenGroup)->AlarmState == 0)
            return true;
        Fyrna()->PollAlarmsNow();
        return false;
    })) << FyrnaDevice->Log.join(' ').toStdString();
    EXPECT_EQ(GroupAlarmShown(kChosenGroup), 0);
    EXPECT_EQ(GroupAlarm(kChosenGroup), nullptr);
    EXPECT_EQ(PontalNode->AlarmState, 0);
}

// A member whose channel the Pontal logs, deleted from the Pontal's page in map editing: the question
// says that the logged data goes; the page draws neither the member nor the group that held only its
// channels once it is deleted.
TEST_F(PontalOperatorRun, DeletingALoggedMemberSaysItsLoggedDataGoesAndThePageStopsDrawingIt)
{
    // As the program asks the Pontals.
    BrowserModelServices().LoggedChannelCount = [](const TRps& device) { return CountLoggedChannels(GetRpsList(), device); };
    ASSERT_TRUE(PlacePontalWithMembers()) << KembaDevice->Log.join(" ").toStdString();
    TPontalGroup* group = Pontal->GetGroupElement()->FindGroup(kKembaGroup);
    ASSERT_TRUE(group && group->GetChannelCount() > 0);
    group->GetChannel(0)->SetLogged(true);

    StartEditingAs({ar_EditMapLayout, ar_EditComms, ar_ConfigChanges});
    Browser().GoToNode(*PontalNode);
    auto* page = dynamic_cast<TPontalForm*>(Browser().SystemPage());
    ASSERT_NE(page, nullptr);
    const QString member = KembaNode->Caption;
    const QString groupCaption = GroupNode(kKembaGroup)->Caption;
    THotSpot* spot = page->FindHotSpot(member);
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(page->FindHotSpot(groupCaption), nullptr);

    QStringList asked;
    page->PrepareHotSpotMenu(*spot);
    AnswerNextModal(QStringLiteral("Yes"), &asked);
    page->DeleteHotSpotMenuItem->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("channels on this RPS that are being logged"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Delete this hotspot"))) << asked[0].toStdString();
    KembaNode = nullptr;
    EXPECT_EQ(Pontal->GetMemberCount(), 1);
    EXPECT_EQ(page->FindHotSpot(member), nullptr);
    EXPECT_EQ(page->FindHotSpot(groupCaption), nullptr);
    EXPECT_EQ(GroupNode(kKembaGroup), nullptr);

    // The Fyrna's channels are not logged: its question is the plain one.
    spot = page->FindHotSpot(FyrnaNode->Caption);
    ASSERT_NE(spot, nullptr);
    asked.clear();
    page->PrepareHotSpotMenu(*spot);
    AnswerNextModal(QStringLiteral("No"), &asked);
    page->DeleteHotSpotMenuItem->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked[0].contains(QStringLiteral("logged"))) << asked[0].toStdString();
    StopEditingAndSave();
}

// Closed and started again over the same files and database, the program shows the same Pontal with
// its members; their polls bring the group nodes back with the groups' channel order kept.
TEST_F(PontalOperatorRun, RestartedTheProgramShowsTheSamePontalMembersAndGroups)
{
    ASSERT_TRUE(PlacePontalWithMembers()) << KembaDevice->Log.join(" ").toStdString();
    const int pontalId = Pontal->RpsId;
    const QStringList order = Pontal->GetGroupElement()->FindGroup(kKembaGroup)->GetChannelOrder();
    ASSERT_TRUE(RestartAndPollAgain()) << NodeTree(*GetNodeList().GetRoot()).join(" | ").toStdString();
    EXPECT_EQ(Pontal->RpsId, pontalId);
    EXPECT_EQ(Pontal->GetMemberCount(), 2);
    EXPECT_TRUE(Pontal->IsMember(*Kemba()) && Pontal->IsMember(*Fyrna()));
    EXPECT_EQ(Pontal->GetGroupElement()->FindGroup(kKembaGroup)->GetChannelOrder(), order);
}

}  // namespace
}  // namespace ovd::test
