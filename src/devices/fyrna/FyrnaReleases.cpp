#include "devices/fyrna/FyrnaReleases.h"

#include "devices/fyrna/FyrnaSystem.h"

namespace ovd {

void TFyrnar2::CreateElements()
{
    System = Adopt(std::make_unique<TFyrnaSystem>(*this));
    CreateBaseElements();
}

void TFyrnar3::CreateElements()
{
    System = Adopt(std::make_unique<TFyrnar3System>(*this));
    CreateBaseElements();
}

void TFyrnar4::CreateElements()
{
    System = Adopt(std::make_unique<TFyrnaSystem>(*this));
    CreateBaseElements();
}

}  // namespace ovd
