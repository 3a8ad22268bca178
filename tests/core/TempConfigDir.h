#pragma once
// A temporary installed directory for the configuration tests: the switches point the shared
// configuration at it, and everything is reset afterwards, so no test touches real files.

#include "core/AppConfig.h"
#include "core/FaultReporter.h"
#include "core/CommandLine.h"
#include "core/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd {

class TempConfigDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        ResetAppConfig();
        UseSwitches({});
    }

    void TearDown() override
    {
        ResetAppConfig();
        ResetFaultReporter();
        SetCommandLineParameters({});
    }

    // Root directory of the test, without a trailing "/".
    QString Dir() const { return FDir.path(); }
    QString InstalledFile() const { return Dir() + QLatin1Char('/') + GetConfigFileName(); }

    // The switches of the run; "/Path=" naming the temporary directory comes first.
    void UseSwitches(const QStringList& switches)
    {
        SetCommandLineParameters(QStringList{QStringLiteral("/Path=") + Dir()} + switches);
    }

    // Writes a configuration file whose data directory is the installed directory itself.
    void WriteConfig(const QByteArray& body)
    {
        WriteFile(InstalledFile(), "[FileLocations]\nDataPath=" + Dir().toUtf8() + "\n" + body);
    }

    static void WriteFile(const QString& fileName, const QByteArray& content)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    static QByteArray ReadFile(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The configuration's construction message, empty when it succeeded.
    static QString ConstructionError()
    {
        try {
            GetAppConfig();
        } catch (const Exception& e) {
            return e.Text();
        }
        return {};
    }

private:
    QTemporaryDir FDir;
};

}  // namespace ovd
