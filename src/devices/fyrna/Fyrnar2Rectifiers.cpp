/*
 * Models a fixed set of rectifiers that exist from construction on, whatever is fitted. The
 * collection passes each device event to its base class first and then to every rectifier. A
 * rectifier binds its unit's magazine status along with its own objects, and once the
 * configuration has been read that status decides whether its registration status is polled and
 * whether it can count as fitted.
 */
#include "devices/fyrna/Fyrnar2Rectifiers.h"

#include "core/Format.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

namespace ovd {
namespace {

// "crectm-Status" of a unit whose magazine is fitted.
constexpr std::int32_t kMagazineFitted = 20;

}  // namespace

TFyrnar2Rectifier::TFyrnar2Rectifier(IFyrnaDevice& device, const TFyrnaRectifiers& rectifiers, int number)
    : TFyrnaRectifier(device, rectifiers, number)
{
    // Numbers count from 1, three to a unit: number 7 gives unit 3, position 1 and the name
    // "03:1", number 6 gives unit 2, position 3.
    const int unit = (number + 2) / 3;
    const int position = (number - 1) % 3 + 1;
    SetPlace(unit, position, Format("%.2d:%d", {unit, position}));
}

void TFyrnar2Rectifier::MibSpecAvailable()
{
    BindRectifierObjects(false);
    const QString column = QStringLiteral("crectm-Status");
    const TIMibSpec* spec = Device().GetConfigMibSpec();
    // Without the column the pointer stays null, and IsMagazineFitted then answers false for every
    // rectifier.
    if (spec && spec->HasMibTableColumn(column))
        FMagazineStatus = CreateConfigTableObject(column, {Unit()}, 1);
}

void TFyrnar2Rectifier::Config2Available()
{
    if (IsMagazineFitted())
        RegisterStatus();
}

void TFyrnar2Rectifier::DestroyMibObjects()
{
    TFyrnaRectifier::DestroyMibObjects();
    if (FMagazineStatus) {
        // The object leaves the configuration group before it is released itself, so the group is
        // not left with a released object.
        ReleaseConfig2Object(FMagazineStatus);
        ReleaseObject(FMagazineStatus);
    }
}

bool TFyrnar2Rectifier::IsMagazineFitted() const
{
    return FMagazineStatus && FMagazineStatus->GetValueIsSet() && FMagazineStatus->GetIntegerValue() == kMagazineFitted;
}

bool TFyrnar2Rectifier::IsFitted() const
{
    return IsMagazineFitted() && TFyrnaRectifier::IsFitted();
}

TFyrnar2Rectifiers::TFyrnar2Rectifiers(IFyrnaDevice& device) : TFyrnaRectifiers(device)
{
    for (int number = 1; number <= kRectifierCount; ++number)
        FRectifiers.push_back(std::make_unique<TFyrnar2Rectifier>(device, *this, number));
    FCount = kRectifierCount;
}

TFyrnar2Rectifiers::~TFyrnar2Rectifiers()
{
    // The rectifiers are taken down here because the base destructor can no longer reach this
    // class's override.
    FreeRectifiers();
}

void TFyrnar2Rectifiers::MibSpecAvailable()
{
    TFyrnaRectifiers::MibSpecAvailable();
    ForEachRectifier([](TFyrnaRectifier& r) { r.MibSpecAvailable(); });
}

void TFyrnar2Rectifiers::DestroyMibObjects()
{
    TFyrnaRectifiers::DestroyMibObjects();
    // Only the bindings go. The rectifiers stay in the vector, so a later MibSpecAvailable can
    // bind them again.
    ForEachRectifier([](TFyrnaRectifier& r) { r.DestroyMibObjects(); });
}

void TFyrnar2Rectifiers::Config2Available()
{
    TFyrnaRectifiers::Config2Available();
    ForEachRectifier([](TFyrnaRectifier& r) { r.Config2Available(); });
}

TFyrnaRectifier* TFyrnar2Rectifiers::GetRectifier(int number) const
{
    return number >= 1 && number <= FCount ? FRectifiers[static_cast<size_t>(number - 1)].get() : nullptr;
}

void TFyrnar2Rectifiers::FreeRectifiers()
{
    for (const std::unique_ptr<TFyrnar2Rectifier>& rectifier : FRectifiers)
        rectifier->DestroyMibObjects();
    FRectifiers.clear();
    FCount = 0;
}

}  // namespace ovd
