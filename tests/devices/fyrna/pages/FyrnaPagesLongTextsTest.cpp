// The Fyrna summary and control-process pages in a language whose texts are longer than the
// program's own: every caption, label and button text of a page, lengthened, is still shown whole.
// With OVD_RENDER_DIR set each page is also saved there as a picture to look at.

#include "FyrnaPagesWorld.h"

#include "devices/fyrna/pages/FyrnaBatteryCurrentLimitFrm.h"
#include "devices/fyrna/pages/FyrnaControlSummaryFrm.h"
#include "devices/fyrna/pages/FyrnaFastChargeFrm.h"
#include "devices/fyrna/pages/FyrnaManualEqualiseFrm.h"
#include "devices/fyrna/pages/FyrnaPeriodicEqualiseFrm.h"
#include "devices/fyrna/pages/FyrnaSummaryGaugeFrm.h"
#include "devices/fyrna/pages/FyrnaTempCompFrm.h"

#include <QGroupBox>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

namespace ovd::test {
namespace {

const QString kLonger = QStringLiteral(" (texte plus long)");

// The texts a page shows in its labels, buttons and group boxes.
QStringList ShownTexts(const QWidget& page)
{
    QStringList texts;
    for (const QLabel* label : page.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QGroupBox* group : page.findChildren<QGroupBox*>())
        texts << group->title();
    return texts;
}

// The labels and buttons narrower than their texts ask for.
QStringList Clipped(const QWidget& page)
{
    QStringList clipped;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (label->isVisible() && !label->wordWrap() && label->text().contains(kLonger)
            && label->width() < label->sizeHint().width())
            clipped << label->text();
    }
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().contains(kLonger) && button->width() < button->sizeHint().width())
            clipped << button->text();
    }
    return clipped;
}

class FyrnaPagesLongTexts : public FyrnaPagesWorld {
protected:
    // Every text of the page's own language, lengthened, for the French the main window speaks.
    void SpeakLongerTexts(const QStringList& natives)
    {
        QList<TMemoryRow> rows;
        std::set<QString> seen;
        for (const QString& text : natives) {
            const QString& native = text;
            if (native.size() < 2 || !native.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))) || !seen.insert(native).second)
                continue;
            rows << TMemoryRow{.Native = native, .Texts = {native, native, native + kLonger}};
        }
        Main.reset();
        Main = std::make_unique<TUserMainForm>(rows, kFrench);
        for (TUserAccessRights right : {ar_ConfigChanges, ar_ControlProcesses})
            Main->User.SetRight(right, true);
    }
    template <class TPage>
    void Check(std::initializer_list<const char*> path, const char* name)
    {
        SCOPED_TRACE(name);
        SpeakLongerTexts({});
        const QStringList natives = ShownTexts(Open<TPage>(path));
        Panel.reset();
        SpeakLongerTexts(natives);
        TPage& page = Open<TPage>(path);
        Node->Rps->NotifyValuesChanged();
        EXPECT_TRUE(ShownTexts(page).join(QLatin1Char('|')).contains(kLonger));
        EXPECT_EQ(Clipped(page), QStringList{});
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty()) {
            // Wide enough for the whole page: no scroll bars in the picture.
            Panel->resize(1500, 1000);
            QCoreApplication::processEvents();
            page.grab().save(out + QStringLiteral("/FyrnaLongTexts-%1.png").arg(QLatin1String(name)));
        }
        Panel.reset();
    }
};

TEST_F(FyrnaPagesLongTexts, EveryTextOfTheSummaryAndProcessPagesIsShownWhole)
{
    TFyrna& rps = Online();
    // The settings as a poll of the configuration leaves them: read, all 0.
    for (int i = 0; i < rps.MibObjects.Count(); ++i) {
        auto* setting = dynamic_cast<TEditableMibObject*>(rps.MibObjects.GetMibObject(i));
        if (setting && !setting->GetValueIsSet()) {
            setting->SetValueAsString(QStringLiteral("0"));
            setting->PolledValueChanged();
        }
    }
    Check<TFyrnaSummaryGaugeForm>({"System Summary"}, "Summary");
    Check<TFyrnaControlSummaryForm>({"Control Processes"}, "ControlSummary");
    Check<TFyrnaManualEqualiseForm>({"Control Processes", "Manual Equalise"}, "ManualEqualise");
    Check<TFyrnaPeriodicEqualiseForm>({"Control Processes", "Periodic Equalise"}, "PeriodicEqualise");
    Check<TFyrnaFastChargeForm>({"Control Processes", "Fast Charge"}, "FastCharge");
    Check<TFyrnaTempCompForm>({"Control Processes", "Temperature Compensation"}, "TemperatureCompensation");
    Check<TFyrnaBatteryCurrentLimitForm>({"Control Processes", "Battery Current Limit"}, "BatteryCurrentLimit");
}

}  // namespace
}  // namespace ovd::test
