/*
 * Pairs each monitor type with a function that makes its device, and enters the pairs in the class
 * table; the public list of types is drawn from the same pairs, so the two cannot drift apart.
 */
#include "devices/ryndo/RyndoModels.h"

#include "devices/framework/RpsClasses.h"
#include "devices/ryndo/gelvo/DumarRps.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaRps.h"

#include <utility>

namespace ovd {
namespace {

template <class T>
std::unique_ptr<TRps> Create()
{
    return std::make_unique<T>();
}

// A further model needs its row here and a larger array size in both functions and the header.
const std::array<std::pair<TMonitorType, TRpsClass>, 7>& Classes()
{
    static const std::array<std::pair<TMonitorType, TRpsClass>, 7> classes{{
        {TMonitorType::Gelvo, Create<TGelvo>},
        {TMonitorType::Dumar, Create<TDumar>},
        {TMonitorType::Eskel_00c, Create<TEskel_00c>},
        {TMonitorType::Hesta, Create<THesta>},
        {TMonitorType::Eskel, Create<TEskel>},
        {TMonitorType::Kemba, Create<TKemba>},
        {TMonitorType::Jarol, Create<TJarol>},
    }};
    return classes;
}

}  // namespace

const std::array<TMonitorType, 7>& RyndoMonitorTypes()
{
    // Built once, on the first call, in the order of the rows in Classes.
    static const std::array<TMonitorType, 7> types = [] {
        std::array<TMonitorType, 7> models{};
        for (size_t i = 0; i < models.size(); ++i)
            models[i] = Classes()[i].first;
        return models;
    }();
    return types;
}

void RegisterRyndoModels()
{
    for (const auto& [model, create] : Classes())
        RegisterRpsClass(model, create);
}

}  // namespace ovd
