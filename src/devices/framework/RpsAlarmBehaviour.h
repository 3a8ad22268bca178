#pragma once
// What happens when an alarm of a tree node activates, as far as the node tree needs to know: a
// value the node owns, copies, streams and hands to the properties page. The alarm subsystem
// registers the class that holds the real settings; the node base only stores and passes it on.

#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TReader;
class TWriter;

class TRpsAlarmBehaviour {
public:
    virtual ~TRpsAlarmBehaviour() = default;

    // The default behaviour (the one a new tree root gets).
    static std::unique_ptr<TRpsAlarmBehaviour> Create();
    // After its ident "TRpsAlarmBehaviour", which the caller has read; version is the node file's.
    static std::unique_ptr<TRpsAlarmBehaviour> CreateFromStream(TReader& reader, int version);

    // A deep copy.
    virtual std::unique_ptr<TRpsAlarmBehaviour> Clone() const = 0;
    // Writes the ident "TRpsAlarmBehaviour", then the fields.
    virtual void WriteToStream(TWriter& writer) const = 0;
};

// The behaviour shown by the properties page: a copy of the effective behaviour, whether the node
// has its own, and the caption of the node that defines it.
struct TRpsAlarmBehaviourProperties {
    std::unique_ptr<TRpsAlarmBehaviour> Behaviour;
    bool OwnBehaviour = false;
    QString OwnerCaption;
};

struct TRpsAlarmBehaviourClass {
    std::function<std::unique_ptr<TRpsAlarmBehaviour>()> Create;
    std::function<std::unique_ptr<TRpsAlarmBehaviour>(TReader& reader, int version)> CreateFromStream;
};

// The alarm subsystem's class; registering again replaces it, an empty class unregisters.
void RegisterRpsAlarmBehaviourClass(TRpsAlarmBehaviourClass behaviourClass);

}  // namespace ovd
