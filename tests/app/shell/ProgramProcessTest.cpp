#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program as a process, on a data directory of its own with the installation's dictionary,
// and its named locks in a runtime directory of its own.
class ProgramProcessTest : public testing::Test {
protected:
    ProgramProcessTest() { QFile::copy(QStringLiteral(OVD_DICTIONARY), Data.filePath(QStringLiteral("OVD2.MLD"))); }

    int Run(const QStringList& heldLock, QStringList parameters)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        parameters.prepend(QStringLiteral(OVD_PROGRAM));
        if (!heldLock.isEmpty())
            parameters = QStringList{Runtime.filePath(heldLock.first() + QStringLiteral(".lock"))} + parameters;
        process.start(heldLock.isEmpty() ? parameters.takeFirst() : QStringLiteral("flock"), parameters);
        EXPECT_TRUE(process.waitForFinished(60000)) << parameters.join(' ').toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.exitCode();
    }

    QStringList DataSwitches() const { return {"/Path=" + Data.path(), QStringLiteral("/cfg=CREATE")}; }

    QTemporaryDir Data;
    QTemporaryDir Runtime;
};

TEST_F(ProgramProcessTest, ASecondInstanceOfEitherKindEndsAtOnce)
{
    EXPECT_EQ(Run({"Trelvanco-Kavrin"}, DataSwitches() << "/NoGuardian"), 0);
    EXPECT_EQ(Run({"Trelvanco-Kavrin-Guardian"}, DataSwitches()), 0);
}

TEST_F(ProgramProcessTest, OneShotRuns)
{
    EXPECT_EQ(Run({}, {"/GenerateBim=YES"}), 0);
    // Without its dictionary the program says so and ends normally.
    QFile::remove(Data.filePath(QStringLiteral("OVD2.MLD")));
    EXPECT_EQ(Run({}, DataSwitches() << "/NoGuardian"), 0);
}

}  // namespace
