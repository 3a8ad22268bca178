// The Belko's control-process pages in the real main window and browser over a Belko polled against
// the device simulator, as an operator uses them: each page shows the simulator's values and
// states; the manual equalise duration typed becomes a pending change, holding Start with its
// reason until it is written inside the device's database lock and read back; Start, confirmed,
// starts manual equalise on the simulator and the page follows it from Starting to Active; an
// active fast charge is stopped from its page. With OVD_RENDER_DIR set the pages are saved there
// as pictures.

#include "BelkoMapEditWorld.h"

#include "app/browser/ModalAnswer.h"
#include "devices/belko/BelkoManualEqualiseElement.h"
#include "devices/belko/BelkoModel.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoNode.h"
#include "devices/belko/pages/BelkoProcessFrm.h"
#include "mib/MibSpec.h"
#include "polling/RpsPendingChangeList.h"
#include "simulator/BelkoDevice.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace ovd::test {
namespace {

class BelkoProcessPagesEndToEnd : public BelkoMapEditWorld {
protected:
    // The page of that process node, selected in the browser.
    template <class TPage>
    TPage* Select(ovd::TBelkoNode& node, const char* caption)
    {
        Browser().SelectNode(node.FindChild(ovd::TBelkoNode::kControlProcesses)->FindChild(QString::fromLatin1(caption)));
        auto* page = dynamic_cast<TPage*>(Browser().SystemPage());
        if (page)
            page->GetRps().NotifyValuesChanged();
        return page;
    }
    void Render(const QString& name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (out.isEmpty())
            return;
        Main->resize(1300, 800);
        if (QMdiSubWindow* window = Main->MdiArea()->subWindowList().value(0))
            window->showMaximized();
        QCoreApplication::processEvents();
        Main->grab().save(out + QStringLiteral("/BelkoProcess-MainWindow-") + name + QStringLiteral(".png"));
    }
};

TEST_F(BelkoProcessPagesEndToEnd, AnOperatorEditsStartsAndStopsTheProcessesOfAPolledBelko)
{
    StartEditingAs({ar_EditMapLayout, ar_ConfigChanges, ar_ControlProcesses});
    TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Belko"));
    ASSERT_TRUE(def);
    auto* node = dynamic_cast<ovd::TBelkoNode*>(def->Node);
    ASSERT_TRUE(node);
    auto* rps = dynamic_cast<TBelko*>(node->Rps);
    ASSERT_TRUE(rps);
    ASSERT_TRUE(ServeTo(*node));
    Simulate(QStringLiteral("cme-Duration 60"));
    ASSERT_TRUE(LeaveEditingUntilRegistered(*rps)) << rps->StatusText.toStdString();

    // Every process page shows the simulator's states: manual equalise enabled, the others disabled.
    struct TShown {
        const char* Caption;
        const char* Status;
    };
    for (const TShown& shown : {TShown{"Manual Equalise", "Enabled"}, TShown{"Fast Charge", "Disabled"},
                                TShown{"Periodic Equalise", "Disabled"}, TShown{"Temperature Compensation", "Disabled"},
                                TShown{"Battery Current Limit", "Disabled"},
                                TShown{"Active Voltage Control", "Disabled"}}) {
        auto* page = Select<TBelkoProcessForm>(*node, shown.Caption);
        ASSERT_TRUE(page) << shown.Caption;
        EXPECT_EQ(page->StatusText->text(), shown.Status) << shown.Caption;
        Render(QString::fromLatin1(shown.Caption).remove(QLatin1Char(' ')));
    }
    auto* active = Select<TBelkoActiveVoltageControlForm>(*node, "Active Voltage Control");
    ASSERT_TRUE(active);
    EXPECT_EQ(active->BusVoltageValue->text(), "53.5");

    // The duration typed is a pending change: Start waits for it with its reason.
    auto* me = Select<TBelkoManualEqualiseForm>(*node, "Manual Equalise");
    ASSERT_TRUE(me);
    EXPECT_EQ(me->DurationValue->text(), "60");
    ASSERT_TRUE(me->StartButton->isEnabled()) << me->StartButton->toolTip().toStdString();
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    me->DurationValue->setFocus(Qt::MouseFocusReason);
    me->DurationValue->selectAll();
    QTest::keyClicks(me->DurationValue, QStringLiteral("90"));
    QTest::keyClick(me->DurationValue, Qt::Key_Return);
    ASSERT_EQ(rps->GetPendingChangeList()->GetCount(), 1);
    EXPECT_FALSE(me->StartButton->isEnabled());
    EXPECT_EQ(me->StartButton->toolTip(),
              "Cannot start manual equalise because some of it's configuration items have been edited.");

    // Sent inside the database lock and read back: Start is free again.
    Device().Log.clear();
    rps->SendPendingChanges();
    ASSERT_TRUE(RunUntil([&] { return !rps->IsSendingPendingChanges() && rps->GetPendingChangeList()->GetCount() == 0; }))
        << Device().Log.join(QLatin1Char(' ')).toStdString();
    const QString write = QStringLiteral("Write %1").arg(Spec->GetItemSpec(QStringLiteral("cme-Duration")).DataId);
    const qsizetype open = Device().Log.indexOf(QStringLiteral("Open"));
    const qsizetype written = Device().Log.indexOf(write);
    const qsizetype closed = Device().Log.lastIndexOf(QStringLiteral("Close"));
    EXPECT_TRUE(open >= 0 && open < written && written < closed) << Device().Log.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(PollChanged(*rps));
    EXPECT_EQ(me->DurationValue->text(), "90");
    ASSERT_TRUE(me->StartButton->isEnabled()) << me->StartButton->toolTip().toStdString();

    // Start, confirmed: Starting while the command runs, then Active as the simulator reports it.
    AnswerNextModal(QStringLiteral("Yes"));
    QTest::mouseClick(me->StartButton, Qt::LeftButton);
    ASSERT_TRUE(rps->ManualEqualise->StartSent);
    rps->NotifyValuesChanged();
    EXPECT_EQ(me->StatusText->text(), "Starting");
    EXPECT_FALSE(me->StartButton->isEnabled());
    ASSERT_TRUE(RunUntil([&] { return !rps->ManualEqualise->StartSent; }));
    ASSERT_TRUE(PollChanged(*rps));
    EXPECT_EQ(me->StatusText->text(), "Active");
    EXPECT_TRUE(me->StopButton->isEnabled()) << me->StopButton->toolTip().toStdString();
    Render(QStringLiteral("ManualEqualiseActive"));

    // Fast charge running on the simulator is stopped from its page.
    Simulate(QStringLiteral("cfc-Fast-Charge 20"));
    Simulate(QStringLiteral("rfc-Fast-Charge 30"));
    ASSERT_TRUE(PollChanged(*rps));
    ASSERT_TRUE(PollChanged(*rps));
    auto* fc = Select<TBelkoFastChargeForm>(*node, "Fast Charge");
    ASSERT_TRUE(fc);
    ASSERT_EQ(fc->StatusText->text(), "Active");
    ASSERT_TRUE(fc->StopButton->isEnabled()) << fc->StopButton->toolTip().toStdString();
    AnswerNextModal(QStringLiteral("Yes"));
    QTest::mouseClick(fc->StopButton, Qt::LeftButton);
    const int fcState = Spec->GetItemSpec(QStringLiteral("rfc-Fast-Charge")).DataId;
    ASSERT_TRUE(RunUntil([&] { return Device().Data(fcState) == QByteArray(Device().Data(fcState).size(), '\0'); }));
    ASSERT_TRUE(PollChanged(*rps));
    EXPECT_EQ(fc->StatusText->text(), "Enabled");
}

}  // namespace
}  // namespace ovd::test
