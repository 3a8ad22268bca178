// Every MIB test runs against a configuration of its own in a temporary directory, with the
// precision modifiers that the formatting tests rely on.

#include "core/AppConfig.h"
#include "core/CommandLine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd {
namespace {

class MibTestConfig : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QFile file(FDir.path() + QLatin1Char('/') + GetConfigFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[FileLocations]\nDataPath=" + FDir.path().toUtf8()
                   + "\n[PrecisionModifiers]\nc-Fewer-Decimals=-3\nc-more-decimals=1\n");
        file.close();
        SetCommandLineParameters({QStringLiteral("/Path=") + FDir.path()});
        ResetAppConfig();
    }

    void TearDown() override
    {
        ResetAppConfig();
        SetCommandLineParameters({});
    }

private:
    QTemporaryDir FDir;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MibTestConfig);

}  // namespace
}  // namespace ovd
