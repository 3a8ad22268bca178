// The Caspe's identification page: its twelve rows in order, "?" until registered, the device's
// values, "Last Reset On" from the seconds the controller has been on, and its help context.

#include "CaspePagesWorld.h"

#include "alarms/AlarmNotifier.h"
#include "devices/caspe/pages/CaspeIdentityFrm.h"
#include "i18n/forms/HelpContext.h"
#include "../../../i18n/forms/LongTexts.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class CaspeIdentityTest : public CaspePagesWorld {};

TEST_F(CaspeIdentityTest, TwelveRowsUnknownUntilRegisteredThenTheDevicesValues)
{
    TTestCaspe& rps = Make();
    TCaspeIdentityForm& page = Open<TCaspeIdentityForm>(rps);
    const QStringList captions{"System Type",      "System Location",    "System Serial Number", "CPU Serial Number",
                               "TarselP Address",  "Baud Rate",          "Run Up Date",          "Last Reset On",
                               "Configuration Name", "Software Version", "Hardware Version",     "Interface Version"};
    // The checks below index rows up to 11, so a wrong count has to end the test here.
    ASSERT_EQ(page.Values().size(), 12u);
    QStringList shown;
    for (QLabel* value : page.Values()) {
        EXPECT_EQ(value->text(), "?");
        const QLabel* caption = nullptr;
        // A row's caption is the label whose buddy is the value label. A value without one adds an
        // empty string, so the comparison with the expected captions fails and shows which row
        // lacks it.
        for (const QLabel* label : page.CaspeIdPanel->findChildren<QLabel*>())
            if (label->buddy() == value)
                caption = label;
        shown << (caption ? caption->text() : QString());
    }
    EXPECT_EQ(shown, captions);
    EXPECT_EQ(HelpContextOf(page.CaspeIdPanel), 7010);
    EXPECT_EQ(page.GoToSystemSummary->text(), "System Schematic");

    Register();
    rps.Registered = true;
    rps.NotifyValuesChanged();
    // Registration alone does not fill this row: it stays "?" until the seconds the controller has
    // been on are known.
    EXPECT_EQ(page.Values()[7]->text(), "?");
    rps.System->SystemType->SetStringValue(QStringLiteral("Caspe 48"));
    rps.System->Location->SetStringValue(QStringLiteral("Hill Top"));
    // On for exactly a day at this poll: reset one day before it.
    const TDateTime before = NowDateTime();
    // The seconds are set before RealTime2Changed, so that the start time is worked out from them.
    // TDateTime counts in days, so 86400 seconds is the 1.0 subtracted below. The clock is read at
    // some moment between the two NowDateTime calls, so the start is checked against a range, not
    // one exact value.
    rps.System->SecondsOn->SetCardinalValue(86400);
    rps.System->RealTime2Changed();
    const TDateTime after = NowDateTime();
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.Values()[0]->text(), "Caspe 48");
    EXPECT_EQ(page.Values()[1]->text(), "Hill Top");
    EXPECT_EQ(page.Values()[3]->text(), rps.System->SerialNumber->GetValueAsString());
    const TDateTime start = rps.System->GetStartTime();
    EXPECT_GE(start, before - 1.0);
    EXPECT_LE(start, after - 1.0);
    EXPECT_EQ(page.Values()[7]->text(), DateTimeToStr(start));
    EXPECT_EQ(page.Values()[11]->text(), "6");
    // A run-up date of zero reads "N/A" instead of being formatted as a date.
    rps.System->RunUpDate->SetIntegerValue(0);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.Values()[6]->text(), "N/A");

    // The elements still hold their values here, so the "?" in each row comes from the lost
    // registration alone.
    rps.Registered = false;
    rps.NotifyValuesChanged();
    for (QLabel* value : page.Values())
        EXPECT_EQ(value->text(), "?");
}

TEST_F(CaspeIdentityTest, LongerTextsAreShownWhole)
{
    TTestCaspe& rps = Online();
    rps.System->Location->SetStringValue(QStringLiteral("Hill Top Repeater Station 7"));
    // The texts of a page in the native language become the rows of the longer dictionary, so this
    // page has to be opened first.
    const QStringList natives = ShownTexts(Open<TCaspeIdentityForm>(rps));
    // Pages translate through the main form's dictionary, so the panels holding them go first,
    // then the nodes, then the form. The explicit reset matters: assigning alone would construct
    // the new form while the old one still existed.
    Panels.clear();
    Nodes.clear();
    Main.reset();
    Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
    TCaspeIdentityForm& page = Open<TCaspeIdentityForm>(rps);
    // Clipping is judged from the labels' final sizes, so the layouts have to settle first.
    SettleLayouts();
    // Shows that the longer texts really are in use. Without it the clipping check could pass on
    // the short native ones.
    EXPECT_TRUE(ShownTexts(page).join(QLatin1Char('|')).contains(kLongerText));
    EXPECT_EQ(ClippedTexts(page), QStringList{});
    const QString dir = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!dir.isEmpty())
        page.grab().save(dir + QStringLiteral("/CaspeIdentity-longer.png"));
}

}  // namespace
}  // namespace ovd::test
