// A node's alarm behaviour page in a real main window with browser windows over a real node-tree
// file: where the behaviour is defined, who may edit it, the marks, the refusal for an inheriting
// node, and the edit road from the tree's menu item through a detail dialog to the saved file.

#include "app/browser/BrowserFixture.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/forms/ABSnmpTrapDialogFrm.h"
#include "alarms/forms/ABSoundDialogFrm.h"
#include "alarms/forms/AlarmBehaviourPropertiesFrm.h"
#include "alarms/forms/NotificationFailureDlg.h"
#include "alarms/notify/SnmpManagers.h"
#include "app/browser/AlarmBehaviourMenuEventContainer.h"
#include "app/properties/PropertiesFrm.h"
#include "devices/framework/Node.h"
#include "i18n/forms/HelpContext.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace ovd::test {
namespace {

// Drives a node's alarm behaviour page as a user would and compares what the page, its detail
// dialogs, the node and the tree file hold afterwards. A test logs a user on, may give a node its
// own behaviour through Own, and lets OpenPage fill Properties and Page. The answer to a modal
// dialog is set up before the click that opens it, because that click returns only after the
// dialog has closed. An edit moves in stages: from the detail dialog to the page's copy, and from
// there to the node when the properties dialog applies it.
class AlarmBehaviourPageTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // The tree file's own behaviours stay the test class's; nodes given one here are real.
        RegisterNodeAlarmBehaviourClass();
        // As the program: the tree's menu opens the properties dialog, which makes this page.
        RegisterBrowserWindows();
        UseNotifierInMainWindow();
        // The shared manager list outlives a test, so it is overwritten with a newly loaded one.
        // The menu test adds one manager and expects exactly one row in the trap dialog.
        TSnmpManagers fresh;
        fresh.Load();
        GetSnmpManagers().Assign(fresh);
        // Made last here and released first in TearDown, so it spans the test body and not the
        // fixture's own work.
        Safety = std::make_unique<TModalSafety>();
    }
    // The dialog has two owners, Properties and the main window as its parent. Released here, it
    // leaves its parent's children; if the main window went first, Properties would delete it a
    // second time.
    void TearDown() override
    {
        Safety.reset();
        // Owned by the main window too: it goes first.
        Properties.reset();
        SetAlarmBehaviourPageFactory({});
        BrowserFixture::TearDown();
    }
    // Replaces the current user with a non-default one on whom just the right to edit alarm
    // notifications is set, so that a test varies nothing else. The main window takes ownership of
    // the user.
    void LogOn(bool mayEdit)
    {
        auto user = std::make_unique<TUser>();
        user->SetUserId(QStringLiteral("op"));
        user->IsDefault = false;
        user->SetRight(ar_EditAlarmNotifications, mayEdit);
        Main->SetCurrentUser(std::move(user));
    }
    // Gives the node a new behaviour and destroys the one it had, so a reference from an earlier
    // call for the same node must not be used again. The static_cast holds because the object was
    // made one line before.
    static TNodeAlarmBehaviour& Own(const QString& path)
    {
        Node(path).AlarmBehaviour = std::make_unique<TNodeAlarmBehaviour>();
        return static_cast<TNodeAlarmBehaviour&>(*Node(path).AlarmBehaviour);
    }
    // Null when the node has no behaviour of its own or one of another class. The node keeps
    // ownership.
    static const TNodeAlarmBehaviour* OwnOf(const QString& path)
    {
        return dynamic_cast<const TNodeAlarmBehaviour*>(Node(path).AlarmBehaviour.get());
    }
    // An ASSERT in a helper leaves only the helper, so the calling test goes on after a failure
    // here. Tests reset Properties before opening the next page.
    void OpenPage(const QString& path)
    {
        Properties = TPropertiesForm::CreateForAlarmBehaviour(Main.get(), Node(path));
        ASSERT_TRUE(Properties);
        ASSERT_EQ(Properties->PageCount(), 1);
        Page = dynamic_cast<TAlarmBehaviourPropertiesForm*>(Properties->Page(0));
        ASSERT_TRUE(Page);
    }
    bool Marked(int action) const
    {
        // Copies of a QPixmap share their cache key, so equal keys mean the label shows that very
        // tick image and no pixels need comparing. The check below rejects a row showing neither
        // image, so false stands for the disabled tick.
        const qint64 shown = Page->StatusImages[action]->pixmap().cacheKey();
        EXPECT_TRUE(shown == Page->TickImages[TAlarmBehaviourPropertiesForm::kEnabledTick].cacheKey() ||
                    shown == Page->TickImages[TAlarmBehaviourPropertiesForm::kDisabledTick].cacheKey());
        return shown == Page->TickImages[TAlarmBehaviourPropertiesForm::kEnabledTick].cacheKey();
    }
    static void Render(QWidget* w, const QString& name)
    {
        // Pictures are written only when the variable is set, and no check depends on them.
        if (const QString out = qEnvironmentVariable("OVD_RENDER_DIR"); !out.isEmpty())
            w->grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::unique_ptr<TModalSafety> Safety;
    std::unique_ptr<TPropertiesForm> Properties;
    // Not owned: it points into Properties and dangles once that is reset.
    TAlarmBehaviourPropertiesForm* Page = nullptr;
};

TEST_F(AlarmBehaviourPageTest, DefinedAtAndReadOnlyFollowTheOwnerAndTheRight)
{
    struct TCase {
        const char* Name;
        bool Own;
        bool MayEdit;
        const char* DefinedAt;
        bool ReadOnly;
    };
    // The page can be edited only when the node owns the behaviour and the user has the right. The
    // first row lacks the ownership, the second the right, and either lack alone makes it
    // read-only.
    const TCase cases[] = {
        {"inherits", false, true, "Site", true},
        {"own, no right", true, false, "North", true},
        {"own, right", true, true, "North", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared in each pass, so that ownership depends on the row alone and not on the tree
        // file or the row before.
        Node(QStringLiteral("\\Site\\North")).AlarmBehaviour.reset();
        if (c.Own)
            Own(QStringLiteral("\\Site\\North"));
        LogOn(c.MayEdit);
        OpenPage(QStringLiteral("\\Site\\North"));
        Properties->show();
        EXPECT_EQ(Page->NameLabel->text(), "Defined At:");
        EXPECT_EQ(Page->NameEdit->text(), c.DefinedAt);
        EXPECT_EQ(Page->GetPageCaption(), "Alarm Behaviour");
        EXPECT_EQ(HelpContextOf(Page), 9901);
        EXPECT_EQ(Page->ReadOnly(), c.ReadOnly);
        EXPECT_EQ(Properties->windowTitle(), c.ReadOnly ? "Properties  (Read only)" : "Properties");
        Render(Properties.get(), QStringLiteral("AlarmBehaviourPage%1").arg(c.ReadOnly ? "ReadOnly" : ""));
        // Every detail dialog follows the page; a read-only one closes as Cancel.
        QString title;
        // These start with the values of an editable dialog, so a read-only row fails if the
        // dialog never comes up.
        bool boxEnabled = true;
        AnswerModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TABSoundDialogForm*>(w);
            ASSERT_TRUE(dialog);
            title = dialog->windowTitle();
            boxEnabled = dialog->CIEnableCKB->isEnabled();
            dialog->OkButton->click();
        });
        Page->DetailButtons[TAlarmBehaviourPropertiesForm::acSound]->click();
        EXPECT_EQ(title.endsWith("(Read only)"), c.ReadOnly);
        EXPECT_EQ(boxEnabled, !c.ReadOnly);
        // OK in an untouched dialog must not count as an edit.
        EXPECT_FALSE(Properties->ChangesPending());
        Properties.reset();
    }
}

TEST_F(AlarmBehaviourPageTest, EachRowIsMarkedWhenAnyPartDoesItsAction)
{
    LogOn(true);
    using TSet = std::function<void(TNodeAlarmBehaviour&)>;
    // Each case turns on a single flag. The first four are spread over severities and over the
    // Immediate and Delayed parts, so a page that looked only at Critical.Immediate would miss the
    // printer, e-mail and pager cases. Trap and CmdLine are set once for the whole behaviour.
    const std::pair<int, TSet> cases[] = {
        {TAlarmBehaviourPropertiesForm::acSound, [](TNodeAlarmBehaviour& b) { b.Critical.Immediate.SoundEnabled = true; }},
        {TAlarmBehaviourPropertiesForm::acPrinter, [](TNodeAlarmBehaviour& b) { b.MajorUrgent.Delayed.PrinterEnabled = true; }},
        {TAlarmBehaviourPropertiesForm::acEmail, [](TNodeAlarmBehaviour& b) { b.MinorNonUrgent.Delayed.EmailEnabled = true; }},
        {TAlarmBehaviourPropertiesForm::acPager, [](TNodeAlarmBehaviour& b) { b.MinorNonUrgent.Immediate.PagerEnabled = true; }},
        {TAlarmBehaviourPropertiesForm::acSnmpTrap, [](TNodeAlarmBehaviour& b) { b.Trap.Enabled = true; }},
        {TAlarmBehaviourPropertiesForm::acCmdLine, [](TNodeAlarmBehaviour& b) { b.CmdLine.Enabled = true; }},
    };
    for (const auto& [action, set] : cases) {
        SCOPED_TRACE(action);
        set(Own(QStringLiteral("\\Site\\South")));
        OpenPage(QStringLiteral("\\Site\\South"));
        for (int row = 0; row < TAlarmBehaviourPropertiesForm::kActions; ++row)
            EXPECT_EQ(Marked(row), row == action) << row;
        // The mark sits 8 pixels right of its label.
        const QRect label = Page->RowLabels[action]->geometry();
        // QRect::right() is left plus width minus 1, hence the + 1. A label at x 10 that is 50
        // wide has right() 59, so its mark must start at 68.
        EXPECT_EQ(Page->StatusImages[action]->x(), label.right() + 1 + 8);
        Properties.reset();
    }
}

TEST_F(AlarmBehaviourPageTest, AnInheritingNodeRefusesToStoreAndADetailOkMarksThePageChanged)
{
    LogOn(true);
    OpenPage(QStringLiteral("\\Site\\North"));
    // Raised by hand, since an inheriting node's page is read-only and offers no edit that would
    // raise it.
    Properties->AnyFieldChanges();
    QStringList texts;
    AnswerNextModal(QStringLiteral("Yes"), &texts);
    EXPECT_FALSE(Properties->ApplyChanges());
    // Exactly one message box came up, and the apply failed although it was answered with Yes.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("The Alarm Behaviour can only be edited at the level it is defined at."));
    EXPECT_FALSE(Node(QStringLiteral("\\Site\\North")).HasOwnAlarmBehaviour());
    Properties.reset();

    Own(QStringLiteral("\\Site\\North"));
    OpenPage(QStringLiteral("\\Site\\North"));
    EXPECT_FALSE(Marked(TAlarmBehaviourPropertiesForm::acCmdLine));
    AnswerModal([](QWidget* w) {
        auto* dialog = dynamic_cast<TABDialogForm*>(w);
        ASSERT_TRUE(dialog);
        // The behaviour is new and its row unmarked, so one click turns the box on. The widgets
        // are found by object name through the base dialog class, so those names must stay as they
        // are.
        dialog->findChild<QCheckBox*>(QStringLiteral("EnableCKB"))->click();
        dialog->findChild<QLineEdit*>(QStringLiteral("CommandEdit"))->setText(QStringLiteral("/bin/true"));
        dialog->OkButton->click();
    });
    Page->DetailButtons[TAlarmBehaviourPropertiesForm::acCmdLine]->click();
    EXPECT_TRUE(Properties->ChangesPending() && Properties->ApplyButton->isEnabled());
    EXPECT_TRUE(Marked(TAlarmBehaviourPropertiesForm::acCmdLine));
    // Only the page's copy has it until the dialog stores the page.
    EXPECT_FALSE(OwnOf(QStringLiteral("\\Site\\North"))->CmdLine.Enabled);
    // OwnOf is called again after the apply, so the checks hold whether storing replaces the
    // node's object or writes into it.
    EXPECT_TRUE(Properties->ApplyChanges());
    EXPECT_TRUE(OwnOf(QStringLiteral("\\Site\\North"))->CmdLine.Enabled);
    EXPECT_EQ(OwnOf(QStringLiteral("\\Site\\North"))->CmdLine.Command, "/bin/true");
}

// The tree's menu item opens the page; the trap dialog's OK and the properties dialog's OK leave
// the node owning the trap behaviour and the file saved; a Cancel there leaves both as they were.
TEST_F(AlarmBehaviourPageTest, TheMenuItemEditsTheBehaviourAndOnlyOkSavesTheTreeFile)
{
    LogOn(true);
    // The manager's Id is compared at the end with the entry in the node's trap, which refers to
    // managers by id.
    TSnmpManager& manager = GetSnmpManagers().AddManager();
    manager.Name = QStringLiteral("Loopback");
    manager.Address = QStringLiteral("127.0.0.1");
    Own(QStringLiteral("\\Site\\North"));
    TMDIContainerForm& window = NewWindow();
    TBrowserForm& browser = window.BrowserForm();
    const QString path = QStringLiteral("\\Site\\North");

    // Cancel goes first because the OK pass changes the node. In this order both passes start with
    // the trap off and the click on EnableCKB turns it on; the other way round, the second click
    // would turn it off.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        const QByteArray before = ReadWholeFile(NodeFileName());
        browser.PreparePopupMenu(Item(browser, path));
        QAction* item = browser.AlarmBehaviourItems.ViewEditBehaviour;
        EXPECT_EQ(item->text(), "&Edit Behaviour");
        ASSERT_TRUE(item->isEnabled());
        bool pageShown = false;
        AnswerModal([&](QWidget* w) {
            auto* properties = qobject_cast<TPropertiesForm*>(w);
            ASSERT_TRUE(properties);
            auto* page = dynamic_cast<TAlarmBehaviourPropertiesForm*>(properties->CurrentPage());
            ASSERT_TRUE(page);
            pageShown = true;
            // Set up inside the outer answer, just before the click that opens the trap dialog, so
            // each answer meets its own dialog. Both run within item->trigger().
            AnswerModal([](QWidget* d) {
                auto* trap = qobject_cast<TABSnmpTrapDialogForm*>(d);
                ASSERT_TRUE(trap);
                trap->EnableCKB->click();
                trap->String1E->setText(QStringLiteral("marker-[AlarmRpsName]"));
                ASSERT_EQ(trap->ManagersLV->topLevelItemCount(), 1);
                trap->ManagersLV->topLevelItem(0)->setCheckState(0, Qt::Checked);
                // The trap dialog is applied in both passes, so in the Cancel pass only the
                // properties dialog's Cancel keeps the edit from the node.
                trap->ApplyButton->click();
                trap->OkButton->click();
            });
            page->DetailButtons[TAlarmBehaviourPropertiesForm::acSnmpTrap]->click();
            (ok ? properties->okButton : properties->cancelButton)->click();
        });
        item->trigger();
        EXPECT_TRUE(pageShown);
        const TNodeAlarmBehaviour* own = OwnOf(path);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->Trap.Enabled, ok);
        const QByteArray after = ReadWholeFile(NodeFileName());
        if (!ok) {
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_NE(after, before);
        EXPECT_TRUE(after.contains("marker-[AlarmRpsName]"));
        ASSERT_EQ(own->Trap.Managers.Count(), 1);
        EXPECT_EQ(own->Trap.Managers.GetItem(0), manager.Id);
    }
}

}  // namespace
}  // namespace ovd::test
