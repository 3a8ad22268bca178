// A release-3 Fyrna's rack layout edited on the rack-layout page of a real properties dialog: a
// layout the controller keeps reaches the device simulator inside its database lock; a layout the
// rules refuse shows its information box and is not stored.

#include "../FyrnaWorld.h"

#include "app/maps/MapPropertiesDialogs.h"
#include "app/properties/PropertiesFrm.h"
#include "devices/framework/RackLayout.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/pages/FyrnaRackLayoutEditor.h"
#include "mib/MibObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class FyrnaRackLayoutEditor : public FyrnaWorld {
protected:
    int EnableRegistered()
    {
        CreateDevice(130, 40);
        // Three rectifiers per unit.
        Device->SetData(16427, QByteArray(1, 3));
        return EnableRegisteredDevice();
    }
};

TEST_F(FyrnaRackLayoutEditor, TheStoredLayoutReachesTheControllerInsideItsLockAndARefusalIsShown)
{
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    int stores = 0;
    const std::unique_ptr<TPropertiesForm> dialog =
        CreatePropertiesForRackLayout(nullptr, FyrnaRackLayoutAccessors(*rps.RackLayout, [&] { ++stores; }));
    auto& page = dynamic_cast<TFyrnaRackLayoutPropertiesForm&>(*dialog->Page(0));
    EXPECT_EQ(page.RectifierSizeComboBox->count(), 5);

    // A medium magazine wider than the controller's three rectifiers per unit: refused with the
    // layout's own text, nothing stored.
    page.MagazineWidthEdit->setText(QStringLiteral("5"));
    page.ChangeMade();
    EXPECT_FALSE(dialog->ApplyChanges());
    ASSERT_FALSE(Messages.Entries.empty());
    EXPECT_EQ(Messages.Entries.back().Text, QStringLiteral("The magazine width for medium rectifiers cannot be greater than the value of rectifiers per unit (3)."));
    EXPECT_EQ(Messages.Entries.back().Kind, TUserMessageKind::Information);
    EXPECT_EQ(stores, 0);

    page.MagazineWidthEdit->setText(QStringLiteral("3"));
    page.NumberOfRacksEdit->setText(QStringLiteral("2"));
    ASSERT_TRUE(page.CheckRackCount());
    page.RackMagazineCount[0]->setText(QStringLiteral("5"));
    page.RackMagazineCount[1]->setText(QStringLiteral("4"));
    page.RightToLeftCheckBox->setChecked(true);
    page.ChangeMade();
    Device->Log.clear();
    ASSERT_TRUE(dialog->ApplyChanges());
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(rps.RackLayout->RackCount, 2);

    const QString write = QStringLiteral("Write %1").arg(kFyrnaLayoutId);
    // The controller's database commits at once: its state polls are not left to their delay.
    ASSERT_TRUE(WaitForDevice([&] { return Device->Log.contains(write) && Device->Log.contains(QStringLiteral("Update")); }))
        << Trail(id);
    EXPECT_TRUE(WrittenInsideLock(kFyrnaLayoutId)) << Trail(id);
    TRackLayout written;
    ASSERT_TRUE(ControllerLayout(rps, written));
    EXPECT_EQ(written.SizeCode, 0);
    EXPECT_EQ(written.RackCount, 2);
    EXPECT_EQ(written.MagazineWidth, 3);
    EXPECT_EQ(written.MagazinesPerRack[0], 5);
    EXPECT_EQ(written.MagazinesPerRack[1], 4);
    EXPECT_TRUE(written.RightToLeft);
}

}  // namespace
}  // namespace ovd::test
