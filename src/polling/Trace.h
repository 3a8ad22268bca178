#pragma once
// Diagnostic trace points of the polling engine. They are compiled in but write nothing until a
// sink is installed (a test, or a developer chasing a device's conversation).

#include <QString>

namespace ovd {

class ITraceSink {
public:
    virtual ~ITraceSink() = default;
    virtual void TraceLine(const QString& category, const QString& line) = 0;
};

// Installs the sink (null: nothing is written) and returns the previous one.
ITraceSink* SetTraceSink(ITraceSink* sink);

// One named trace, such as "PollingMachine".
class TTrace {
public:
    explicit TTrace(QString category) : Category(std::move(category)) {}
    void Write(const QString& line) const;
    // Whether a sink takes lines: trace points on the poll path build their lines only then.
    static bool IsOn();

    const QString Category;
};

}  // namespace ovd
