/*
 * Feeds command lines to the entry routine and checks its exit code together with the steps it
 * took. The fake steps write themselves into one list, so a row shows both the path chosen and
 * what was skipped: the one-shot tools run without the dictionary check, while the guardian and
 * the main program come after it.
 */
#include "app/shell/EntryRoutine.h"

#include "core/CommandLine.h"
#include "core/Exception.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ovd {
namespace {

class TRecordingEntry : public IEntrySteps {
public:
    bool ExtractFails = false;
    bool DictionaryThere = true;
    QStringList Steps;

    void ShowMessage(const QString& text) override { Steps << "message: " + text; }
    void ExtractSupportedBinFiles(const QString& source) override
    {
        Steps << "extract " + source;
        // The text has a zero character inside; the expected message ends at "no disk", so what
        // follows the zero must not appear.
        if (ExtractFails)
            throw Exception(QStringLiteral("no disk") + QChar(0) + QStringLiteral("rest"));
    }
    void GenerateSymbolMap() override { Steps << QStringLiteral("symbol map"); }
    // Ends with a slash, as the file name is expected directly after it.
    QString InstalledDirectory() override { return QStringLiteral("/opt/ovd/"); }
    bool FileExists(const QString& path) override
    {
        Steps << "exists " + path;
        return DictionaryThere;
    }
    int RunGuardian() override
    {
        Steps << QStringLiteral("guardian");
        // Differs from the main program's 8 and from the routine's own 0 and 1, so the code shows
        // whose result was passed on.
        return 7;
    }
    int RunMainProgram() override
    {
        Steps << QStringLiteral("main program");
        return 8;
    }
};

TEST(EntryRoutineTest, StepsAndExitCodes)
{
    const QString exists = QStringLiteral("exists /opt/ovd/OVD2.MLD");
    struct Case {
        QStringList parameters;
        bool extractFails;
        bool dictionary;
        QStringList steps;
        int code;
    };
    // A failed extraction ends with 1, but a missing dictionary ends with 0 after its message.
    const Case cases[] = {
        {{"/extractbin=/media/bin"}, false, true, {"extract /media/bin"}, 0},
        {{"/extractbin=/media/bin"}, true, true,
         {"extract /media/bin", "message: Error Extracting Supported bin files.\n\rno disk."}, 1},
        // Without a value the tool does not run.
        {{"/extractbin", "/NoGuardian"}, false, true, {exists, "main program"}, 8},
        {{"/GenerateBim=YES"}, false, true, {"symbol map"}, 0},
        {{"/generatebim=yes"}, false, true, {"symbol map"}, 0},
        {{"/GenerateBim=no"}, false, true, {exists, "guardian"}, 7},
        {{}, false, false, {exists, "message: File '/opt/ovd/OVD2.MLD' not found. \rUnable to run Aplication."}, 0},
        {{}, false, true, {exists, "guardian"}, 7},
        {{"/NoGuardian"}, false, true, {exists, "main program"}, 8},
        {{"/Restart=2"}, false, true, {exists, "main program"}, 8},
        // Switches match without regard to case.
        {{"/noguardian"}, false, true, {exists, "main program"}, 8},
    };
    for (const Case& c : cases) {
        // The parameters are shared by the whole process, so they are set before the routine runs
        // and emptied after the last row.
        SetCommandLineParameters(c.parameters);
        TRecordingEntry entry;
        entry.ExtractFails = c.extractFails;
        entry.DictionaryThere = c.dictionary;
        EXPECT_EQ(RunEntryRoutine(entry), c.code) << c.parameters.join(' ').toStdString();
        EXPECT_EQ(entry.Steps, c.steps) << entry.Steps.join('|').toStdString();
    }
    SetCommandLineParameters({});
}

}  // namespace
}  // namespace ovd
