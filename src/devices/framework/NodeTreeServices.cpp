/*
 * Keeps the registered node tree and purge state source in function-local statics, so both can be
 * set at any time.
 */
#include "devices/framework/NodeTreeServices.h"

#include <utility>

namespace ovd {
namespace {

INodeTree*& RegisteredTree()
{
    static INodeTree* tree = nullptr;
    return tree;
}

std::function<int()>& PurgeStateSource()
{
    static std::function<int()> source;
    return source;
}

}  // namespace

INodeTree* SetNodeTree(INodeTree* tree)
{
    // Returning the previous tree lets a caller put it back later.
    return std::exchange(RegisteredTree(), tree);
}

INodeTree* GetNodeTree()
{
    return RegisteredTree();
}

void SetPurgeStateSource(std::function<int()> source)
{
    PurgeStateSource() = std::move(source);
}

int GetPurgeManagerState()
{
    return PurgeStateSource() ? PurgeStateSource()() : psIdle;
}

}  // namespace ovd
