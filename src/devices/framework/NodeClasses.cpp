/*
 * Holds one set of registered factory functions, which the node base looks up by class ident or
 * kind whenever it reads or pastes a node. Registration must therefore come before the first read
 * or paste.
 */
#include "devices/framework/NodeClasses.h"

#include <QHash>

namespace ovd {
namespace {

struct TTables {
    QHash<QString, TNodeReader> Readers;
    TNodeReader DeviceReader;
    QHash<int, TPasteConstructor> PasteConstructors;
    TFyrnaNodeClass FyrnaNode;
};

TTables& Tables()
{
    // Built on first use, so registering works even during the static initialisation of another
    // source file.
    static TTables tables;
    return tables;
}

template <typename Key, typename Value>
void Put(QHash<Key, Value>& table, const Key& key, Value value)
{
    // An empty std::function tests false, so the table holds callable entries only.
    if (value)
        table.insert(key, std::move(value));
    else
        table.remove(key);
}

}  // namespace

void RegisterNodeReader(const QString& classIdent, TNodeReader reader)
{
    Put(Tables().Readers, classIdent, std::move(reader));
}

void RegisterDeviceNodeReader(TNodeReader reader)
{
    Tables().DeviceReader = std::move(reader);
}

void RegisterPasteConstructor(int kind, TPasteConstructor create)
{
    Put(Tables().PasteConstructors, kind, std::move(create));
}

void RegisterFyrnaNodeClass(TFyrnaNodeClass create)
{
    Tables().FyrnaNode = std::move(create);
}

void ResetNodeClasses()
{
    Tables() = TTables{};
}

TNodeReader FindNodeReader(const QString& classIdent)
{
    // A missing key yields an empty function, which callers must test before calling it.
    return Tables().Readers.value(classIdent);
}

TNodeReader GetDeviceNodeReader()
{
    return Tables().DeviceReader;
}

TPasteConstructor FindPasteConstructor(int kind)
{
    return Tables().PasteConstructors.value(kind);
}

TFyrnaNodeClass GetFyrnaNodeClass()
{
    return Tables().FyrnaNode;
}

}  // namespace ovd
