// The record a download keeps in the data directory: both of its versions read, the lock said only
// by the second, and a record found under another device's name never used.

#include "devices/framework/TestModels.h"

#include "core/Filer.h"
#include "polling/PendingChangeRecord.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using PendingChangeRecord = FrameworkFixture;

TEST_F(PendingChangeRecord, ReadsBothVersionsAndSaysTheLockOnlyWhereTheRecordProvesIt)
{
    struct TCase {
        const char* Text;
        // Read: the lock taken, the changes; else refused.
        bool Read;
        bool LockTaken;
        int Changes;
    };
    const TCase cases[] = {
        // The first version was saved before the lock only: it proves none.
        {"Ovidane pending changes 1\n7 Abrin\nname 012c\n", true, false, 1},
        {"Ovidane pending changes 2\n7 Abrin locked\nname 012c\nother -\n", true, true, 2},
        {"Ovidane pending changes 2\n7 Abrin unlocked\n", true, false, 0},
        {"Ovidane pending changes 2\n7 Abrin\nname 012c\n", false, false, 0},
        {"Ovidane pending changes 2\n7 Abrin open\n", false, false, 0},
        {"Ovidane pending changes 1\n7 Abrin locked\n", false, false, 0},
        {"Ovidane pending changes 3\n7 Abrin locked\n", false, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            const TPendingChangeRecord record = ReadPendingChangeRecord(QByteArray(c.Text));
            ASSERT_TRUE(c.Read);
            EXPECT_EQ(record.RpsId, 7);
            EXPECT_EQ(record.Model, QStringLiteral("Abrin"));
            EXPECT_EQ(record.LockTaken, c.LockTaken);
            EXPECT_EQ(static_cast<int>(record.Changes.size()), c.Changes);
            // Written as the second version, it reads as the same record.
            EXPECT_EQ(ReadPendingChangeRecord(WritePendingChangeRecord(record)), record);
        } catch (const EReadError& e) {
            EXPECT_FALSE(c.Read) << e.Text().toStdString();
        }
    }
}

// A file under one device's name that holds another's record (copied, or left by a list whose ids
// were given again) is reported and not used; the device's own is.
TEST_F(PendingChangeRecord, ARecordOfAnotherDeviceIsNeverUsed)
{
    const TPendingChangeRecord own{.RpsId = 5,
                                   .Model = QStringLiteral("Belko"),
                                   .Changes = {{.Name = QStringLiteral("1.3.6.1.4.1.9.34.0"), .Value = QByteArray("\x01", 1)}},
                                   .LockTaken = true};
    SavePendingChangeRecord(own);
    ASSERT_TRUE(QFile::copy(PendingChangeRecordFileName(5), PendingChangeRecordFileName(6)));

    EXPECT_EQ(LoadPendingChangeRecord(5), own);
    EXPECT_EQ(LoadPendingChangeRecord(6), std::nullopt);
    EXPECT_TRUE(FaultText().contains(QStringLiteral("it names device 5"))) << FaultText().toStdString();
    EXPECT_EQ(LoadPendingChangeRecord(8), std::nullopt);
}

}  // namespace
}  // namespace ovd::test
