#include "devices/ryndo/gelvo/DumarRps.h"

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
    versions = InterfaceVersionsOf({{44, 44}});
}

}  // namespace ovd
