#pragma once
// A validation warning: the text a failed rule shows and the objects it concerns. Its rule owns it;
// the rule container lists it while it is active.

#include <QString>
#include <variant>
#include <vector>

namespace ovd {

class TMibComponentSpec;
class TMibObject;

// A warning names MIB objects and, for table rules, the table's specification.
using TWarningObject = std::variant<TMibObject*, const TMibComponentSpec*>;

class TValidationWarning {
public:
    TValidationWarning() = default;
    TValidationWarning(const TValidationWarning&) = delete;
    TValidationWarning& operator=(const TValidationWarning&) = delete;

    // Appends the object unless the list already holds it.
    void AddObject(TWarningObject object);
    void ClearObjects() { FObjects.clear(); }
    const std::vector<TWarningObject>& GetObjects() const { return FObjects; }

    QString Text;
    // True while the warning is registered with the rule container.
    bool Active = false;

private:
    // Not owned.
    std::vector<TWarningObject> FObjects;
};

}  // namespace ovd
