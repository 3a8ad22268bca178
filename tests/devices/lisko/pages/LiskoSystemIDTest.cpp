// The Lisko's identification page: its rows unknown until registered, the device's values and
// voltage type; the Default button's guard and hints, and its click asking the right, then the
// question, then the guard again.

#include "LiskoPagesWorld.h"
#include "../../../app/browser/ModalAnswer.h"

#include "core/Translations.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "mib/FreeRangingEditableMibObject.h"
#include "devices/lisko/pages/LiskoSystemIDFrm.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageFrm.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The page is checked in two ways: the texts it shows for values set directly on the device's
// objects, and what its Default button does to the command queue. Values are set after Online,
// which makes the device registered, and reach the labels on NotifyValuesChanged. Modal answers
// are armed before the click that opens the box, because the click does not return until the box
// is closed. What was sent is judged by counting the queued commands, which also empties the queue
// for the next step.
class LiskoSystemID : public LiskoPagesWorld {
protected:
    // Each call opens another page in a new panel, so a test keeps the reference it got instead of
    // calling this again.
    TLiskoSystemIDForm& Page() { return Open<TLiskoSystemIDForm>({QStringLiteral("System Identification")}); }
    // Counting removes and destroys the commands, so a second call in a row gives 0 and each
    // result covers only what was queued since the last count.
    int QueuedCommands()
    {
        int count = 0;
        while (Manager().Coordinator->Machine->Queue.PopFirst())
            ++count;
        return count;
    }
};

TEST_F(LiskoSystemID, SevenRowsUnknownUntilRegisteredThenTheDevicesValues)
{
    TLiskoSystemIDForm& page = Page();
    QStringList captions;
    for (QLabel* value : page.Values()) {
        EXPECT_EQ(value->text(), "?");
        // The caption is found through the label's buddy, so a row whose label lost its buddy
        // would drop out of the list and fail the comparison below. The order is that of Values().
        for (const QLabel* label : page.findChildren<QLabel*>())
            if (label->buddy() == value)
                captions << label->text();
    }
    EXPECT_EQ(captions, (QStringList{"Site ID", "System Location", "Serial Number", "Model", "System Voltage Type",
                                     "Manufacturer", "Installation Date"}));
    EXPECT_EQ(HelpContextOf(page.SerialNumberValue), 3316);
    EXPECT_EQ(HelpContextOf(page.DefaultPanel), 3321);

    Online();
    TLiskoSystem& system = *Rps->System;
    system.SiteIdentity->SetIntegerValue(4660);
    system.SerialNumber->SetStringValue(QStringLiteral("LK-1"));
    system.Model->SetStringValue(QStringLiteral("Lisko 27"));
    system.Location->SetStringValue(QStringLiteral("Hill Top"));
    system.Manufacturer->SetStringValue(QStringLiteral("Tarsel"));
    // Twelve digits, year first and without seconds: 2007 12 25 14 30 is shown as 25/12/2007
    // 14:30:00.
    system.InstallationDate->SetStringValue(QStringLiteral("200712251430"));
    Rps->LowVoltsDisconnect->SystemVoltage = sv48VSystem;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.SiteIDValue->text(), "4660");
    EXPECT_EQ(page.LocationValue->text(), "Hill Top");
    EXPECT_EQ(page.SerialNumberValue->text(), "LK-1");
    EXPECT_EQ(page.ModelValue->text(), "Lisko 27");
    EXPECT_EQ(page.SystemVotlageTypeValue->text(), "48 V System");
    EXPECT_EQ(page.ManufacturerValue->text(), "Tarsel");
    EXPECT_EQ(page.InstallationDateValue->text(), "25/12/2007 14:30:00");
    Rps->LowVoltsDisconnect->SystemVoltage = sv24VSystem;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.SystemVotlageTypeValue->text(), "24 V System");

    // A dictionary that has a text for the enumeration name gives it.
    class TNamed : public ITextDictionary {
    public:
        bool GetActive() const override { return true; }
        QString Translate(const QString& s) const override
        {
            // Texts other than this one come back unchanged, so the rest of the page keeps its
            // wording under this dictionary.
            return s == QLatin1String("sv24VSystem") ? QStringLiteral("24-Volt-Anlage") : s;
        }
    } named;
    // The dictionary is a global pointer, and the one set next is a local of this test, so the old
    // one has to be put back before the test ends. That can happen before the label is read,
    // because the text was set during the notification.
    const ITextDictionary* before = GetMainWindowDictionary();
    SetMainWindowDictionary(&named);
    Rps->NotifyValuesChanged();
    SetMainWindowDictionary(before);
    EXPECT_EQ(page.SystemVotlageTypeValue->text(), "24-Volt-Anlage");
}

TEST_F(LiskoSystemID, TheDefaultGuardInRuleOrder)
{
    const QString offline = "Cannot set system configuration to default values until comms are established.";
    // Offline while defaults are also being set: the comms rule must come first.
    EXPECT_EQ(LiskoDefaultCheck(false, true), (TCommandCheck{false, offline}));
    EXPECT_EQ(LiskoDefaultCheck(true, true), (TCommandCheck{false, "System defaults are being set."}));
    EXPECT_EQ(LiskoDefaultCheck(true, false),
              (TCommandCheck{true, "Set the system parameters to their default values."}));

    // On the page: offline, then online, then while the defaults are being set.
    TLiskoSystemIDForm& page = Page();
    EXPECT_FALSE(page.DefaultButton->isEnabled());
    EXPECT_EQ(page.DefaultButton->toolTip(), offline);
    Online();
    Rps->NotifyValuesChanged();
    EXPECT_TRUE(page.DefaultButton->isEnabled());
    // The command is queued but nothing here completes it, so the device stays in the setting
    // state while the page is read.
    Rps->System->SetDefaultConfiguration();
    Rps->NotifyValuesChanged();
    EXPECT_FALSE(page.DefaultButton->isEnabled());
    EXPECT_EQ(page.DefaultButton->toolTip(), "System defaults are being set.");
}

TEST_F(LiskoSystemID, DefaultAsksTheRightThenTheQuestionThenTheGuardAgain)
{
    Online();
    TLiskoSystemIDForm& page = Page();
    QStringList texts;
    const QString question = "Set 'system parameters' to their defaults values?";

    // Without the right: the warning, no question, nothing sent.
    Main->User.SetUserId(QStringLiteral("Viewer"));
    // The right is taken away while the device is online, and the button still accepts the click:
    // the right is asked in the click, not in the button's enabled state.
    Main->User.SetRight(ar_ConfigChanges, false);
    AnswerNextModal(QStringLiteral("OK"), &texts);
    page.DefaultButton->click();
    // Comparing the whole list also shows that no question followed the warning.
    EXPECT_EQ(texts, QStringList{"Cannot set system configuration to default values because user 'Viewer' does not "
                                 "have configuration change access rights."});
    EXPECT_FALSE(Rps->System->IsSettingDefaults());

    Main->User.SetRight(ar_ConfigChanges, true);
    // Emptied so that the next comparison holds only the texts of the coming click.
    texts.clear();
    AnswerNextModal(QStringLiteral("No"), &texts);
    page.DefaultButton->click();
    EXPECT_EQ(texts, QStringList{question});
    EXPECT_EQ(QueuedCommands(), 0);

    // Offline while the question was open: the guard refuses after the answer.
    AnswerModal([this](QWidget* box) {
        // Comms drop after the click has been accepted but before Yes is pressed, so only a second
        // look at the guard after the answer can refuse.
        Rps->CommsEnabled = false;
        qobject_cast<TIvMessageForm*>(box)->Button(TMsgDlgBtn::mbYes)->click();
    });
    page.DefaultButton->click();
    EXPECT_FALSE(Rps->System->IsSettingDefaults());
    EXPECT_EQ(QueuedCommands(), 0);

    Rps->CommsEnabled = true;
    AnswerNextModal(QStringLiteral("Yes"));
    page.DefaultButton->click();
    EXPECT_TRUE(Rps->System->IsSettingDefaults());
    // The earlier counts were 0 and left the queue empty, so this one command belongs to the
    // confirmed click.
    EXPECT_EQ(QueuedCommands(), 1);
}

}  // namespace
}  // namespace ovd::test
