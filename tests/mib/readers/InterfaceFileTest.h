#pragma once
// A catalogue with the real interface readers over a temporary directory: the interface-reader
// tests write a file there and load it, or collect the message it is refused with.

#include "core/Exception.h"
#include "mib/readers/MibSpecFileReader.h"
#include "TestPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace ovd::test {

class InterfaceFileTest : public ::testing::Test {
protected:
    InterfaceFileTest() : FCatalogue(FDir.path() + '/') { FCatalogue.SetFileReader(std::make_unique<TMibSpecFileReader>()); }

    void Put(const QString& name, const QByteArray& content)
    {
        QFile file(FDir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    TMibSpec& Load(const QString& name, const QByteArray& content)
    {
        Put(name, content);
        return FCatalogue.LoadFile(name);
    }

    // The message the catalogue raised for the file; nothing of it may stay in the catalogue.
    std::string LoadError(const QString& name, const QByteArray& content)
    {
        const int before = FCatalogue.GetSpecCount();
        std::string message = "(no error)";
        try {
            Load(name, content);
        } catch (const Exception& e) {
            message = e.Text().toStdString();
        }
        EXPECT_EQ(FCatalogue.GetSpecCount(), before) << message;
        return message;
    }

    static QByteArray Fixture(const QString& name)
    {
        QFile file(FixturesPath("interfaces/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    QTemporaryDir FDir;
    TMibSpecCatalogue FCatalogue;
};

}  // namespace ovd::test
