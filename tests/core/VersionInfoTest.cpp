/*
 * Checks that the program's version resource can be read and agrees with the version values handed
 * to the build as macros. The same version is compared in three forms: packed words, separate
 * numbers and the FileVersion string.
 */
#include "core/VersionInfo.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace ovd {
namespace {

TEST(VersionInfo, FileVersionAndNamedStringsAreReadable)
{
    const TRVIVersionInfo& v = GetVersionInfo();
    const TRVIFixedFileInfo& fixed = v.FixedFileInfo();
    EXPECT_EQ(fixed.Signature, 0xFEEF04BDu);
    // Major and minor in the high and low half of the first word, release and build in the second,
    // from the version the build was given.
    const QStringList parts = QStringLiteral(OVD_TEST_PROJECT_VERSION).split(QLatin1Char('.'));
    // Stops here if the version is not in three parts, since the next lines index them.
    ASSERT_EQ(parts.size(), 3);
    // Version 1.2 would pack to 0x00010002.
    EXPECT_EQ(fixed.FileVersionMS, parts[0].toUInt() * 0x10000u + parts[1].toUInt());
    EXPECT_EQ(fixed.FileVersionLS, parts[2].toUInt() * 0x10000u + static_cast<std::uint32_t>(OVD_TEST_VERSION_BUILD));
    EXPECT_GE(v.FileVersionMajor(), 1);

    ASSERT_NE(v.StringFileInfo(), nullptr);
    const TRVIStringTable& first = v.StringFileInfo()->Tables(0);
    // The key joins language 0409 and code page 04E4 in hex; 04E4 is 1252, the same pair as in the
    // translation list below.
    EXPECT_EQ(first.Key(), QStringLiteral("040904E4"));
    EXPECT_EQ(first.Value(QStringLiteral("ProductName")), QStringLiteral("Ovidane"));
    // Asks the version object directly, without choosing a table first.
    EXPECT_EQ(v.StringValue(QStringLiteral("SplashProductName")), QStringLiteral("Ovidane"));
    EXPECT_EQ(v.StringValue(QStringLiteral("FileVersion")), QStringLiteral("%1.%2.%3.%4")
                                                                .arg(v.FileVersionMajor())
                                                                .arg(v.FileVersionMinor())
                                                                .arg(v.FileVersionRelease())
                                                                .arg(v.FileVersionBuild()));
    // An absent name gives a null pointer, so callers must test the result of Find.
    EXPECT_EQ(first.Find(QStringLiteral("NoSuchValue")), nullptr);

    ASSERT_NE(v.VarFileInfo(), nullptr);
    ASSERT_NE(v.VarFileInfo()->Var(), nullptr);
    EXPECT_EQ(v.VarFileInfo()->Var()->Translations(),
              (std::vector<TRVIVar::TTranslation>{{0x0409, 1252}}));
}

TEST(VersionInfo, ValuesComeFromTheBuild)
{
    const TRVIVersionInfo& v = GetVersionInfo();
    const QString version =
        QStringLiteral("%1.%2.%3").arg(v.FileVersionMajor()).arg(v.FileVersionMinor()).arg(v.FileVersionRelease());
    EXPECT_EQ(version, QStringLiteral(OVD_TEST_PROJECT_VERSION));
    // Compared apart, because the project version carries no build number.
    EXPECT_EQ(v.FileVersionBuild(), OVD_TEST_VERSION_BUILD);
}

}  // namespace
}  // namespace ovd
