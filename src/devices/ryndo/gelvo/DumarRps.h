#pragma once
// The Dumar controller and the Eskel_00c: Gelvo variants with an auxiliary temperature input, a
// data log of the other kind and interface versions of their own.

#include "devices/ryndo/gelvo/GelvoRps.h"

namespace ovd {

// Supports the Gelvo's interface versions.
class TDumar : public TGelvo {
public:
    bool GetDataLogKindFlag() const override { return true; }
    void GetRejectedInterfaceVersions(TInterfaceVersions& versions) const override;
    std::unique_ptr<TMiniChannelCollection> CreateChannelCollection() override;
};

class TEskel_00c : public TGelvo {
public:
    bool GetDataLogKindFlag() const override { return true; }
    void GetRejectedInterfaceVersions(TInterfaceVersions& versions) const override;
    void GetSupportedInterfaceVersions(TInterfaceVersions& versions) const override;
    std::unique_ptr<TMiniChannelCollection> CreateChannelCollection() override;
};

}  // namespace ovd
