/*
 * Gives the two Gelvo variants their interface version lists and the channel collection type they
 * share. TDumar leaves the supported versions to TGelvo, while TEskel_00c states its own.
 */
#include "devices/ryndo/gelvo/DumarRps.h"
#include "devices/ryndo/gelvo/GelvoChannels.h"

namespace ovd {

void TDumar::GetRejectedInterfaceVersions(TInterfaceVersions& versions) const
{
    versions = InterfaceVersionsOf({{1, 17}});
}

void TEskel_00c::GetRejectedInterfaceVersions(TInterfaceVersions& versions) const
{
    versions = InterfaceVersionsOf({{1, 17}});
}

void TEskel_00c::GetSupportedInterfaceVersions(TInterfaceVersions& versions) const
{
    // Replaces the Gelvo's list instead of adding to it.
    versions = InterfaceVersionsOf({{44, 44}});
}

std::unique_ptr<TMiniChannelCollection> TDumar::CreateChannelCollection()
{
    return std::make_unique<TDumarChannelCollection>(*this);
}

std::unique_ptr<TMiniChannelCollection> TEskel_00c::CreateChannelCollection()
{
    return std::make_unique<TDumarChannelCollection>(*this);
}

}  // namespace ovd
