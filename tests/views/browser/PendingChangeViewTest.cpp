// The "Pending Changes" page in a real browser window over the global pending-change list: its
// rows and texts (the user logged on now in every row), rows added, changed and removed under a
// sort and a filter, which changes belong to it (Pontal groups by their node ids), the popup's
// enabling and actions, the log-off reload and the saved state.

#include "ListViewFixture.h"

#include "mib/EditableTestSupport.h"
#include "mib/IRule.h"
#include "mib/Rc.h"
#include "mib/rules/RuleCreator.h"
#include "polling/GlobalPendingChangeList.h"
#include "views/FilterObject.h"
#include "views/PendingChangeQuery.h"
#include "views/forms/PendingChangeFrm.h"
#include "views/forms/ViewStateStream.h"

#include <QSignalSpy>

namespace ovd::test {
namespace {

// List positions of the columns.
constexpr int kUser = 2;
constexpr int kChangeName = 4;
constexpr int kItem = 5;
constexpr int kOld = 6;
constexpr int kNew = 7;
constexpr int kPolled = 8;
constexpr int kState = 9;
constexpr int kInformation = 10;

// The Kemba configuration items of one device as editable objects with the file's rules over
// them: Float-Voltage must stay below Boost-Voltage.
struct TDeviceValues {
    TDeviceValues(TMibSpec& spec, TRps& device)
    {
        for (const char* name : {"Float-Voltage", "Boost-Voltage", "LVD-Voltage", "LVD-Enable", "Alarm-Delay", "Site-Address"}) {
            Objects.push_back(std::make_unique<TEditableMibObject>(spec.GetItemSpec(QStringLiteral("cs-") + name)));
            Objects.back()->SetRps(&device);
            Objects.back()->SetRpsId(device.RpsId);
            Rc.RegisterMibObject(*Objects.back());
        }
        Rc.MibSpec = &spec;
        TRuleCreator(Rc, spec).CreateRules();
        for (const auto& [index, value] : {std::pair{0, 5000}, {1, 5600}, {2, 5400}, {3, 1}, {4, 10}, {5, 9000}})
            Poll(*Objects[static_cast<std::size_t>(index)], value);
        Rc.CheckAllRules();
    }
    TEditableMibObject& Float() const { return *Objects[0]; }
    TEditableMibObject& Boost() const { return *Objects[1]; }
    TEditableMibObject& LvdVoltage() const { return *Objects[2]; }

    std::vector<std::unique_ptr<TEditableMibObject>> Objects;
    TRc Rc;
};

class PendingChangeViewTest : public ListViewFixture {
protected:
    void SetUp() override
    {
        ListViewFixture::SetUp();
        GetGlobalPendingChangeList();
        One = std::make_unique<TDeviceValues>(*Spec, Listed(105));
        Two = std::make_unique<TDeviceValues>(*Spec, Listed(106));
        for (int id : {105, 106, 107}) {
            Listed(id).CommsEnabled = Listed(id).Enabled = Listed(id).Registered = true;
            Listed(id).AddObserver(&Observers[id]);
        }
    }
    void TearDown() override
    {
        // Every change leaves the list while the devices and the page are still there.
        TGlobalPendingChangeList& list = GetGlobalPendingChangeList();
        while (list.GetCount() > 0)
            list.GetItem(list.GetCount() - 1).CancelChange();
        for (int id : {105, 106, 107})
            Listed(id).RemoveObserver(&Observers[id]);
        ListViewFixture::TearDown();
        One.reset();
        Two.reset();
        FreeGlobalPendingChangeList();
    }

    TPendingChangeForm& View() { return ShowTab<TPendingChangeForm>(bvPendingChanges); }
    static void Enter(TEditableMibObject& object, const char* text)
    {
        object.BeginEdit();
        object.SetNewValueAsString(QString::fromLatin1(text));
    }
    int Told(int rpsId) const
    {
        const auto& messages = Observers.at(rpsId).Messages;
        return static_cast<int>(std::count(messages.begin(), messages.end(), WM_RPS_CHANGED));
    }
    void ClearTold()
    {
        for (auto& [id, observer] : Observers)
            observer.Messages.clear();
    }

    std::unique_ptr<TMibSpec> Spec = LoadKembaSpec();
    std::unique_ptr<TDeviceValues> One;
    std::unique_ptr<TDeviceValues> Two;
    std::map<int, TRecordingObserver> Observers;
};

TEST_F(PendingChangeViewTest, RowsShowTheChangesWithTheUserLoggedOnNow)
{
    Enter(One->Boost(), "57");
    Enter(Two->Float(), "51");
    TPendingChangeForm& view = View();
    TPendingChangeQuery& q = view.Query();
    q.SortByColumn(29, 0);
    ASSERT_EQ(q.Model().rowCount(), 2);
    EXPECT_EQ(Column(q, kChangeName), (QStringList{"One", "Two"}));
    // The operator reads the items' words and the states' words, not the program's names.
    EXPECT_EQ(Column(q, kItem), (QStringList{"Boost Voltage", "Float Voltage"}));
    EXPECT_EQ(Column(q, kOld), (QStringList{"56.00", "50.00"}));
    EXPECT_EQ(Column(q, kNew), (QStringList{"57.00", "51.00"}));
    EXPECT_EQ(Column(q, kPolled), (QStringList{"56.00", "50.00"}));
    EXPECT_EQ(Column(q, kState), (QStringList{"Pending", "Pending"}));
    EXPECT_EQ(Column(q, kUser), (QStringList{"Olga", "Olga"}));
    EXPECT_EQ(q.VisibleRow(0)->GetFieldFloat(1), One->Boost().GetChangeTime());
    EXPECT_FALSE(q.GetCellText(0, 0).isEmpty());
    Render(view, QStringLiteral("PendingChangeView.png"));

    // While a device sends its changes its rows say so; a failure shows its reason.
    Listed(105).Sending = true;
    Two->Float().ChangeFailed(QStringLiteral("No answer"));
    EXPECT_EQ(Column(q, kState), (QStringList{"Downloading", "Failed"}));
    EXPECT_EQ(q.GetCellText(1, kInformation), QStringLiteral("No answer"));
    Listed(105).Sending = false;

    // The log-off reloads the page: every row shows whoever is logged on now.
    SetUser(false);
    Main->SetDefaultUser();
    SendMessage(&view, WM_CLOSE_MODAL_DIALOGS);
    EXPECT_EQ(q.Model().rowCount(), 2);
    EXPECT_EQ(Column(q, kUser), QStringList(2, Main->CurrentUser().UserId()));
}

TEST_F(PendingChangeViewTest, AddedChangedAndRemovedChangesKeepExactlyTheirRowsUnderSortAndFilter)
{
    TPendingChangeForm& view = View();
    TPendingChangeQuery& q = view.Query();
    q.SortByColumn(14, 0);  // by new value
    Enter(One->Boost(), "58");
    Enter(Two->Boost(), "57");
    Enter(Two->Float(), "51");
    EXPECT_EQ(Column(q, kNew), (QStringList{"51.00", "57.00", "58.00"}));

    // A newer polled value puts one in conflict: it stays where its value puts it.
    Poll(Two->Boost(), 5650);
    EXPECT_EQ(Column(q, kState), (QStringList{"Pending", "Conflicting", "Pending"}));
    Enter(Two->Float(), "59");
    EXPECT_EQ(Column(q, kNew), (QStringList{"57.00", "58.00", "59.00"}));

    Two->Boost().CancelChange();
    EXPECT_EQ(Column(q, kNew), (QStringList{"58.00", "59.00"}));

    // Under a filter on the device name only its rows show; removing a hidden one leaves them be.
    auto condition = std::make_unique<TCondition>(&q);
    condition->Column = 29;
    condition->Operator = TCondition::opEqual;
    condition->TextValue = QStringLiteral("Two");
    q.Conditions->Add(std::move(condition));
    q.ApplyFilterAndSort();
    Enter(One->Float(), "52");
    EXPECT_EQ(Column(q, kNew), QStringList{"59.00"});
    One->Boost().CancelChange();
    EXPECT_EQ(Column(q, kNew), QStringList{"59.00"});
    Two->Float().CancelChange();
    EXPECT_TRUE(Column(q, kNew).isEmpty());
    EXPECT_EQ(q.HeldCount(), 1U);
}

TEST_F(PendingChangeViewTest, AChangeBelongsByItsDeviceAndAPontalGroupsChangeOnlyUnderItsGroup)
{
    TPendingChangeForm& view = View();
    TEditableMibObject& plain = One->Float();
    TEditableMibObject& grouped = Two->Boost();
    grouped.SetGroupId(3);
    const struct {
        std::vector<int> Ids;
        bool Plain, Grouped;
    } cases[] = {
        {{105}, true, false},
        {{106}, false, false},
        {{106, -256}, false, true},
        {{106, -3}, false, true},
        {{106, -4}, false, false},
        {{105, 106, -256}, true, true},
    };
    for (const auto& c : cases) {
        TIntList ids;
        for (int id : c.Ids)
            ids.Add(id);
        view.SetRpsIds(ids);
        EXPECT_EQ(view.IsForThisView(plain), c.Plain) << c.Ids.size();
        EXPECT_EQ(view.IsForThisView(grouped), c.Grouped) << c.Ids.size();
    }
    // Another node reloads the page with its own changes.
    Enter(plain, "51");
    Enter(One->Boost(), "57");
    GoTo(QStringLiteral("\\Site\\Two"));
    EXPECT_EQ(view.Query().Model().rowCount(), 0);
    GoTo(QStringLiteral("\\Site\\One"));
    EXPECT_EQ(view.Query().Model().rowCount(), 2);
    EXPECT_FALSE(view.BulkUpdate);
}

TEST_F(PendingChangeViewTest, ThePopupIsEnabledByRightRulesAndTheDevicesState)
{
    TPendingChangeForm& view = View();
    const auto popup = [&](std::initializer_list<int> rows) {
        SelectRows(*view.PendingChangeLV, rows);
        view.PopupMenu1Popup();
        return QString::fromLatin1("%1%2%3%4")
            .arg(view.DownloadAllMI->isEnabled() ? 'D' : '-')
            .arg(view.ClearMI->isEnabled() ? 'C' : '-')
            .arg(view.ClearAllMI->isEnabled() ? 'A' : '-')
            .arg(view.RetryMI->isEnabled() ? 'R' : '-');
    };
    EXPECT_EQ(popup({}), "----");
    Enter(One->Boost(), "57");
    Enter(Two->Boost(), "58");
    EXPECT_EQ(popup({}), "D-A-");
    EXPECT_EQ(popup({0}), "DCA-");

    SetUser(false);
    EXPECT_EQ(popup({0}), "-CA-");
    SetUser(true);

    Listed(106).Online = false;
    EXPECT_EQ(popup({0}), "-CA-");
    Listed(106).Online = true;
    Listed(106).Sending = true;
    EXPECT_EQ(popup({0}), "-C--");
    EXPECT_EQ(popup({1}), "----");
    Listed(106).Sending = false;

    // A rule that fails on one change disables the download of them all.
    Enter(One->Float(), "58");
    ASSERT_EQ(One->Float().GetState(), TEditableItemState::pcsInvalid);
    EXPECT_EQ(popup({}), "--A-");
    One->Float().CancelChange();

    Poll(Two->Boost(), 5650);
    EXPECT_EQ(popup({0, 1}), "-CAR");
    SetUser(false);
    EXPECT_EQ(popup({0, 1}), "-CA-");
}

TEST_F(PendingChangeViewTest, DownloadClearRetryAndClearAllTellEachDeviceOnce)
{
    TPendingChangeForm& view = View();
    Enter(One->Boost(), "57");
    Enter(One->LvdVoltage(), "53");
    Enter(Two->Boost(), "58");
    view.Query().SortByColumn(14, 0);  // by new value: 53, 57, 58
    ASSERT_EQ(view.Query().Model().rowCount(), 3);

    // The item made ready for a user who is logged off before he clicks sends nothing.
    view.PopupMenu1Popup();
    ASSERT_TRUE(view.DownloadAllMI->isEnabled());
    SetUser(false);
    view.DownloadAllMI->trigger();
    EXPECT_EQ(Listed(105).Sends, 0);
    SetUser(true);
    view.DownloadAllMI->trigger();
    for (int id : {105, 106, 107})
        EXPECT_EQ(Listed(id).Sends, 1) << id;

    // Retry takes the newer polled value as the old one; the change is pending again.
    Poll(Two->Boost(), 5650);
    ASSERT_EQ(Two->Boost().GetState(), TEditableItemState::pcsConflicting);
    ClearTold();
    SelectRows(*view.PendingChangeLV, {2});
    view.PopupMenu1Popup();
    view.RetryMI->trigger();
    EXPECT_EQ(Two->Boost().GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(Two->Boost().GetOldValueAsString(), QStringLiteral("56.50"));
    EXPECT_EQ(Told(106), 1);
    EXPECT_EQ(Told(105), 0);

    // Clear: the selected change goes, its device told once more than its removal repaints it.
    ClearTold();
    SelectRows(*view.PendingChangeLV, {0});
    view.PopupMenu1Popup();
    view.ClearMI->trigger();
    EXPECT_EQ(view.Query().Model().rowCount(), 2);
    EXPECT_EQ(Told(105), 2);

    ClearTold();
    view.ClearAllMI->trigger();
    EXPECT_EQ(view.Query().Model().rowCount(), 0);
    EXPECT_EQ(GetGlobalPendingChangeList().GetCount(), 0);
    EXPECT_EQ(Told(105), 2);
    EXPECT_EQ(Told(106), 2);
}

// Values freed with their device take their rows and the popup's copies of them along: a Clear
// chosen afterwards reaches only the change that is left.
TEST_F(PendingChangeViewTest, AFreedChangeLeavesTheRowsAndThePopupsSelection)
{
    TPendingChangeForm& view = View();
    Enter(One->Boost(), "57");
    Enter(Two->Boost(), "58");
    view.Query().SortByColumn(14, 0);  // by new value
    SelectRows(*view.PendingChangeLV, {0, 1});
    view.PopupMenu1Popup();
    ASSERT_EQ(view.Query().SelectedRecords.size(), 2U);

    One.reset();

    EXPECT_EQ(Column(view.Query(), kNew), QStringList{"58.00"});
    EXPECT_EQ(GetGlobalPendingChangeList().GetCount(), 1);
    view.ClearMI->trigger();
    EXPECT_EQ(view.Query().Model().rowCount(), 0);
    EXPECT_EQ(Two->Boost().GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(GetGlobalPendingChangeList().GetCount(), 0);
}

TEST_F(PendingChangeViewTest, TheSavedStateKeepsTwelveWidthsAndAnEmptySortRestoresTheDefault)
{
    TPendingChangeForm& view = View();
    view.PendingChangeLV->setColumnWidth(0, 111);
    view.ColumnWidths[11] = 77;
    view.Query().SortByColumn(29, 0);
    const std::unique_ptr<TViewFormState> read = StreamViewState(*view.SaveState(nullptr), vpPendingChanges);
    const auto& state = dynamic_cast<const TPendingChangeFormState&>(*read);
    EXPECT_EQ(state.ColumnWidths[0], 111);
    EXPECT_EQ(state.ColumnWidths[11], 77);
    ASSERT_EQ(state.SortSpec.Count(), 1);
    EXPECT_EQ(state.SortSpec.GetInteger(0), 29);

    auto empty = std::make_unique<TPendingChangeFormState>();
    view.RestoreState(*empty, nullptr);
    ASSERT_EQ(view.Query().SortSpec.Count(), 1);
    EXPECT_EQ(view.Query().SortSpec.GetInteger(0), 26);
    view.RestoreState(*read, nullptr);
    EXPECT_EQ(view.Query().SortSpec.GetInteger(0), 29);
    EXPECT_EQ(view.PendingChangeLV->columnWidth(0), 111);
}

}  // namespace
}  // namespace ovd::test
