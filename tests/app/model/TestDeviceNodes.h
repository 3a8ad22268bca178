#pragma once
// Device node classes for two test models (Abrin and Belko) and the Fyrna node of old files, each
// with two nested page nodes, and a check that a node-tree file which loads writes and reads back
// unchanged; shared by the node-tree tests and the node-tree file's fuzz target.

#include "../../devices/framework/TestNodes.h"

#include "app/model/GroupNameList.h"
#include "app/model/NodeClassTable.h"
#include "app/model/NodeList.h"
#include "app/model/RpsRootNode.h"
#include "core/AppConfig.h"
#include "devices/framework/RpsIdentity.h"

#include <QFile>

namespace ovd::test {

template <TMonitorType Type>
class TTestModelNode : public TRpsRootNode {
public:
    using TRpsRootNode::TRpsRootNode;
    static QString ClassName() { return QStringLiteral("T%1Node").arg(MonitorTypeName(Type)); }
    static QString Bitmap() { return QStringLiteral("DEFAULT%1BITMAP").arg(MonitorTypeName(Type)); }
    static QString DefaultCaptionText() { return QStringLiteral("%1 Hotspot").arg(MonitorTypeName(Type)); }

    void CreateChildNodes() override
    {
        TRpsChildNode& alarms = TRpsChildNode::Add(QStringLiteral("Alarms"), 5, Rps, *this);
        TRpsChildNode::Add(QStringLiteral("History"), 6, Rps, alarms);
    }
    QString NodeClassName() const override { return ClassName(); }
    QString GetBitmapName() const override { return Bitmap(); }
    QString GetDefaultCaption() const override { return DefaultCaptionText(); }

    static void Register()
    {
        RegisterDeviceNodeClass({Type, ClassName(), Bitmap(), DefaultCaptionText(),
                                 [](const QString& name, TRps& rps, TNode* parent) -> std::unique_ptr<TRpsRootNode> {
                                     return std::make_unique<TTestModelNode>(name, rps, parent);
                                 },
                                 [] { return CreateRpsIdentity(Type); }});
    }
};
using TAbrinNode = TTestModelNode<TMonitorType::Abrin>;
using TBelkoNode = TTestModelNode<TMonitorType::Belko>;
using TFyrnaNode = TTestModelNode<TMonitorType::Fyrna>;

// The test behaviour, the node tree's readers and pastes, and the test device nodes.
inline void RegisterTestDeviceNodes()
{
    RegisterTestNodeClasses();
    RegisterNodeTreeClasses();
    TAbrinNode::Register();
    TBelkoNode::Register();
    TFyrnaNode::Register();
    RegisterFyrnaNodeClass([](const QString& name, TRps& rps, TNode* parent) -> std::unique_ptr<TNode> {
        auto node = std::make_unique<TFyrnaNode>(name, rps, parent);
        node->CreateChildNodes();
        return node;
    });
}

inline QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads bytes as the node-tree file. A file that does not load must stay as it was; one that loads
// must save, and the saved file must load and save to the same bytes. Empty when all holds, else
// what went wrong.
inline QString CheckNodeListFile(const QByteArray& bytes)
{
    const QString fileName = GetAppConfig().GetNodeListFileName();
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QStringLiteral("cannot write the input");
    }
    QString problem;
    if (GetNodeList().LoadFailed()) {
        if (ReadWholeFile(fileName) != bytes)
            problem = QStringLiteral("a file that does not load was changed");
    } else if (!GetNodeList().SaveToFile()) {
        problem = QStringLiteral("a loaded tree does not save");
    } else {
        const QByteArray written = ReadWholeFile(fileName);
        ReleaseNodeList();
        GetGroupNameList().Clear();
        if (GetNodeList().LoadFailed())
            problem = QStringLiteral("a saved tree does not load");
        else if (!GetNodeList().SaveToFile() || ReadWholeFile(fileName) != written)
            problem = QStringLiteral("a saved tree reads back differently");
    }
    ReleaseNodeList();
    return problem;
}

// CheckNodeListFile on a fresh RPS list, group-name list and node-id counter, as a fuzz target
// feeds it; the RPS list is emptied again afterwards.
inline QString CheckFreshNodeListFile(const QByteArray& bytes)
{
    ResetRpsList();
    GetGroupNameList().Clear();
    TNode::SetNodeIdCounter(0);
    const QString problem = CheckNodeListFile(bytes);
    ResetRpsList();
    return problem;
}

}  // namespace ovd::test
