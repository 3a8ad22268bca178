#pragma once
// The false "latest record" numbers a faulty controller was seen to answer, for the uploaders'
// cases: far ahead, within and past a 16-bit log's reach, all ones, and back behind what is stored.

#include <QtGlobal>
#include <array>
#include <functional>

namespace ovd::test {

struct TFalseLatest {
    const char* Name;
    std::function<quint32(quint32 latest)> Latest;
};

inline const std::array<TFalseLatest, 4>& FalseLatestNumbers()
{
    static const std::array<TFalseLatest, 4> falses = {{
        {"+1,000", [](quint32 latest) { return latest + 1000; }},
        {"+60,000", [](quint32 latest) { return latest + 60000; }},
        {"all ones", [](quint32) { return 0xFFFFFFFFu; }},
        {"back to 5", [](quint32) { return 5u; }},
    }};
    return falses;
}

}  // namespace ovd::test
