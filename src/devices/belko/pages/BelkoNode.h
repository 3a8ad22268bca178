#pragma once
// The browser-tree node of a Belko device: the device's root node with one page node per Belko
// page. The slave pages (a slave's LVD and alarm configuration) exist only for the slaves that are
// fitted; once the device is registered the node keeps them, and the device's fitted flags, in
// step with the slaves the device reports present, telling the browsers as it adds and removes
// them. The two page nodes whose children come and go keep them in caption order.

#include "app/model/RpsRootNode.h"

namespace ovd {

class TBelko;

// A page node whose children stand in ascending order of caption, whatever the order they came in.
class TBelkoChildNode : public TRpsChildNode {
public:
    using TRpsChildNode::TRpsChildNode;
    // A new node appended to parent (in caption order when parent is one of these).
    static TBelkoChildNode& Add(const QString& caption, std::uint8_t imageKind, TRps* rps, TNode& parent);

    // The index is ignored: the caption decides the place.
    void AddChild(std::unique_ptr<TNode> node, int index = -1) override;
};

class TBelkoNode : public TRpsRootNode {
public:
    using TRpsRootNode::TRpsRootNode;

    static inline const QString kClassName = QStringLiteral("TBelkoNode");
    static inline const QString kBitmapName = QStringLiteral("DEFAULTBELKOBITMAP");
    static inline const QString kDefaultCaption = QStringLiteral("Belko Hotspot");
    static inline const QString kControlProcesses = QStringLiteral("Control Processes");
    static inline const QString kMasterLvd = QStringLiteral("Master LVD");
    static inline const QString kSystemAlarmConfiguration = QStringLiteral("System Alarm Configuration");

    void UpdateAlarmState() override;
    QString GetBitmapName() const override { return kBitmapName; }
    QString GetDefaultCaption() const override { return kDefaultCaption; }
    void CreateChildNodes() override;
    QString NodeClassName() const override { return kClassName; }
    void RpsMessage(TMessage& message) override;

    // Adds the page nodes of the slaves the registered device reports present and removes those
    // of the others; the fitted flags follow. Nothing while the device is not registered.
    void SyncSlavePages();

private:
    TBelko* Belko() const;
};

// Registers the Belko node class (map tool, device-node class) and the system page's view state.
void RegisterBelkoNode();

}  // namespace ovd
