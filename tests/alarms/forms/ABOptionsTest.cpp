// The notification options dialog: the [Notifications] keys shown and stored, enabling by the
// right and the radios, the manager sheet on its copy of the shared list, every check before
// anything is written, and the pager link's service list.

#include "ABOptionsFixture.h"

#include "pager/PagerLinkMessages.h"
#include "platform/EventWaits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidget>

namespace ovd::test {
namespace {

// Each row puts a kind in the configuration, opens a new dialog on it and applies it unchanged.
// The match is exact: "smtp" in small letters ticks no radio, just like an unknown word, and is
// then stored as "DISABLED".
TEST_F(ABOptionsTest, ShowsTheKindsByTheirExactWordsAndStoresWhatIsTicked)
{
    const struct {
        const char* EmailType;
        const char* Ticked;  // object name, or empty for none
        const char* Stored;
    } rows[] = {
        {"DISABLED", "DisableEmailRB", "DISABLED"},
        {"MAPI", "MapiRB", "MAPI"},
        {"SMTP", "SmtpRB", "SMTP"},
        {"smtp", "", "DISABLED"},
        {"Outlook", "", "DISABLED"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.EmailType);
        TAppConfig& config = GetAppConfig();
        // The keys are set before Open, because the dialog takes its fields from the configuration
        // when it is created.
        config.SetEmailType(QString::fromLatin1(row.EmailType));
        config.SetEmailMapiProfile(QStringLiteral("ops"));
        config.SetEmailSmtpHost(QStringLiteral("mail.site"));
        config.SetEmailSmtpUserId(QStringLiteral("watch"));
        config.SetEmailSmtpSender(QStringLiteral("rps@site"));
        config.SetSmsGateway(QStringLiteral("HTTP"));
        config.SetSmsUrl(QStringLiteral("http://gw/send?m=[msg]&n=[num]"));
        Open();
        QStringList ticked;
        for (QRadioButton* rb : {Options->DisableEmailRB, Options->MapiRB, Options->SmtpRB})
            if (rb->isChecked())
                ticked << rb->objectName();
        // The names are joined without a separator, so two ticked radios would give a run-together
        // name that matches no row, and none ticked gives the empty text.
        EXPECT_EQ(ticked.join(QString()), QString::fromLatin1(row.Ticked));
        EXPECT_TRUE(Options->smsHTTPRB->isChecked());
        EXPECT_EQ(Options->ProfileNameE->text(), "ops");
        EXPECT_EQ(Options->SmtpHostE->text(), "mail.site");
        EXPECT_EQ(Options->UserIdE->text(), "watch");
        EXPECT_EQ(Options->ReplyToE->text(), "rps@site");
        EXPECT_EQ(Options->smsUrlE->text(), "http://gw/send?m=[msg]&n=[num]");
        // Filling the fields must not count as a change by the user.
        EXPECT_FALSE(Options->ApplyBtn->isEnabled());
        EXPECT_EQ(Options->PageControl->currentWidget(), Options->EmailSheet);
        // The button is still disabled here; the fixture's Apply enables it itself, so an
        // unchanged dialog can be stored too.
        EXPECT_EQ(Apply(), QString());
        EXPECT_EQ(config.GetEmailType(), QString::fromLatin1(row.Stored));
        EXPECT_EQ(config.GetSmsGateway(), "HTTP");
        EXPECT_FALSE(Options->ApplyBtn->isEnabled());
    }
    // What the user changes is what is stored.
    Options->smsDisableRB->click();
    // The last row left no e-mail radio ticked, so this click is a real change and has to enable
    // Apply.
    Options->SmtpRB->click();
    EXPECT_TRUE(Options->ApplyBtn->isEnabled());
    Type(Options->ReplyToE, QStringLiteral("noc@site"));
    Options->OKBtn->click();
    EXPECT_EQ(Options->result(), QDialog::Accepted);
    EXPECT_EQ(GetAppConfig().GetSmsGateway(), "DISABLED");
    EXPECT_EQ(GetAppConfig().GetEmailType(), "SMTP");
    // The reply-to field is kept under the SMTP sender key.
    EXPECT_EQ(GetAppConfig().GetEmailSmtpSender(), "noc@site");
}

TEST_F(ABOptionsTest, EnablingFollowsTheRightAndTheTickedRadios)
{
    // Looks widgets up by object name, which also reaches the labels. The name must exist in the
    // dialog, as the result is used without a null check.
    auto enabled = [this](const char* name) { return Options->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(); };
    Open();
    EXPECT_EQ(Options->windowTitle(), "Alarm Notification Options");
    Options->MapiRB->click();
    // A kind's label is enabled together with its fields, and the labels of the kinds not chosen
    // are greyed.
    EXPECT_TRUE(enabled("ProfileNameE") && enabled("PasswordNote") && enabled("MapiLabel"));
    EXPECT_FALSE(enabled("SmtpHostE") || enabled("DisableEmailLabel"));
    Options->SmtpRB->click();
    EXPECT_TRUE(enabled("SmtpHostE") && enabled("UserIdE") && enabled("ReplyToE") && enabled("SmtpLabel"));
    EXPECT_FALSE(enabled("ProfileNameE"));
    Options->smsHTTPRB->click();
    EXPECT_TRUE(enabled("smsUrlE") && enabled("smsHTTPLabel"));
    EXPECT_FALSE(enabled("ServiceNameCB") || enabled("smsDisableLabel"));
    // The trap fields and the New button depend on the user's right alone, not on the radios.
    EXPECT_TRUE(enabled("RemotePortE") && enabled("AgentIPcb") && enabled("NewBtn"));
    Render(Options.get(), QStringLiteral("ABOptionsEmail"));
    for (QWidget* sheet : {Options->SmsSheet, Options->ManagersSheet, Options->TrapSheet}) {
        Options->PageControl->setCurrentWidget(sheet);
        Render(Options.get(), QStringLiteral("ABOptions") + sheet->objectName());
    }

    TSnmpManagers& shared = GetSnmpManagers();
    // With an empty list the manager fields would be disabled anyway. One manager makes sure that
    // it is the missing right that disables them. It is not saved, and the next test's SetUp reads
    // the shared list afresh.
    shared.AddManager().Address = QStringLiteral("10.0.0.9");
    Open(false);
    EXPECT_EQ(Options->windowTitle(), "Alarm Notification Options  (Read only)");
    for (const char* name : {"DisableEmailRB", "MapiRB", "SmtpRB", "smsDisableRB", "smsHTTPRB", "smsTAPRB",
                             "DisableEmailLabel", "ProfileNameE", "SmtpHostE", "smsUrlE", "ServiceNameCB", "NewBtn",
                             "DeleteBtn", "NameE", "IPAddressE", "SystemAlarmsCB", "HeartbeatChkBox",
                             "DefaultRepeatDelayE", "RemotePortE", "CommunityE", "HeartbeatStringE",
                             "HeartbeatRepeatE", "AgentIPcb"})
        EXPECT_FALSE(enabled(name)) << name;
    // Read-only still shows the values of the selected manager.
    EXPECT_EQ(Options->IPAddressE->text(), "10.0.0.9");
    Options->PageControl->setCurrentWidget(Options->ManagersSheet);
    Render(Options.get(), QStringLiteral("ABOptionsReadOnly"));
}

// Every row spoils one value in a dialog full of otherwise valid changes. The checks must all come
// before the first write, so that neither the configuration, the shared list nor the managers file
// has taken anything when a value is refused.
TEST_F(ABOptionsTest, AnyRefusedValueWritesNothingAndShowsItsSheet)
{
    using TSetup = std::function<void(TABOptionsForm&)>;
    // EmailSheet tells which sheet must come to the front: true for the e-mail sheet, false for
    // the trap sheet.
    const struct {
        const char* Name;
        TSetup Setup;
        const char* Message;
        bool EmailSheet;
    } rows[] = {
        {"MAPI without a profile", [](TABOptionsForm& f) { f.MapiRB->click(); },
         "If MAPI is enabled, a profile name must be specified.", true},
        {"SMTP without a host", [](TABOptionsForm& f) { f.SmtpHostE->clear(); },
         "If SMTP is enabled, a host IP address must be specified.", true},
        {"a line break in the reply-to address",
         [](TABOptionsForm& f) { f.ReplyToE->setText(QStringLiteral("noc@site\r\nBcc: spy@else")); },
         "The 'Reply to' email address cannot contain a line break or other control character.", true},
        {"repeat delay 1441", [](TABOptionsForm& f) { f.DefaultRepeatDelayE->setText(QStringLiteral("1441")); },
         "The SNMP trap default repeat delay must be between 0 and 1440 minutes.", false},
        {"repeat delay -1", [](TABOptionsForm& f) { f.DefaultRepeatDelayE->setText(QStringLiteral("-1")); },
         "The SNMP trap default repeat delay must be between 0 and 1440 minutes.", false},
        {"port 65536", [](TABOptionsForm& f) { f.RemotePortE->setText(QStringLiteral("65536")); },
         "The SNMP trap remote port must be between 0 and 65535.", false},
        {"no community", [](TABOptionsForm& f) { f.CommunityE->clear(); },
         "The SNMP trap community string cannot be empty.", false},
        {"no heartbeat string", [](TABOptionsForm& f) { f.HeartbeatStringE->clear(); },
         "The SNMP trap heartbeat string cannot be empty.", false},
        {"heartbeat delay 1441", [](TABOptionsForm& f) { f.HeartbeatRepeatE->setText(QStringLiteral("1441")); },
         "The SNMP trap heartbeat repeat delay must be between 0 and 1440 minutes.", false},
    };
    // Open builds a new dialog for each row, so the refused value of one row is gone in the next.
    // The expected defaults hold in later rows only because the earlier ones wrote nothing.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Open();
        // Changes that would be written first if the checks came after the writing.
        Options->SmtpRB->click();
        Type(Options->SmtpHostE, QStringLiteral("mail.site"));
        Options->smsHTTPRB->click();
        Options->PageControl->setCurrentWidget(Options->ManagersSheet);
        Options->NewBtn->click();
        // Runs last, so it can spoil what was just filled in: the SMTP row clears the host typed
        // above, and the MAPI row moves the choice away from SMTP while the profile is still
        // empty.
        row.Setup(*Options);
        EXPECT_EQ(Apply(), QString::fromLatin1(row.Message));
        // The managers sheet was in front before the Apply, so either result shows that the
        // refusal changed the page.
        EXPECT_EQ(Options->PageControl->currentWidget(), row.EmailSheet ? Options->EmailSheet : Options->TrapSheet);
        EXPECT_EQ(GetAppConfig().GetEmailType(), "DISABLED");
        EXPECT_EQ(GetAppConfig().GetEmailSmtpHost(), QString());
        EXPECT_EQ(GetAppConfig().GetSmsGateway(), "DISABLED");
        EXPECT_EQ(GetSnmpManagers().GetCount(), 0);
        EXPECT_FALSE(QFile::exists(ManagersFile()));
        // The changes are still unsaved after a refusal, so Apply stays available for another try.
        EXPECT_TRUE(Options->ApplyBtn->isEnabled());
    }
    // The highest port is taken, with everything else of the same Apply.
    Options->HeartbeatRepeatE->setText(QStringLiteral("0"));
    // This is still the dialog of the last row, whose 1441 has just been replaced by 0, the lowest
    // delay allowed. 65535 is likewise the upper end of its range, one below the refused 65536.
    Options->RemotePortE->setText(QStringLiteral("65535"));
    Options->CommunityE->setText(QStringLiteral("ops"));
    Options->AgentIPcb->setEditText(QStringLiteral("192.0.2.4"));
    EXPECT_EQ(Apply(), QString());
    EXPECT_EQ(GetAppConfig().GetEmailType(), "SMTP");
    EXPECT_EQ(GetAppConfig().GetEmailSmtpHost(), "mail.site");
    EXPECT_EQ(GetAppConfig().GetSmsGateway(), "HTTP");
    // Read back into a separate list, so these checks concern the file and not what the dialog
    // left in memory.
    const auto stored = ReadManagersFile();
    EXPECT_EQ(stored->RemotePort, 65535);
    EXPECT_EQ(stored->Community, "ops");
    EXPECT_EQ(stored->HeartbeatRepeatDelay, 0);
    EXPECT_EQ(stored->AgentAddress, "192.0.2.4");
    ASSERT_EQ(stored->GetCount(), 1);
    // The same Apply also brings the copy's new manager into the shared list.
    EXPECT_EQ(GetSnmpManagers().GetCount(), 1);
}

// Text that is no number at all gets its own message, quoting the text, instead of the range
// message; it too must stop the Apply before the file is written.
TEST_F(ABOptionsTest, AnIntegerFieldWithoutANumberStopsTheApply)
{
    Open();
    Options->RemotePortE->setText(QStringLiteral("16x"));
    EXPECT_EQ(Apply(), "'16x' is not a valid integer value.");
    EXPECT_FALSE(QFile::exists(ManagersFile()));
}

// Three managers are saved, edited and deleted in the dialog, then the dialog is cancelled. All of
// that may touch only the dialog's own copy; the shared list and the bytes of the file have to be
// the same at the end.
TEST_F(ABOptionsTest, TheManagerSheetEditsTheCopyAndSelectsTheRowThatFollowsADeletion)
{
    TSnmpManagers& shared = GetSnmpManagers();
    for (const char* name : {"north", "south", "east"}) {
        TSnmpManager& m = shared.AddManager();
        m.Name = QString::fromLatin1(name);
        m.Address = QStringLiteral("10.0.0.%1").arg(m.Id + 1);
    }
    // These numbers must come back as words in the combo boxes: 2 as "Critical only" and 3 as "On
    // activate and on deactivate".
    shared.GetManager(1).SystemAlarms = 2;
    shared.GetManager(1).Frequency = 3;
    shared.GetManager(1).Heartbeat = true;
    shared.Save();
    // The saved bytes are kept to compare with after the Cancel.
    const QByteArray file = ReadFile(ManagersFile());
    Open();
    Options->PageControl->setCurrentWidget(Options->ManagersSheet);
    QTreeWidget* list = Options->SnmpManagerLV;
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "north");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "10.0.0.1");
    EXPECT_EQ(Options->NameE->text(), "north");
    EXPECT_FALSE(Options->ApplyBtn->isEnabled());

    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(Options->NameE->text(), "south");
    EXPECT_EQ(Options->SystemAlarmsCB->currentText(), "Critical only");
    EXPECT_EQ(Options->FrequencyCB->currentText(), "On activate and on deactivate");
    EXPECT_TRUE(Options->HeartbeatChkBox->isChecked());
    // Selecting a row fills the edit fields from code, which must not be taken for an edit.
    EXPECT_FALSE(Options->ApplyBtn->isEnabled());
    Type(Options->NameE, QStringLiteral("west"));
    Type(Options->IPAddressE, QStringLiteral("gw.site"));
    Options->RectifierAlarmsCB->setCurrentIndex(1);
    Options->HeartbeatChkBox->setChecked(false);
    // Each edit goes to the list row and to the copy at once, before any Apply.
    EXPECT_EQ(list->topLevelItem(1)->text(0), "west");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "gw.site");
    // A reference into the dialog's copy, read before the deletions below take managers out of it.
    const TSnmpManager& edited = Options->Managers().GetManager(1);
    EXPECT_EQ(edited.Name, "west");
    EXPECT_EQ(edited.Address, "gw.site");
    EXPECT_EQ(edited.RectifierAlarms, 1);
    EXPECT_FALSE(edited.Heartbeat);
    EXPECT_EQ(shared.GetManager(1).Name, "south");
    EXPECT_TRUE(Options->ApplyBtn->isEnabled());

    // The last deleted: the new last is selected; the first: the one now first.
    list->setCurrentItem(list->topLevelItem(2));
    // Deleting "east" in row 2 leaves "west" in row 1 as the last. Deleting "north" in row 0 then
    // moves "west" up to row 0, so both deletions end on the same name.
    Options->DeleteBtn->click();
    EXPECT_EQ(Options->NameE->text(), "west");
    list->setCurrentItem(list->topLevelItem(0));
    Options->DeleteBtn->click();
    EXPECT_EQ(Options->NameE->text(), "west");
    Options->DeleteBtn->click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    for (QWidget* w : QList<QWidget*>{Options->NameE, Options->IPAddressE, Options->FrequencyCB, Options->HeartbeatChkBox,
                                      Options->DeleteBtn})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(Options->NameE->text(), QString());
    // An index of -1 is Qt's empty selection, so no value of the deleted manager stays on show.
    EXPECT_EQ(Options->SystemAlarmsCB->currentIndex(), -1);
    EXPECT_TRUE(Options->NewBtn->isEnabled());

    Options->NewBtn->click();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(Options->NameE->text(), "New manager");
    // Without an active window, as on a platform with no display, Qt reports no focus widget at
    // all; the check accepts that case.
    EXPECT_TRUE(Options->NameE->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(Options->FrequencyCB->currentIndex(), 0);
    // Ids 0 to 2 were used by the deleted managers and are not given out again, even though the
    // list was empty.
    EXPECT_EQ(Options->Managers().GetManager(0).Id, 3);
    Options->CancelBtn->click();
    EXPECT_EQ(Options->result(), QDialog::Rejected);
    EXPECT_EQ(shared.GetCount(), 3);
    EXPECT_EQ(ReadFile(ManagersFile()), file);
}

// The pager link with a stand-in messenger that stays silent; the test speaks for it on the link.
class ABOptionsPagerTest : public ABOptionsTest {
protected:
    void SetUp() override
    {
        ABOptionsTest::SetUp();
        QFile script(Scratch.filePath(QStringLiteral("messenger.sh")));
        script.open(QIODevice::WriteOnly);
        // exec replaces the shell by sleep, so the started process is the sleep itself and ending
        // it leaves no child behind.
        script.write("#!/bin/sh\nexec sleep 600\n");
        script.close();
        // The owner's execute right is added to the existing ones; without it the script could not
        // be started.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // Sends a service list as the messenger would, with one "srv" field for each name. Client must
    // be connected; flush hands the text to the socket without waiting for the event loop.
    void Say(const QStringList& services)
    {
        TPagerLinkMessage::TFields fields;
        for (const QString& s : services)
            fields.emplace_back(QStringLiteral("srv"), s);
        Client->write(BuildPagerMessage(QStringLiteral("ss"), fields).toUtf8());
        Client->flush();
    }
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < Options->ServiceNameCB->count(); ++i)
            items << Options->ServiceNameCB->itemText(i);
        return items;
    }

    QTemporaryDir Scratch;
    std::unique_ptr<QTcpSocket> Client;
};

TEST_F(ABOptionsPagerTest, AFailedLinkIsReportedAndSwitchesSmsToDisabledOnTheScreenOnly)
{
    GetAppConfig().SetPagerMessenger(Scratch.filePath(QStringLiteral("missing")));
    GetAppConfig().SetSmsGateway(QStringLiteral("TAP"));
    // Armed before Open, because the link is tested while the dialog opens and its box would
    // otherwise wait for an answer.
    auto seen = AnswerBox();
    Open();
    ASSERT_EQ(seen->Count, 1);
    EXPECT_EQ(seen->Text, "Pager Messenger application has not been installed or is failing to operate correctly."
                          "\n\nPager notifications will not work as a result.");
    EXPECT_TRUE(Options->smsDisableRB->isChecked());
    EXPECT_FALSE(Options->ServiceNameCB->isEnabled());
    // The switch to disabled is on the screen only: the stored choice stays "TAP" as long as
    // nothing is applied.
    EXPECT_EQ(GetAppConfig().GetSmsGateway(), "TAP");
    // Choosing TAP again tests the link again.
    seen = AnswerBox();
    // A newly armed answer has its own count, so the 1 expected next belongs to this click alone.
    Options->smsTAPRB->click();
    EXPECT_EQ(seen->Count, 1);
    EXPECT_TRUE(Options->smsDisableRB->isChecked());
    ++AnswerGeneration();
}

TEST_F(ABOptionsPagerTest, TheServiceListFollowsTheMessengerEverySecond)
{
    GetAppConfig().SetPagerMessenger(Scratch.filePath(QStringLiteral("messenger.sh")));
    GetAppConfig().SetPagerService(QStringLiteral("Vodafone"));
    Open();
    // Until the messenger has sent a list, the box offers just the service from the configuration.
    EXPECT_EQ(Items(), QStringList({"Vodafone"}));
    EXPECT_EQ(Options->ServiceListRefreshTimer->interval(), 1000);
    EXPECT_TRUE(Options->ServiceListRefreshTimer->isActive());
    Options->smsTAPRB->click();
    TPagerMessageSender& pager = GetPagerMessageSender(GetAlarmNotifier());
    ASSERT_FALSE(pager.Failed());
    EXPECT_TRUE(Options->ServiceNameCB->isEnabled());
    Client = std::make_unique<QTcpSocket>();
    // The test takes the messenger's place by connecting to the port on which the sender listens.
    Client->connectToHost(QStringLiteral("127.0.0.1"), pager.Port());
    ASSERT_TRUE(Client->waitForConnected(kEventBoundMs));
    Say({QStringLiteral("Vodafone"), QStringLiteral("Optus"), QStringLiteral("bell")});
    // qWaitFor keeps the event loop turning, so the sender's end of the socket can be served
    // within this same process.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pager.Connected(); }, kEventBoundMs));

    // Emits the timer's signal directly, with braces for its private argument, so that the refresh
    // runs now instead of after a second.
    Options->ServiceListRefreshTimer->timeout({});
    // Sorted without regard to case: by character codes "bell" would come after "Vodafone", not
    // first.
    EXPECT_EQ(Items(), QStringList({"bell", "Optus", "Vodafone"}));
    // The choice follows the name and not the position, as "Vodafone" has moved from index 0 to
    // index 2.
    EXPECT_EQ(Options->ServiceNameCB->currentText(), "Vodafone");
    // The timer asks the messenger for its list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Client->bytesAvailable() > 0; }, kEventBoundMs));
    // The request has the same type "ss" as the answer that Say builds.
    EXPECT_TRUE(Client->readAll().contains("<Type>ss</Type>"));

    // A service chosen in the box becomes the link's current one at the next refresh.
    Options->ServiceNameCB->setCurrentText(QStringLiteral("Optus"));
    EXPECT_TRUE(Options->ApplyBtn->isEnabled());
    Say({QStringLiteral("Optus"), QStringLiteral("Telstra")});
    // Waits for "Telstra" because it is only in the second list; "Optus" is in both and would not
    // prove that the new one has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pager.GetServices().contains("Telstra"); }, kEventBoundMs));
    Options->ServiceListRefreshTimer->timeout({});
    EXPECT_EQ(pager.GetCurrentService(), "Optus");
    // The refresh stores the chosen service in the configuration as well, without an Apply.
    EXPECT_EQ(GetAppConfig().GetPagerService(), "Optus");
    // The new list replaces the old one, so "bell" and "Vodafone" are gone.
    EXPECT_EQ(Items(), QStringList({"Optus", "Telstra"}));
    EXPECT_EQ(Options->ServiceNameCB->currentText(), "Optus");
    // The test's end of the link is closed here, before TearDown frees the sender.
    Client.reset();
}

}  // namespace
}  // namespace ovd::test
