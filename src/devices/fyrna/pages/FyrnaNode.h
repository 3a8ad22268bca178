#pragma once
// The browser-tree node of a Fyrna device: the device's root node with one page node per Fyrna
// page. Which page nodes exist depends on the identity's variant; when polling finds another
// release the device object is replaced, and the node adds or removes only the page nodes that
// differ, re-pointing every page node to the new object.

#include "app/model/RpsRootNode.h"

#include <cstdint>

namespace ovd {

struct TFyrnaPageNodeDef;

// The identity variant of rps; 0 for an identity that is not a Fyrna one.
int FyrnaVariantOf(const TRps& rps);

class TFyrnaNode : public TRpsRootNode {
public:
    using TRpsRootNode::TRpsRootNode;

    static inline const QString kClassName = QStringLiteral("TFyrnaNode");
    static inline const QString kBitmapName = QStringLiteral("DEFAULTRPSBITMAP");
    static inline const QString kDefaultCaption = QStringLiteral("Fyrna Hotspot");

    void UpdateAlarmState() override;
    QString GetBitmapName() const override;
    QString GetDefaultCaption() const override;
    void CreateChildNodes() override;
    QString NodeClassName() const override { return kClassName; }
    void RpsMessage(TMessage& message) override;

    // The device was replaced by next (another release): the page nodes follow it.
    void ChangeRelease(TRps& next);

    TRpsChildNode* RelayControlNode() const { return FRelayControlNode; }
    TRpsChildNode* VarelStatusNode() const { return FVarelStatusNode; }
    TRpsChildNode* ControlProcessesNode() const { return FControlProcessesNode; }
    int Variant() const { return FVariant; }

private:
    TRpsChildNode& AddPageNode(const TFyrnaPageNodeDef& def);
    void AddRelayControlNode();
    void RemovePageNode(TRpsChildNode*& node);

    TRpsChildNode* FRelayControlNode = nullptr;
    TRpsChildNode* FVarelStatusNode = nullptr;
    TRpsChildNode* FControlProcessesNode = nullptr;
    int FVariant = 0;
};

// Registers the Fyrna node class (map tool, device-node class, the node of old node files) and the
// view state of the Fyrna pages.
void RegisterFyrnaNode();

}  // namespace ovd
