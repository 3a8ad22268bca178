#pragma once
// The device-row tests: the event-log tests' upgraded database with devices 105 and 106, a node tree
// that says whether it loaded cleanly, RPS lists written to their file and loaded from it, and
// isql-fb on the database once the facade has let go of it.

#include "EventLogFixture.h"
#include "devices/framework/NodeTreeServices.h"

#include <QFile>

namespace ovd::test {

inline TDataLogValues SomeValues()
{
    return {1, 2, 3, 4, 5, 6, 7, 8};
}

class TFakeNodeTree : public INodeTree {
public:
    TFakeNodeTree() : FPrevious(SetNodeTree(this)) {}
    ~TFakeNodeTree() override { SetNodeTree(FPrevious); }
    TNode* FindNodeByPath(const QString&) override { return nullptr; }
    void NodeChanged(TNode&) override {}
    void NodeImageChanged(TNode&) override {}
    bool LoadedCleanly() const override { return Clean; }
    bool Clean = true;

private:
    INodeTree* FPrevious;
};

struct TListedDevice {
    int Id;
    TMonitorType Type;
    QString Name;
    QString Location;
};

// The list holds exactly these devices, written to its file and read back as at start-up.
inline void LoadList(const std::vector<TListedDevice>& devices)
{
    TRpsList& list = GetRpsList();
    list.Clear();
    for (const TListedDevice& d : devices) {
        TRps& rps = list.AddRps(TRps::CreateNew(d.Id, CreateRpsIdentity(d.Type)));
        rps.Name = d.Name;
        rps.Location = d.Location;
    }
    list.SaveToFile();
    list.Clear();
    list.LoadFromFile();
    ASSERT_TRUE(list.LoadWasClean());
    ASSERT_EQ(list.GetCount(), static_cast<int>(devices.size()));
}

// The list file does not read: the list is empty and its load not clean.
inline void FailToLoadList()
{
    QFile file(GetAppConfig().GetRpsListFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a list");
    file.close();
    GetRpsList().LoadFromFile();
    ASSERT_FALSE(GetRpsList().LoadWasClean());
}

class RpsTableTest : public EventLogTest {
protected:
    // The device rows as id|name|location, the application's row left out.
    QStringList RpsRows() const
    {
        return Rows(QStringLiteral("SELECT RpsID, Name, Location FROM Rps WHERE RpsID > 0 ORDER BY RpsID"));
    }
    QStringList PontalTables() const
    {
        return Rows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                   "TRIM(RDB$RELATION_NAME) SIMILAR TO 'PONTAL[0-9]+' ORDER BY 1"));
    }

    // isql-fb needs the file to itself: the facade and its connections go first.
    QStringList Isql(const QString& script) const
    {
        FreeDBQueuer();
        FreeDBExecutors();
        QStringList lines;
        for (const QString& line : RunIsqlScript(FPath, "SET HEADING OFF;\n" + script).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        }
        return lines;
    }

    TFakeNodeTree NodeTree;
};

}  // namespace ovd::test
