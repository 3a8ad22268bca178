#pragma once
// The browser-tree nodes of a Morra: the root node with the system page, and below it
// "Identification", one node per string with one node per bloc under it, and "Log Management"
// last. The string and bloc nodes follow the unit's configuration, and tell the log views which
// string and bloc a selection stands for.

#include "app/model/RpsRootNode.h"
#include "devices/morra/MorraPageNode.h"

namespace ovd {

class TMorra;

class TMorraNode : public TRpsRootNode {
public:
    TMorraNode(const QString& name, TRps& rps, TNode* parent);

    static inline const QString kClassName = QStringLiteral("TMorraNode");
    static inline const QString kBitmapName = QStringLiteral("DEFAULTMORRABITMAP");
    static inline const QString kDefaultCaption = QStringLiteral("Morra Hotspot");
    static inline const QString kIdentification = QStringLiteral("Identification");
    static inline const QString kLogManagement = QStringLiteral("Log Management");

    QString GetBitmapName() const override { return kBitmapName; }
    QString GetDefaultCaption() const override { return kDefaultCaption; }
    QString NodeClassName() const override { return kClassName; }
    void CreateChildNodes() override;
    void UpdateAlarmState() override;
    void AddRpsIds(TIntList& list) const override;
    void RpsMessage(TMessage& message) override;

    // The string nodes, and the bloc nodes under each, as many as the device has.
    void BringStringsInStep();
    // Null when the node's device is gone.
    TMorra* Morra() const;

    bool HasLogManagement = false;

protected:
    void AddRpsRow(IRpsTableUpdates& updates) override;

private:
    int StringNodeCount() const;
    void BringBlocsInStep(TNode& stringNode, int stringNumber);
};

class TMorraChildNode : public TRpsChildNode, public IMorraPageNode {
public:
    static constexpr std::uint8_t kImageKind = 12;

    // Numbers are 1-based; 0 for a page of the whole unit (or string).
    TMorraChildNode(const QString& caption, TRps* rps, TNode& parent, int stringNumber, int blocNumber);

    int GetStringNumber() const override { return StringNumber; }
    int GetBlocNumber() const override { return BlocNumber; }
    QString GetTranslatedCaption() const override;
    QString GetQualifiedCaption() const override;
    void AddRpsIds(TIntList& list) const override;

    const int StringNumber;
    const int BlocNumber;
};

// The codes after a Morra's RPS id that the log views decode into the string shown, and the
// numbers of strings and blocs to show: -1000 - string (string and bloc nodes only), -3000 -
// strings, -4000 - blocs.
void AddMorraRpsIds(TIntList& list, const TMorra* morra, int stringNumber);

// Registers the Morra node class (its map tool and device-node class) and its pages' form states.
void RegisterMorraNode();

}  // namespace ovd
