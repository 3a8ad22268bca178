/*
 * Runs the extraction of supported interface files from one temporary directory to another. The
 * source is filled with every file name the extraction asks for; .bin files are expected as exact
 * copies and .xml files as converted .bix files. The tests then take files away, damage them or
 * repeat the run, and use the error text and the files left in the target to show how far it came.
 */
#include "mib/readers/MibSpecDump.h"

#include "mib/readers/ExtractSupportedBinFiles.h"
#include "mib/readers/MibSpecFileReader.h"
#include "xml/XMLNode.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// Names without extension. Each listed file must exist in the source, since the extraction stops
// at the first one missing.
const char* const kBinFiles[] = {
    "Fyrna-CONFIG-MIB-60", "Fyrna-CONFIG-MIB-93", "Fyrna-CONFIG-MIB-110", "Fyrna-CONFIG-MIB-111", "Fyrna-CONFIG-MIB-191",
    "Fyrna-CONFIG-MIB-195", "Fyrna-RTDB-MIB-14", "Fyrna-RTDB-MIB-33", "Fyrna-RTDB-MIB-39", "Fyrna-RTDB-MIB-40",
    "Fyrna-RTDB-MIB-41", "Fyrna-RTDB-MIB-104", "Fyrna-RTDB-MIB-107", "Morra-MIB-4", "Morra-MIB-5", "Abrin-MIB-6",
    "Abrin-MIB-7", "Belko-MIB-3", "Belko-MIB-4", "Belko-MIB-6", "Lisko-MIB-2", "Caspe-MIB-6", "Gelvo-MIB-20",
    "Gelvo-MIB-21", "Gelvo-MIB-31", "Gelvo-MIB-32", "Gelvo-MIB-39", "Dumar-MIB-20", "Dumar-MIB-21", "Dumar-MIB-31",
    "Dumar-MIB-32", "Dumar-MIB-39", "Eskel-00C-MIB-44",
};
const char* const kXmlFiles[] = {
    "Hesta-MIB-21", "Hesta-MIB-68", "Hesta-MIB-105", "Hesta-MIB-111", "Hesta-MIB-115", "Hesta-MIB-135", "Hesta-MIB-137",
    "Hesta-MIB-138", "Hesta-MIB-139", "Kemba-MIB-18", "Kemba-MIB-21", "Kemba-MIB-36", "Kemba-MIB-45", "Kemba-MIB-47",
    "Kemba-MIB-56", "Kemba-MIB-57", "Kemba-MIB-59", "Kemba-MIB-65", "Kemba-MIB-66", "Jarol-MIB-7", "Jarol-MIB-14",
};

class ExtractSupportedBinFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each file's content contains its own name, so a copy stored under the wrong name would
        // be noticed. Plain text will do because these files are copied without being read as
        // specifications.
        for (const char* name : kBinFiles)
            Put(FSource, QString::fromLatin1(name) + ".bin", QByteArray("bin of ") + name);
        for (const char* name : kXmlFiles)
            Put(FSource, QString::fromLatin1(name) + ".xml", "<Interface format=\"9\">\r\n<Types/>\r\n</Interface>\r\n");
        // Replaces the minimal Hesta-MIB-21.xml with a full one, so this must come after the loop.
        // The conversion test compares the content of that file.
        QFile fixture(test::FixturesPath("interfaces/Hesta-MIB-21-test.xml"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        Put(FSource, "Hesta-MIB-21.xml", fixture.readAll());
    }

    static void Put(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
    {
        // Opening for writing truncates, so a second Put under the same name replaces the file. It
        // is closed when the function returns.
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    std::string Extract(const QString& source) const
    {
        // Turns the outcome into text, so success and failure can be compared in the same way.
        // Only the program's own Exception is caught.
        try {
            TExtractSupportedBinFiles(FTarget.path()).ExtractSupportedInterfaceFiles(source);
        } catch (const Exception& e) {
            return e.Text().toStdString();
        }
        return "(no error)";
    }

    bool InTarget(const QString& name) const { return QFile::exists(FTarget.filePath(name)); }

    QTemporaryDir FSource;
    QTemporaryDir FTarget;
};

TEST_F(ExtractSupportedBinFilesTest, CopiesBinFilesAndConvertsXmlFilesOnceOnly)
{
    ASSERT_EQ(Extract(FSource.path()), "(no error)");
    for (const char* name : kBinFiles) {
        QFile copy(FTarget.filePath(QString::fromLatin1(name) + ".bin"));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(copy.readAll(), QByteArray("bin of ") + name);
    }
    for (const char* name : kXmlFiles)
        EXPECT_TRUE(InTarget(QString::fromLatin1(name) + ".bix")) << name;

    // The directory is joined with a closing slash for lookups by bare name, as with the .xml
    // below; the converted file is given by its full path.
    TMibSpecCatalogue catalogue(FSource.path() + '/');
    catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
    EXPECT_EQ(test::DumpSpec(catalogue.LoadFile(FTarget.filePath("Hesta-MIB-21.bix"))),
              test::DumpSpec(catalogue.LoadFile("Hesta-MIB-21.xml")));

    // Copied files are never overwritten: a second run stops at the first of them.
    EXPECT_EQ(Extract(FSource.path() + '/'), "Copy Bin file failed : " + FSource.path().toStdString() + "/Lisko-MIB-2.bin.");
}

TEST_F(ExtractSupportedBinFilesTest, StopsAtTheFirstMissingFileInVersionThenTableOrder)
{
    // Version 21 is reached after the lower versions. Within it, Hesta and Gelvo come before
    // Kemba, so their files are present, while version 33 is never started.
    ASSERT_TRUE(QFile::remove(FSource.filePath("Kemba-MIB-21.xml")));
    EXPECT_EQ(Extract(FSource.path()), "Copy Xml-Mib file failed : " + FSource.path().toStdString() + "/Kemba-MIB-21.xml.");
    EXPECT_TRUE(InTarget("Hesta-MIB-21.bix"));
    EXPECT_TRUE(InTarget("Gelvo-MIB-21.bin"));
    EXPECT_FALSE(InTarget("Fyrna-RTDB-MIB-33.bin"));
}

TEST_F(ExtractSupportedBinFilesTest, RefusesItsOwnDirectoryAndLeavesNoHalfConvertedFile)
{
    // The added "/." spells the same directory differently, so a plain comparison of the two texts
    // would not detect it.
    EXPECT_EQ(Extract(FTarget.path() + "/."), "Cannot run exe in same dir as .bin's.");
    EXPECT_TRUE(QDir(FTarget.path()).isEmpty());

    // The root element is never closed, so reading fails during conversion. Files finished
    // earlier, such as Abrin-MIB-7.bin, stay in the target: a failed run is not rolled back.
    Put(FSource, "Jarol-MIB-7.xml", "<Interface format=\"9\">");
    EXPECT_EQ(Extract(FSource.path()), "End tag 'XML' does not match the start tag 'Interface'.");
    EXPECT_FALSE(InTarget("Jarol-MIB-7.bix"));
    EXPECT_TRUE(InTarget("Abrin-MIB-7.bin"));
}

}  // namespace
}  // namespace ovd
