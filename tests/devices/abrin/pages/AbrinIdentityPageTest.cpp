// The Abrin identity page: its twelve rows in order, "?" before registration, the stored run-up
// time as the last reset, the interface version of either interface, and the way back to the
// device. With OVD_RENDER_DIR set the page is also saved there as pictures to look at.

#include "AbrinPagesWorld.h"

#include "alarms/AlarmNotifier.h"
#include "core/DateTime.h"
#include "devices/abrin/pages/AbrinIdentityFrm.h"
#include "i18n/forms/HelpContext.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class AbrinIdentityPageTest : public AbrinPagesWorld {
protected:
    TAbrinIdentityForm& OpenIdentity(TTestAbrin& rps)
    {
        FNode = &NodeOf(rps);
        auto& node = dynamic_cast<TRpsNode&>(*FNode->FindChild(QStringLiteral("System Identification")));
        Panel = std::make_unique<QWidget>();
        Panel->resize(700, 500);
        EXPECT_TRUE(node.PageFormClass);
        node.PageFormClass(nullptr, node, Panel.get());
        auto* page = dynamic_cast<TAbrinIdentityForm*>(TSystemForm::PageIn(Panel.get()));
        EXPECT_NE(page, nullptr);
        page->SetBrowser(&Browser);
        Panel->show();
        return *page;
    }
    void TearDown() override
    {
        Panel.reset();
        AbrinPagesWorld::TearDown();
    }
    static void Render(QWidget& page, const QString& name)
    {
        const QString dir = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!dir.isEmpty())
            page.grab().save(dir + QStringLiteral("/AbrinIdentity-") + name + QStringLiteral(".png"));
    }

    ovd::TAbrinNode* FNode = nullptr;
    std::unique_ptr<QWidget> Panel;
    TVisitingBrowser Browser;
};

TEST_F(AbrinIdentityPageTest, TwelveRowsUnknownUntilRegisteredThenTheDevicesIdentity)
{
    const QStringList captions = {"System Type",       "System Location",   "System Serial Number",
                                  "TarselP Address",   "Baud Rate",         "Run Up Date",
                                  "Last Reset On",     "Configuration Name", "CPU Serial Number",
                                  "Software Version",  "Hardware Version",  "Interface Version"};
    for (int version : {6, 7}) {
        SCOPED_TRACE(version);
        TTestAbrin& rps = Make(version);
        Register();
        rps.CommsEnabled = true;
        rps.Enabled = true;
        rps.Registered = false;
        TAbrinIdentityForm& page = OpenIdentity(rps);
        rps.NotifyValuesChanged();
        const std::vector<QLabel*>& values = page.FPanel.Values();
        ASSERT_EQ(values.size(), static_cast<size_t>(captions.size()));
        for (int i = 0; i < captions.size(); ++i) {
            EXPECT_EQ(page.FPanel.CaptionOf(values[static_cast<size_t>(i)])->text(), captions[i]);
            EXPECT_EQ(values[static_cast<size_t>(i)]->text(), "?") << i;
        }
        Render(page, QStringLiteral("Unregistered"));

        rps.Registered = true;
        // Polled, its seconds-on counter never read: no start time, rather than the poll's.
        rps.NotifyValuesChanged();
        EXPECT_EQ(values[6]->text(), "?");
        rps.System->SystemType->SetValueAsString(QStringLiteral("AB48"));
        rps.System->RunUpTime = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7);
        rps.NotifyValuesChanged();
        EXPECT_EQ(values[0]->text(), rps.System->SystemType->GetValueAsString());
        EXPECT_EQ(values[6]->text(), DateTimeToStr(rps.System->RunUpTime));
        EXPECT_EQ(values[11]->text(), QString::number(version));
        EXPECT_EQ(values[11]->objectName(), "InterfaceVersionValue");
        EXPECT_EQ(HelpContextOf(values[6]), 2323);
        // Set, the run-up date reads as its item says; a device that was never given one holds 0.
        rps.System->RunUpDate->SetIntegerValue(20000);
        rps.NotifyValuesChanged();
        EXPECT_EQ(values[5]->text(), rps.System->RunUpDate->GetValueAsString());
        rps.System->RunUpDate->SetIntegerValue(0);
        rps.NotifyValuesChanged();
        EXPECT_EQ(values[5]->text(), "N/A");
        Render(page, QStringLiteral("Registered"));

        Browser.Visited.clear();
        page.FPanel.GoToSystemSummary->click();
        EXPECT_EQ(Browser.Visited, FNode->GetPath());
        Panel.reset();
        Nodes.clear();
    }
}

}  // namespace
}  // namespace ovd::test
