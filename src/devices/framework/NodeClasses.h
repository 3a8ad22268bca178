#pragma once
// The tables through which the node base makes nodes of classes that live in higher libraries:
// the stream readers of the map and Pontal nodes by class ident and of device nodes, the paste
// constructors by the kind of copied item, and the Fyrna device node of old node files. The
// shell and the model libraries fill them when the program starts.

#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TNode;
class TReader;
class TRps;

// Class idents of the node file that have readers of their own; any other names a device node.
inline const QString kMapNodeIdent = QStringLiteral("TMapNode");
inline const QString kPontalNodeIdent = QStringLiteral("TPontalNode");
inline const QString kPontalChildNodeIdent = QStringLiteral("TPontalChildNode");

// Kinds of copied map items.
enum TCopiedNodeKind : int {
    cnkMapLabel = 0,
    cnkMapNode = 1,
    cnkDeviceNode = 2,
    cnkPontalGroupNode = 3,
};

// One copied map item, independent of the tree; the map library's copy buffer fills the rest.
class TCopiedNodeContainer {
public:
    explicit TCopiedNodeContainer(int kind, QString className = {}) : Kind(kind), ClassName(std::move(className)) {}
    virtual ~TCopiedNodeContainer() = default;
    int Kind;
    QString ClassName;
};

// Reads one node after its class ident; parent is the node it will go under (null for the root).
// Raises EStreamError descendants.
using TNodeReader = std::function<std::unique_ptr<TNode>(TReader& reader, TNode* parent, int version)>;
// Makes a node under parent from a copied item; null when the item makes no node.
using TPasteConstructor = std::function<std::unique_ptr<TNode>(const TCopiedNodeContainer& container, TNode& parent)>;
// The Fyrna device node of a device read from an old node file.
using TFyrnaNodeClass = std::function<std::unique_ptr<TNode>(const QString& name, TRps& rps, TNode* parent)>;

// Registering again replaces the earlier entry; an empty function removes it.
void RegisterNodeReader(const QString& classIdent, TNodeReader reader);
void RegisterDeviceNodeReader(TNodeReader reader);
void RegisterPasteConstructor(int kind, TPasteConstructor create);
void RegisterFyrnaNodeClass(TFyrnaNodeClass create);
// Empties every table (tests).
void ResetNodeClasses();

// Null when nothing is registered.
TNodeReader FindNodeReader(const QString& classIdent);
TNodeReader GetDeviceNodeReader();
TPasteConstructor FindPasteConstructor(int kind);
TFyrnaNodeClass GetFyrnaNodeClass();

}  // namespace ovd
