/*
 * Checks how the specification catalogue finds interface files by model and version, reads them
 * through a replaceable reader, and keeps what it has read. The fixture gives the catalogue a
 * temporary directory and a fake reader that logs its calls. A test can thus tell a kept
 * specification from a fresh one by its address, by the number of entries in the log and by the
 * catalogue's count. The last two tests need no interface files: one covers the items the
 * catalogue builds itself, the other the shared instance over the data directory.
 */
#include "MibTestItems.h"

#include "core/AppConfig.h"
#include "core/FilerError.h"
#include "mib/MibSpecCatalogue.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Primitive;
using test::TMibSpecBuilder;

// Stands in for the interface readers: a file holds its major version as text, or "bad".
class TFakeReader : public IMibSpecFileReader {
public:
    // The log is passed by reference because the catalogue takes over the reader, and the test
    // needs to see the calls afterwards.
    explicit TFakeReader(QStringList& log) : FLog(log) {}

    void ReadBinFile(TIMibSpec& spec, const QString& path) override { Read(spec, path, "bin"); }
    void ReadXmlFile(TIMibSpec& spec, const QString& path) override { Read(spec, path, "xml"); }

private:
    void Read(TIMibSpec& spec, const QString& path, const char* form)
    {
        // Logged before the file is opened, so reads that fail are counted too. The tests for
        // refused and damaged files depend on this.
        FLog.append(QString::fromLatin1(form) + ' ' + QFileInfo(path).fileName());
        QFile file(path);
        // A file that cannot be opened and one with bad content raise different classes, so a test
        // can tell which of the two happened.
        if (!file.open(QIODevice::ReadOnly))
            throw EStreamError("cannot open");
        const QByteArray text = file.readAll().trimmed();
        if (text == "bad")
            throw EFilerError("damaged");
        // Fills the specification it is given with the least a test needs, a version and one type.
        // Text that is not a number would give version 0.
        TMibSpecBuilder(spec).Version(text.toInt()).Type(Primitive(TSysType::stInteger, 4, true, "Int"));
    }

    // Has to outlive the catalogue, which owns this reader.
    QStringList& FLog;
};

class MibSpecCatalogueTest : public ::testing::Test {
protected:
    // The slash is part of the directory: file names are simply appended to it.
    MibSpecCatalogueTest() : FCatalogue(FDir.path() + '/')
    {
        FCatalogue.SetFileReader(std::make_unique<TFakeReader>(FReads));
    }

    // Creates or overwrites a file and sets its modification time to ageSeconds ago. It returns
    // void because the ASSERT macros need that.
    void Write(const QString& name, const QByteArray& content, int ageSeconds = 60)
    {
        QFile file(FDir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Opened a second time because the earlier write would otherwise be flushed after the time
        // was set and would move it again. ReadWrite keeps the content, where WriteOnly alone
        // would empty the file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // An explicit time makes two writes within the same instant distinguishable.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    }

    // The order of these members matters. The catalogue is built from the directory's path, and
    // its reader refers to the log, so both must be created before the catalogue and destroyed
    // after it.
    QTemporaryDir FDir;
    QStringList FReads;
    TMibSpecCatalogue FCatalogue;
};

TEST(MibSpecCatalogueNames, NameTheModelsFiles)
{
    struct Case {
        TMonitorType model;
        int version;
        bool rtdb;
        const char* name;
    };
    // In these rows Eskel takes Hesta's file name while Eskel_00c has its own. The rtdb flag
    // selects between CONFIG and RTDB for Fyrna, and leaves no trace in the names of Eskel and
    // Abrin.
    const Case cases[] = {
        {TMonitorType::Kemba, 21, false, "Kemba-MIB-21"},
        {TMonitorType::Eskel_00c, 44, false, "Eskel-00C-MIB-44"},
        {TMonitorType::Eskel, 21, true, "Hesta-MIB-21"},
        {TMonitorType::Fyrna, 60, false, "Fyrna-CONFIG-MIB-60"},
        {TMonitorType::Fyrna, 60, true, "Fyrna-RTDB-MIB-60"},
        {TMonitorType::Abrin, 3, true, "Abrin-MIB-3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMibSpecCatalogue::GetInterfaceFileName(c.model, c.version, c.rtdb), c.name) << c.name;
}

TEST_F(MibSpecCatalogueTest, LoadsTheFirstFormThatExistsOnceAndKeepsIt)
{
    Write("Fyrna-CONFIG-MIB-60.bin", "60");
    // Two forms of the same interface. The .bix file must win over the .bin file, and the log
    // below shows that it goes through the XML reader.
    Write("Fyrna-CONFIG-MIB-60.bix", "60");
    EXPECT_TRUE(FCatalogue.InterfaceFileExists(TMonitorType::Fyrna, 60, false));
    EXPECT_FALSE(FCatalogue.InterfaceFileExists(TMonitorType::Fyrna, 60, true));
    TMibSpec& spec = FCatalogue.LoadInterface(TMonitorType::Fyrna, 60, false);
    // Comparing addresses proves that the same specification was handed out and not an equal copy.
    // Asking by file name must reach it as well.
    EXPECT_EQ(&FCatalogue.LoadInterface(TMonitorType::Fyrna, 60, false), &spec);
    EXPECT_EQ(&FCatalogue.LoadFile("Fyrna-CONFIG-MIB-60.bix"), &spec);
    EXPECT_EQ(spec.FileName, "Fyrna-CONFIG-MIB-60.bix");
    EXPECT_EQ(FReads, QStringList({"xml Fyrna-CONFIG-MIB-60.bix"}));

    // The other form is a separate file and gets its own specification, although the interface is
    // the same. A full path is accepted as well as a bare name.
    EXPECT_EQ(FCatalogue.LoadFile(FDir.filePath("Fyrna-CONFIG-MIB-60.bin")).MajorVersion, 60);
    EXPECT_EQ(FReads.last(), "bin Fyrna-CONFIG-MIB-60.bin");
    EXPECT_EQ(FCatalogue.GetSpecCount(), 2);
}

TEST_F(MibSpecCatalogueTest, FindsFilesWhateverTheCaseOfTheirNames)
{
    // Upper and lower case are mixed on purpose, so that a lookup by exact name fails wherever
    // file names are case-sensitive. Eskel finds it because it shares Hesta's file name.
    Write("HESTA-mib-21.XML", "21");
    EXPECT_TRUE(FCatalogue.InterfaceFileExists(TMonitorType::Eskel, 21, false));
    // FileName keeps the spelling found on disk, not the one asked for.
    EXPECT_EQ(FCatalogue.LoadInterface(TMonitorType::Eskel, 21, false).FileName, "HESTA-mib-21.XML");
    EXPECT_EQ(&FCatalogue.LoadFile("hesta-MIB-21.xml"), &FCatalogue.LoadInterface(TMonitorType::Hesta, 21, false));
    // Three loads under different spellings and two models cause one read, so the kept entry is
    // found regardless of case too.
    EXPECT_EQ(FReads.size(), 1);
}

TEST_F(MibSpecCatalogueTest, AChangedFileLoadsAgain)
{
    Write("Kemba-MIB-21.xml", "21", 120);
    TMibSpec& older = FCatalogue.LoadInterface(TMonitorType::Kemba, 21, false);
    // The content stays "21" and just the modification time moves, from 120 to 60 seconds ago.
    // That alone must cause a new load.
    Write("Kemba-MIB-21.xml", "21", 60);
    TMibSpec& newer = FCatalogue.LoadInterface(TMonitorType::Kemba, 21, false);
    EXPECT_NE(&older, &newer);
    // The older specification is kept beside the new one, because references to it have been
    // handed out and may still be in use.
    EXPECT_EQ(FCatalogue.GetSpecCount(), 2);
}

TEST_F(MibSpecCatalogueTest, AFileOfAnotherVersionIsRefusedEveryTime)
{
    Write("Kemba-MIB-21.xml", "22");
    // The second attempt shows that the refused specification was not kept: a cached one could be
    // returned without the version check.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            FCatalogue.LoadInterface(TMonitorType::Kemba, 21, false);
            // ADD_FAILURE lets the test go on, where FAIL would leave it.
            ADD_FAILURE() << "loaded";
        } catch (const EFilerError& e) {
            EXPECT_EQ(e.Text(), "The file for interface 'Kemba' version 21 actually contains a version 22 interface. "
                                "Unable to load interface.");
        }
        EXPECT_EQ(FCatalogue.GetSpecCount(), 0);
    }
    // One read for each attempt, so nothing was remembered from the first.
    EXPECT_EQ(FReads.size(), 2);

    // Handed out by LoadFile first, it stays for its holder, and the interface is still refused.
    TMibSpec& held = FCatalogue.LoadFile("Kemba-MIB-21");
    // LoadFile makes no demand on the version, but LoadInterface must still compare it when the
    // specification is already in the catalogue. The refusal must not remove it either, since the
    // reference in held would then dangle.
    EXPECT_THROW(FCatalogue.LoadInterface(TMonitorType::Kemba, 21, false), EFilerError);
    EXPECT_EQ(&FCatalogue.LoadFile("Kemba-MIB-21"), &held);
    EXPECT_EQ(held.MajorVersion, 22);
}

TEST_F(MibSpecCatalogueTest, MissingAndUnreadableFilesAreNotCached)
{
    try {
        FCatalogue.LoadInterface(TMonitorType::Abrin, 3, false);
        ADD_FAILURE() << "loaded";
    } catch (const EStreamError& e) {
        // No extension in the message, because none of the possible forms was found.
        EXPECT_EQ(e.Text(), "Interface file \"" + FDir.path() + "/Abrin-MIB-3\" is not installed.");
    }
    EXPECT_THROW(FCatalogue.LoadFile("Abrin-MIB-3.bin"), EStreamError);

    // Now the file exists but the reader rejects its content, so the error changes from
    // EStreamError to EFilerError.
    Write("Abrin-MIB-3.bin", "bad");
    EXPECT_THROW(FCatalogue.LoadInterface(TMonitorType::Abrin, 3, false), EFilerError);
    EXPECT_THROW(FCatalogue.LoadInterface(TMonitorType::Abrin, 3, false), EFilerError);
    // Both loads reached the reader. The two failures before the file existed left no entry, as
    // there was nothing to read.
    EXPECT_EQ(FReads.size(), 2);
    EXPECT_EQ(FCatalogue.GetSpecCount(), 0);

    // The file is there, but this catalogue was given no reader, which has to be an error and not
    // a crash.
    TMibSpecCatalogue noReader(FDir.path() + '/');
    EXPECT_THROW(noReader.LoadFile("Abrin-MIB-3"), EFilerError);
}

TEST(MibSpecCatalogueBuiltIns, MakeTheSharedItemsOverOneSpecificationEach)
{
    // The directory is not meant to exist: the built-in items must come from the catalogue itself,
    // without a file.
    TMibSpecCatalogue catalogue("/nowhere/");
    using Create = std::unique_ptr<TMibObject> (TMibSpecCatalogue::*)();
    // One row for each create method, held as a pointer to member so that the same checks run over
    // all of them.
    struct Case {
        Create create;
        const char* name;
        const char* objectId;
        const char* type;
        int size;
        bool isSigned;
        int dataId;
        TMibAccess access;
    };
    const auto ro = TMibAccess::maReadOnly;
    const auto un = TMibAccess::maUnspecified;
    // Object ids are written without their common prefix, which the loop puts in front. Signed is
    // expected to be true for Ascii-String and No-Data as well, although neither is a number.
    // No-Data has size 0.
    const Case cases[] = {
        {&TMibSpecCatalogue::CreateRtdbCurrentVersionObject, "rtdb-Current-Version", ".1.2.1", "Integer32", 4, true, 16389, ro},
        {&TMibSpecCatalogue::CreateConfigCurrentVersionObject, "config-Current-Version", ".1.1.1", "Integer32", 4, true, 16388, ro},
        {&TMibSpecCatalogue::CreateStatusObject, "ccc-Status", ".1.1.2.1", "Integer32", 4, true, 16384, un},
        {&TMibSpecCatalogue::CreateCommandObject, "ccc-Command", ".1.1.2.2", "Integer32", 4, true, 16385, un},
        {&TMibSpecCatalogue::CreateResetPendingObject, "ccc-Reset-Pending", ".1.1.2.3", "Integer32", 4, true, 16386, un},
        {&TMibSpecCatalogue::CreateSlaveTypeObject, "tarselp-Slave-Type", ".2.2.1", "UInteger8", 1, false, 0, ro},
        {&TMibSpecCatalogue::CreateSerialNumberObject, "tarselp-Serial-Number", ".2.2.4", "Ascii-String", 20, true, 3, ro},
        {&TMibSpecCatalogue::CreateProductSerialNumberObject, "cid-Product-Serial-Number", ".11.2.2.1.1.19", "Ascii-String", 20, true, 13, un},
        {&TMibSpecCatalogue::CreateResetConfigObject, "r-Reset-Config", ".12.4.4", "No-Data", 0, true, 32765, TMibAccess::maWriteOnly},
        {&TMibSpecCatalogue::CreateProtocolVersionObject, "tarselp-Current-Version", ".3.2.1.1", "UInteger16", 2, false, 5, ro},
        {&TMibSpecCatalogue::CreateDatabaseStateObject, "ccc-Database-State", ".2.2.6", "UInteger8", 1, false, 16403, un},
        {&TMibSpecCatalogue::CreateLiskoCurrentVersionObject, "lisko-Current-Version", ".2.2.6", "UInteger8", 1, false, 25, ro},
    };
    for (const Case& c : cases) {
        const auto object = (catalogue.*c.create)();
        // A second object from the same method must sit on the same specification. The first is
        // kept alive so that the reference to its specification stays valid.
        const auto again = (catalogue.*c.create)();
        const TMibObjectSpec& spec = *object->GetSpec();
        EXPECT_EQ(again->GetSpec(), &spec) << c.name;
        EXPECT_EQ(spec.ComponentName, c.name);
        EXPECT_EQ(spec.ObjectId, "1.3.6.1.4.1.32473.2" + QString(c.objectId)) << c.name;
        // The suffix .0 is how SNMP names the single instance of an item that is not in a table.
        EXPECT_EQ(object->GetInstanceName(), spec.ObjectId + ".0");
        // ASSERT and not EXPECT, because the lines below go through this pointer.
        ASSERT_NE(spec.GetPrimitiveType(), nullptr);
        EXPECT_EQ(spec.MibType->Name, c.type) << c.name;
        EXPECT_EQ(spec.MibType->MaxSize, c.size) << c.name;
        EXPECT_EQ(spec.GetPrimitiveType()->Signed, c.isSigned) << c.name;
        EXPECT_EQ(spec.DataId, c.dataId) << c.name;
        EXPECT_EQ(spec.Access, c.access) << c.name;
    }
    // One type shared by the items of that type.
    EXPECT_EQ(catalogue.CreateStatusObject()->GetSpec()->MibType, catalogue.CreateCommandObject()->GetSpec()->MibType);
    EXPECT_EQ(catalogue.CreateStatusObject()->GetSpec()->GetSysType(), TSysType::stInteger);
    EXPECT_EQ(catalogue.CreateSerialNumberObject()->GetSpec()->GetSysType(), TSysType::stString);
    EXPECT_EQ(catalogue.CreateResetConfigObject()->GetSpec()->GetSysType(), TSysType::stNoData);
}

TEST(MibSpecCatalogueInstance, SharedOverTheDataDirectoryUntilFreed)
{
    TMibSpecCatalogue& catalogue = GetMibSpecCatalogue();
    // The shared catalogue takes its directory from the application's configuration. It must end
    // in a slash, since file names are appended to it.
    EXPECT_EQ(catalogue.Directory, GetAppConfig().GetDataPath());
    EXPECT_TRUE(catalogue.Directory.endsWith('/'));
    EXPECT_EQ(&GetMibSpecCatalogue(), &catalogue);
    // From here on the reference above must not be used. The second call has nothing left to free
    // and must do no harm.
    FreeMibSpecCatalogue();
    FreeMibSpecCatalogue();
}

}  // namespace
}  // namespace ovd
