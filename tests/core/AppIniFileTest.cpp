#include "core/AppIniFile.h"
#include "core/Format.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// Owner, group and other bits; Qt's "user" bits only repeat those of whoever runs the test.
QFileDevice::Permissions ModeBits(const QString& fileName)
{
    return QFile::permissions(fileName) & QFileDevice::Permissions(0x7077);
}

class AppIniFileTest : public ::testing::Test {
protected:
    QString Path(const char* name = "test.cfg") const { return FDir.path() + QLatin1Char('/') + QLatin1String(name); }

    void Write(const QByteArray& content)
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QByteArray Read() const
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
};

TEST_F(AppIniFileTest, ReadsIgnoreCaseStripQuotesAndSeeEditsAtOnce)
{
    Write("; comment\n[Comms]\n  Host = \"a b\"  \nEmpty=\n[Other]\nHost=other\n");
    TAppIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("COMMS", "host", "x"), "a b");
    EXPECT_EQ(ini.ReadString("other", "HOST", "x"), "other");
    EXPECT_EQ(ini.ReadString("Comms", "Missing", "x"), "x");
    EXPECT_TRUE(ini.ValueExists("comms", "empty"));
    EXPECT_FALSE(ini.ValueExists("comms", "missing"));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("None"));

    Write("[Comms]\nHost=changed\n");
    EXPECT_EQ(ini.ReadString("Comms", "Host", "x"), "changed");

    Write("[Comms]\nLong=" + QByteArray(3000, 'a') + "\n");
    EXPECT_EQ(ini.ReadString("Comms", "Long", "").size(), 2047);
}

TEST_F(AppIniFileTest, IntegersBooleansAndRealsFallBackToTheirDefaults)
{
    struct Case {
        const char* text;
        int integer;
        bool boolean;
    };
    const Case cases[] = {
        {"42", 42, true},    {"-7", -7, true},         {"0", 0, false},        {"0x1F", 31, true},
        {"0X10", 16, true},  {"0x", 99, true},         {"0xZZ", 99, true},     {"12abc", 99, true},
        {"", 99, true},      {"99999999999", 99, true}, {"1.5", 99, true},
    };
    TAppIniFile ini(Path());
    for (const Case& c : cases) {
        Write(QByteArray("[S]\nK=") + c.text + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "K", 99), c.integer) << c.text;
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.boolean) << c.text;
    }

    const std::pair<const char*, double> reals[] = {
        {"2.5", 2.5}, {"2,5", 2.5}, {"-1", -1.0}, {"1E-5", 1e-5}, {"abc", 7.0}, {"", 7.0}, {"1,234.5", 7.0}, {"inf", 7.0},
    };
    for (const auto& [text, value] : reals) {
        Write(QByteArray("[S]\nK=") + text + "\n");
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "K", 7.0), value) << text;
    }
}

TEST_F(AppIniFileTest, RealsAreWrittenWithTheLocaleSeparatorAndReadBackAnywhere)
{
    const TFormatSettings saved = GetFormatSettings();
    TFormatSettings comma = saved;
    comma.DecimalSeparator = QLatin1Char(',');
    SetFormatSettings(comma);
    TAppIniFile ini(Path());
    ini.WriteFloat("S", "K", 40180.1666666667);
    SetFormatSettings(saved);

    EXPECT_TRUE(Read().contains("K=40180,1666666667"));
    EXPECT_NEAR(ini.ReadFloat("S", "K", 0), 40180.1666666667, 1e-9);
}

TEST_F(AppIniFileTest, WritesKeepTheRestOfTheFileAsItWas)
{
    Write("; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    TAppIniFile ini(Path());
    ini.WriteInteger("a", "z", 3);
    ini.WriteString("B", "Y", "changed");
    ini.WriteBool("New", "flag", true);
    EXPECT_EQ(Read(), "; keep me\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\nY=changed\r\n\r\n[New]\r\nflag=1\r\n");

    ini.DeleteKey("A", "X");
    ini.DeleteKey("A", "missing");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    EXPECT_EQ(ini.ReadSectionValues("a"), QStringList({"z=3"}));
}

TEST_F(AppIniFileTest, ALineBreakInAValueCannotAddKeys)
{
    TAppIniFile ini(Path());
    ini.WriteString("S", "Name", "a\r\nInjected=1");
    EXPECT_FALSE(ini.ValueExists("S", "Injected"));
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "a  Injected=1");
}

TEST_F(AppIniFileTest, ACarriageReturnAloneEndsALineAsItDoesForTheWriter)
{
    Write("[S]\r\nName=a\rInjected=1\r\nOther=x\n");
    TAppIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "a");
    EXPECT_EQ(ini.ReadString("S", "Injected", ""), "1");
    // Written back as read, no value changes.
    ini.WriteString("S", "Name", ini.ReadString("S", "Name", ""));
    EXPECT_EQ(ini.ReadSectionValues("S"), QStringList({"Name=a", "Injected=1", "Other=x"}));
}

TEST_F(AppIniFileTest, ANewFileIsPrivateAndAnExistingOneKeepsItsPermissions)
{
    TAppIniFile created(Path());
    created.WriteBool("S", "K", false);
    EXPECT_EQ(ModeBits(Path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    Write("[S]\n");
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(Path(), shared));
    created.WriteInteger("S", "K", 1);
    EXPECT_EQ(ModeBits(Path()), shared);
}

TEST_F(AppIniFileTest, AFileThatCannotBeReadGivesDefaultsAndIsNeverReplaced)
{
    // A directory in the file's place cannot be opened as a file, whoever runs the test.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("test.cfg"));
    TAppIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("S", "K", 5), 5);
    ini.WriteInteger("S", "K", 1);
    ini.DeleteKey("S", "K");
    EXPECT_TRUE(QFileInfo(Path()).isDir());
    EXPECT_TRUE(ini.ReadSectionValues("S").isEmpty());

    TAppIniFile nowhere(Path("missing/dir.cfg"));
    nowhere.WriteString("S", "K", "v");
    EXPECT_EQ(nowhere.ReadString("S", "K", "d"), "d");
}

}  // namespace
}  // namespace ovd
