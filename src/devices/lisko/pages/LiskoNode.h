#pragma once
// The browser-tree node of a Lisko device: its schematic page, and below it the identification,
// the control processes with a page per process, and the alarm configuration.

#include "app/model/RpsRootNode.h"

#include <span>

namespace ovd {

// One page node of the device: its caption, the caption of its parent (none: the device node),
// its tree image and its page, where the page exists.
struct TLiskoPageNode {
    const char* Caption;
    const char* Parent;
    std::uint8_t ImageKind;
    TPageFormClass Page;
};

class TLiskoNode : public TRpsRootNode {
public:
    using TRpsRootNode::TRpsRootNode;

    static inline const QString kClassName = QStringLiteral("TLiskoNode");
    static inline const QString kBitmapName = QStringLiteral("DEFAULTTARSELBITMAP");
    static inline const QString kDefaultCaption = QStringLiteral("Tarsel Hotspot");

    // The page nodes in the order they are made; each parent comes before its children.
    static std::span<const TLiskoPageNode> PageNodes();

    void UpdateAlarmState() override;
    QString GetBitmapName() const override { return kBitmapName; }
    QString GetDefaultCaption() const override { return kDefaultCaption; }
    void CreateChildNodes() override;
    QString NodeClassName() const override { return kClassName; }
};

// Registers the Lisko node class: its map tool and its device-node class, and its pages' states.
void RegisterLiskoNode();

}  // namespace ovd
