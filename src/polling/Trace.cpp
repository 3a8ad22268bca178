#include "polling/Trace.h"

#include <utility>

namespace ovd {
namespace {

// Main thread only, like the polling engine that writes to it.
ITraceSink* Sink = nullptr;

}  // namespace

ITraceSink* SetTraceSink(ITraceSink* sink)
{
    return std::exchange(Sink, sink);
}

bool TTrace::IsOn()
{
    return Sink != nullptr;
}

void TTrace::Write(const QString& line) const
{
    if (Sink)
        Sink->TraceLine(Category, line);
}

}  // namespace ovd
