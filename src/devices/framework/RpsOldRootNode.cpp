/*
 * Turns one old node record into a device node: name and id are read, the device is looked up in
 * the shared RPS list or added to it, and the registered node class builds the node around it.
 */
#include "devices/framework/RpsOldRootNode.h"

#include "core/Reader.h"
#include "core/Translations.h"
#include "devices/framework/Node.h"
#include "devices/framework/NodeClasses.h"
#include "devices/framework/RpsList.h"

namespace ovd {

std::unique_ptr<TNode> TRpsOldRootNode::CreateFromStream(TReader& reader, TNode* parent)
{
    const QString name = reader.ReadString();
    const QString idText = reader.ReadString();
    bool ok = false;
    const int rpsId = idText.toInt(&ok);
    if (!ok)
        throw EReadError(TranslateFormat(QStringLiteral("'%s' is not a valid RPS id."), {idText}));
    const TFyrnaNodeClass createNode = GetFyrnaNodeClass();
    if (!createNode)
        throw EStreamError(TranslateText(QStringLiteral("No node class for Fyrna devices.")));

    // These files only knew the Fyrna model.
    std::unique_ptr<TRpsIdentity> identity = CreateRpsIdentity(TMonitorType::Fyrna);
    TRpsList& list = GetRpsList();
    TRps* rps = list.FindRpsWithIdentity(rpsId, identity);
    if (!rps) {
        // The identity is moved away here, so nothing below may use it. A device already in the
        // list keeps its own name and location; the record's name then goes just to the node.
        rps = &list.AddRpsWithId(rpsId, std::move(identity));
        rps->Name = name;
        rps->Location = parent ? parent->GetPath() : QString();
        list.SaveToFile();
    }
    std::unique_ptr<TNode> node = createNode(name, *rps, parent);
    node->NodeId = TNode::NewNodeId();
    node->UpdateAlarmState();
    return node;
}

}  // namespace ovd
