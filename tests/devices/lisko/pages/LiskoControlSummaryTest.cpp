// The Lisko's control summary: unknown until registered, the battery temperature in the user's
// scale or "N/A", the adjustments in volts and their sum, the process lamps, and the buttons'
// ways to the process pages.

#include "LiskoPagesWorld.h"

#include "app/controls/OurSpeedButton.h"
#include "core/TemperatureScale.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"
#include "devices/lisko/pages/LiskoControlSummaryFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Opens the summary page and reads its five value labels as one list, so that a single comparison
// covers the whole row and a failure prints all of it.
class LiskoControlSummary : public LiskoPagesWorld {
protected:
    TLiskoControlSummaryForm& Page() { return Open<TLiskoControlSummaryForm>({QStringLiteral("Control Processes")}); }
    static QStringList Values(const TLiskoControlSummaryForm& page)
    {
        // The order is fixed by the expected lists in the tests: temperature, compensation,
        // equalise increment, then the two offset labels.
        return {page.BatteryTempValue->text(), page.TempCompAdjustmentValue->text(),
                page.EqualiseAdjustmentValue->text(), page.OffsetAValue->text(), page.OffsetBValue->text()};
    }
};

TEST(LiskoAdjustmentTexts, TheCompensationInVoltsTheIncrementAndTheirSum)
{
    // The compensation comes in millivolts and the increment in volts: -360 / 1000 gives "-0.36",
    // and adding 0 leaves the sum the same.
    EXPECT_EQ(LiskoAdjustmentTexts(-360, 0), (TLiskoAdjustmentTexts{"-0.36", "0.00", "-0.36"}));
    EXPECT_EQ(LiskoAdjustmentTexts(1500, 0.5), (TLiskoAdjustmentTexts{"1.50", "0.50", "2.00"}));
    // An unknown compensation makes the sum unknown too, while the increment keeps its own text.
    EXPECT_EQ(LiskoAdjustmentTexts(NAN, 2.0), (TLiskoAdjustmentTexts{"N/A", "2.00", "N/A"}));
}

TEST_F(LiskoControlSummary, UnknownUntilRegisteredThenTheTemperatureAdjustmentsAndLamps)
{
    // Opened before the device is online, so the same page object is followed from unknown to
    // registered.
    TLiskoControlSummaryForm& page = Page();
    // OffsetAValue reads "0.0" where the others read "?". It shows the same text in the registered
    // case further down.
    EXPECT_EQ(Values(page), (QStringList{"?", "?", "?", "0.0", "?"}));
    for (int lamp = 0; lamp < 5; ++lamp)
        EXPECT_EQ(page.LedState(lamp), 0) << lamp;
    EXPECT_EQ(HelpContextOf(page.OffsetBValue), 3432);

    // No battery-temperature channel: "N/A".
    Online();
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.BatteryTempValue->text(), "N/A");
    EXPECT_EQ(page.LedState(0), 1) << "equalise disabled";
}

TEST_F(LiskoControlSummary, TheOffsetIsTheCompensationInVoltsWhileEqualiseIsIdle)
{
    // The argument goes with the battery temperature set below. The test above calls Online
    // without it and gets "N/A" for that value.
    Online(true);
    TLiskoControlSummaryForm& page = Page();
    TLiskoTemperatureCompensation& tc = *Rps->TemperatureCompensation;
    tc.Enable->SetIntegerValue(255);
    tc.Slope->SetRealValue(-72.0f);
    tc.ReferenceTemperature->SetRealValue(20.0f);
    BatteryTemperature().SetRealValue(25.0f);
    Rps->NotifyValuesChanged();
    // 25 is five degrees above the reference of 20, and 5 * -72 gives -360 mV, shown as "-0.36".
    // Equalise adds 0.00, so the total offset is the same.
    EXPECT_EQ(Values(page), (QStringList{"25", "-0.36", "0.00", "0.0", "-0.36"}));
    EXPECT_EQ(page.LedState(2), 8) << "temperature compensation active";
    EXPECT_EQ(page.LedState(4), 1) << "LVD disabled";
    {
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
        // Runs when the block is left, including the early return of the ASSERT below, so
        // Fahrenheit cannot carry over into later checks or tests.
        const auto back = qScopeGuard([] { ResetTemperatureScale(); });
        // Opened after the scale has changed, so both caption and value are built in Fahrenheit:
        // 25 * 9 / 5 + 32 = 77.
        TLiskoControlSummaryForm& fahrenheit = Page();
        EXPECT_EQ(fahrenheit.BatteryTempValue->text(), "77");
        const QLabel* caption = nullptr;
        for (const QLabel* label : fahrenheit.findChildren<QLabel*>())
            if (label->buddy() == fahrenheit.BatteryTempValue)
                caption = label;
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->text(), QString::fromUtf8("Battery Temperature (\u00B0F)"));
    }
    // The flag is set directly, so the notification has to be sent by hand before the first page,
    // still open, is read again.
    Rps->Registered = false;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(Values(page), (QStringList{"?", "?", "?", "0.0", "?"}));
    EXPECT_EQ(page.LedState(2), 0);
}

TEST_F(LiskoControlSummary, TheButtonsLeadToTheirPagesAndBack)
{
    Online();
    TLiskoControlSummaryForm& page = Page();
    // The click order must match the expected paths below, because the visits are compared as an
    // ordered list. A button that did nothing would shorten that list and fail the test.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             page.EButton, page.CBButton, page.TCButton, page.BTButton, page.LVDButton, page.GoToSystemSummary})
        QTest::mouseClick(button, Qt::LeftButton);
    const QString processes = Node->GetPath() + "\\Control Processes\\";
    // The last button leads to the device node itself, so its path has no "Control Processes"
    // part.
    EXPECT_EQ(Browser.VisitedPaths,
              (QStringList{processes + "Equalise", processes + "Active Alarm Callback",
                           processes + "Temperature Compensation", processes + "Battery Test", processes + "LVD",
                           Node->GetPath()}));
}

}  // namespace
}  // namespace ovd::test
