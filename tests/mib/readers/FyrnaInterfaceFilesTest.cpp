// The link tests' Fyrna interface files load through the shared catalogue and hold the
// configuration-control, identity and trap items that the link and polling engine bind by name.

#include "core/AppConfig.h"
#include "mib/MibSpecCatalogue.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// One expected binding: the name used for the lookup, and the data id and access that the loaded
// item must have.
struct TBoundItem {
    const char* name;
    int dataId;
    TMibAccess access;
};

class FyrnaInterfaceFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue is shared by the whole program and keeps what it has loaded. It is emptied
        // before the files are put in place, so no specification from an earlier test is returned
        // instead.
        FreeMibSpecCatalogue();
        for (const char* name : kFiles) {
            const QString target = GetAppConfig().GetDataPath() + QLatin1String(name);
            // QFile::copy does not overwrite, so a file left by an interrupted run would make the
            // copy fail. The result is ignored because the file is normally absent.
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(test::FixturesPath("link-interfaces/") + QLatin1String(name), target));
        }
    }

    void TearDown() override
    {
        // Emptied again so that later tests cannot get specifications whose files are removed
        // here.
        FreeMibSpecCatalogue();
        for (const char* name : kFiles)
            QFile::remove(GetAppConfig().GetDataPath() + QLatin1String(name));
    }

    static void ExpectItems(const TMibSpec& spec, std::initializer_list<TBoundItem> items)
    {
        for (const TBoundItem& bound : items) {
            // A missing name ends this helper, as GetItemSpec needs an existing item; the calling
            // test still goes on. Wrong ids or access rights are only noted, so one run lists them
            // all.
            ASSERT_TRUE(spec.ComponentExists(QLatin1String(bound.name))) << bound.name;
            const TMibObjectSpec& item = spec.GetItemSpec(QLatin1String(bound.name));
            EXPECT_EQ(item.DataId, bound.dataId) << bound.name;
            EXPECT_EQ(item.Access, bound.access) << bound.name;
        }
    }

    // The numbers in these names must match the versions passed to LoadInterface in the tests.
    static constexpr const char* kFiles[] = {"Fyrna-CONFIG-MIB-60.xml", "Fyrna-RTDB-MIB-14.xml"};
};

TEST_F(FyrnaInterfaceFilesTest, ConfigurationFileHoldsTheDatabaseIdentityAndCrcItems)
{
    // With false as the last argument the CONFIG file is loaded; the real-time test passes true
    // and gets the RTDB file.
    const TMibSpec& spec = GetMibSpecCatalogue().LoadInterface(TMonitorType::Fyrna, 60, false);
    EXPECT_EQ(spec.MonitorType, TMonitorType::Fyrna);
    // The same address shows that a second request returns the loaded specification and does not
    // read the file again.
    EXPECT_EQ(&GetMibSpecCatalogue().LoadInterface(TMonitorType::Fyrna, 60, false), &spec);
    using enum TMibAccess;
    // Several items may share a data id: five have 16394 and another five 16395, so the id alone
    // does not identify an item.
    ExpectItems(spec, {
                          {.name = "ccc-Status", .dataId = 16384, .access = maReadWrite},
                          {.name = "ccc-Command", .dataId = 16385, .access = maReadWrite},
                          {.name = "ccc-Reset-Pending", .dataId = 16386, .access = maReadWrite},
                          {.name = "ccc-Configuration-CRC", .dataId = 16387, .access = maReadOnly},
                          {.name = "cid-CPU-Serial-Number", .dataId = 16394, .access = maReadOnly},
                          {.name = "cid-Serial-Number", .dataId = 16394, .access = maReadOnly},
                          {.name = "cid-Product-Serial-Number", .dataId = 16394, .access = maReadOnly},
                          {.name = "cid-Software-Version", .dataId = 16394, .access = maReadOnly},
                          {.name = "cid-Hardware-Version", .dataId = 16394, .access = maReadOnly},
                          {.name = "cid-System-Type", .dataId = 16395, .access = maReadWrite},
                          {.name = "cid-System-Location", .dataId = 16395, .access = maReadWrite},
                          {.name = "cid-System-Serial-Number", .dataId = 16395, .access = maReadWrite},
                          {.name = "cid-System-Site-Name", .dataId = 16395, .access = maReadWrite},
                          {.name = "cid-System-Site-Address", .dataId = 16395, .access = maReadWrite},
                          {.name = "cid-Comms-Enable", .dataId = 16396, .access = maReadWrite},
                      });
    // Items sharing data id 16394 are told apart by their place in the data; this one must start
    // at byte 60.
    EXPECT_EQ(spec.GetItemSpec("cid-Hardware-Version").ByteOffset, 16 * 3 + 12);
    EXPECT_GT(spec.GetConfigurationComponentCount(), 0);
}

TEST_F(FyrnaInterfaceFilesTest, RealTimeFileHoldsTheTrapAndResetItems)
{
    const TMibSpec& spec = GetMibSpecCatalogue().LoadInterface(TMonitorType::Fyrna, 14, true);
    using enum TMibAccess;
    // The reset item is write-only, unlike the two above it, so its access is worth checking as
    // much as its id.
    ExpectItems(spec, {
                          {.name = "rst-Trap-Acknowledged", .dataId = 16404, .access = maReadWrite},
                          {.name = "rac-Report-Dial-Out", .dataId = 16405, .access = maReadWrite},
                          {.name = "r-Reset-Config", .dataId = 32765, .access = maWriteOnly},
                      });
}

}  // namespace
}  // namespace ovd
