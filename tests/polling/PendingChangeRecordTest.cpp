// The record a download keeps in the data directory: every version read, the lock said only from
// the second on, the update asked for and the old values only by the third, and a record found
// under another device's name never used.

#include "devices/framework/TestModels.h"

#include "core/Filer.h"
#include "polling/PendingChangeRecord.h"

#include <QFile>
#include <gtest/gtest.h>

#include <optional>

namespace ovd::test {
namespace {

using PendingChangeRecord = FrameworkFixture;

TEST_F(PendingChangeRecord, ReadsEveryVersionAndSaysTheLockAndTheUpdateOnlyWhereTheRecordProvesThem)
{
    struct TCase {
        const char* Text;
        // Read: the lock taken, the update asked for, the changes and the first one's old value;
        // else refused.
        bool Read;
        bool LockTaken;
        bool UpdateAsked;
        int Changes;
        std::optional<QString> OldValue = std::nullopt;
    };
    const TCase cases[] = {
        // The first version was saved before the lock only: it proves none.
        {"Ovidane pending changes 1\n7 Abrin\nname 012c\n", true, false, false, 1},
        {"Ovidane pending changes 2\n7 Abrin locked\nname 012c\nother -\n", true, true, false, 2},
        {"Ovidane pending changes 2\n7 Abrin unlocked\n", true, false, false, 0},
        {"Ovidane pending changes 3\n7 Abrin updating\nname 012c +250%20Ah\nother - -\n", true, true, true, 2,
         QStringLiteral("250 Ah")},
        {"Ovidane pending changes 3\n7 Abrin locked\nname 012c +\n", true, true, false, 1, QString()},
        {"Ovidane pending changes 2\n7 Abrin\nname 012c\n", false, false, false, 0},
        {"Ovidane pending changes 2\n7 Abrin open\n", false, false, false, 0},
        {"Ovidane pending changes 2\n7 Abrin updating\n", false, false, false, 0},
        {"Ovidane pending changes 1\n7 Abrin locked\n", false, false, false, 0},
        {"Ovidane pending changes 2\n7 Abrin locked\nname 012c +250\n", false, false, false, 0},
        {"Ovidane pending changes 3\n7 Abrin locked\nname 012c\n", false, false, false, 0},
        {"Ovidane pending changes 3\n7 Abrin locked\nname 012c 250\n", false, false, false, 0},
        {"Ovidane pending changes 4\n7 Abrin locked\n", false, false, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            const TPendingChangeRecord record = ReadPendingChangeRecord(QByteArray(c.Text));
            ASSERT_TRUE(c.Read);
            EXPECT_EQ(record.RpsId, 7);
            EXPECT_EQ(record.Model, QStringLiteral("Abrin"));
            EXPECT_EQ(record.LockTaken, c.LockTaken);
            EXPECT_EQ(record.UpdateAsked, c.UpdateAsked);
            ASSERT_EQ(static_cast<int>(record.Changes.size()), c.Changes);
            if (c.Changes > 0) {
                EXPECT_EQ(record.Changes[0].OldValue, c.OldValue);
            }
            // Written as the third version, it reads as the same record.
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
