// The behaviour page's edit road to a trap on the wire: the page of the polled Mini test model's
// node, its SNMP trap dialog ticking a manager on loopback and enabling traps, OK there and in the
// properties dialog; the alarm the device then raises reaches snmptrapd.

#include "alarms/endtoend/AlarmsEndToEndFixture.h"

#include "alarms/forms/ABSnmpTrapDialogFrm.h"
#include "alarms/forms/AlarmBehaviourPropertiesFrm.h"
#include "alarms/notify/SnmpManagers.h"
#include "alarms/notify/SnmpTrapd.h"
#include "app/properties/PropertiesFrm.h"
#include "app/users/CurrentUser.h"
#include "app/users/User.h"
#include "i18n/forms/ModalSafety.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace ovd::test {
namespace {

// The logged-on operator the properties dialog asks about; the main window is not part of this test.
class TOperatorWindow : public TMultilingualForm, public ICurrentUserHolder {
public:
    TOperatorWindow() { Operator.SetRight(ar_EditAlarmNotifications, true); }
    const TUser& CurrentUser() const override { return Operator; }
    void SetDefaultUser() override {}
    TUser Operator;
};

TEST_F(AlarmsEndToEnd, ATrapBehaviourEditedOnTheNodesPageSendsThePolledAlarmToItsManager)
{
    TSnmpTrapd trapd(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(trapd.Ready);
    TSnmpManagers& managers = GetSnmpManagers();
    {
        TSnmpManagers fresh;
        fresh.Load();
        managers.Assign(fresh);
    }
    managers.RemotePort = trapd.Port();
    managers.AgentAddress = QStringLiteral("192.0.2.7");
    TSnmpManager& manager = managers.AddManager();
    manager.Name = QStringLiteral("Loopback");
    manager.Address = QStringLiteral("127.0.0.1");

    TTrapNotifier traps(managers);
    struct TRestore {
        TMultilingualForm* PreviousMain;
        ~TRestore()
        {
            SetApplicationMainForm(PreviousMain);
            SetAlarmBehaviourPageFactory({});
        }
    } restore{ApplicationMainForm()};
    TOperatorWindow operatorWindow;
    SetApplicationMainForm(&operatorWindow);
    UseAlarmBehaviourPage();

    StartDevice();
    Rps->Name = QStringLiteral("Mini");
    Node->AlarmBehaviour = std::make_unique<TNodeAlarmBehaviour>();
    TNode* node = Node.get();
    TOneNodeTree tree(node);

    // The page and its trap dialog, answered as the operator would.
    TModalSafety safety;
    std::unique_ptr<TPropertiesForm> properties = TPropertiesForm::CreateForAlarmBehaviour(nullptr, *Node);
    ASSERT_TRUE(properties);
    auto* page = dynamic_cast<TAlarmBehaviourPropertiesForm*>(properties->Page(0));
    ASSERT_TRUE(page && !page->ReadOnly());
    AnswerModal([&](QWidget*) {
        AnswerModal([](QWidget* w) {
            auto* trap = qobject_cast<TABSnmpTrapDialogForm*>(w);
            ASSERT_TRUE(trap);
            ASSERT_EQ(trap->ManagersLV->topLevelItemCount(), 1);
            trap->ManagersLV->topLevelItem(0)->setCheckState(0, Qt::Checked);
            trap->EnableCKB->click();
            trap->String1E->setText(QStringLiteral("[AlarmRpsName]"));
            trap->OkButton->click();
        });
        page->DetailButtons[TAlarmBehaviourPropertiesForm::acSnmpTrap]->click();
        properties->okButton->click();
    });
    EXPECT_TRUE(ShowPropertiesDialog(*properties));
    const auto* own = dynamic_cast<const TNodeAlarmBehaviour*>(Node->AlarmBehaviour.get());
    ASSERT_TRUE(own && own->Trap.Enabled);

    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(kLoadAlarmId) != nullptr; })) << Trail();
    traps.Send();
    ASSERT_TRUE(trapd.WaitForTraps(1));
    const QString line = trapd.Lines()[0];
    EXPECT_TRUE(line.startsWith("TRAP TRAP, SNMP v1, community Public|.1.3.6.1.4.1.32473.4|192.0.2.7|6|"))
        << line.toStdString();
    EXPECT_TRUE(line.contains(".1.3.6.1.4.1.32473.4.2.1.0 = STRING: \"Mini\"")) << line.toStdString();
}

}  // namespace
}  // namespace ovd::test
