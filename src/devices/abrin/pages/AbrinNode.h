#pragma once
// The browser-tree node of an Abrin device: the device's root node with its system page and one
// page node per Abrin page, the process pages below "Control Processes".

#include "app/model/RpsRootNode.h"

namespace ovd {

class TAbrinNode : public TRpsRootNode {
public:
    using TRpsRootNode::TRpsRootNode;

    static inline const QString kClassName = QStringLiteral("TAbrinNode");
    static inline const QString kBitmapName = QStringLiteral("DEFAULTABRINBITMAP");
    static inline const QString kDefaultCaption = QStringLiteral("Abrin Hotspot");
    static inline const QString kControlProcesses = QStringLiteral("Control Processes");

    void UpdateAlarmState() override;
    QString GetBitmapName() const override { return kBitmapName; }
    QString GetDefaultCaption() const override { return kDefaultCaption; }
    void CreateChildNodes() override;
    QString NodeClassName() const override { return kClassName; }
};

// Registers the Abrin node class (map tool, device-node class) and the system page's view state.
void RegisterAbrinNode();

}  // namespace ovd
