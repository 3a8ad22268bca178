#pragma once
// Values that every device of a model or interface has alike (channel item tables, alarm kinds,
// flag descriptions): each distinct one is kept once, for the program's life, and every holder
// refers to it, so that a device keeps only what is its own. T is ordered (operator<).

#include <mutex>
#include <set>
#include <utility>

namespace ovd {

template <class T>
const T& KeptOnce(T value)
{
    static std::mutex guard;
    static std::set<T> kept;
    const std::lock_guard lock(guard);
    return *kept.insert(std::move(value)).first;
}

}  // namespace ovd
