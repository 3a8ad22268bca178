#pragma once
// What the XML tests compare: trees as text dumps, messages as the program raises them.

#include "core/Exception.h"
#include "xml/XMLNode.h"

#include <string>

namespace ovd::test {

// Every node's name and raw value, depth first: equal dumps mean equal trees.
inline std::string Dump(const TXMLNode& node)
{
    std::string dump = (node.Name() + QLatin1Char('=') + node.Value()).toStdString() + "{";
    for (int i = 0; i < node.Count(); ++i)
        dump += Dump(*node.GetChild(i));
    return dump + "}";
}

// The message of the EXMLIOError that f raises, without its stack dump.
template <typename F>
std::string XMLErrorOf(F&& f)
{
    try {
        f();
    } catch (const EXMLIOError& e) {
        return e.Text().toStdString();
    }
    return "(no error)";
}

// A message as raised: every raised message ends with a full stop.
inline std::string Raised(std::string message)
{
    return message.ends_with('.') ? message : message + '.';
}

}  // namespace ovd::test
