/*
 * Picks the table of protected settings by the interface's major version and polls one
 * access-level object for each name in it. The table is chosen before the objects are made,
 * because its count decides how many there are. AccessLevels[i] belongs to the name with index i +
 * 1. DestroyMibObjects gives the objects back but leaves the chosen names in place.
 */
#include "devices/mini/MiniKeypadAccess.h"

#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniRps.h"

#include <array>

namespace ovd {
namespace {

constexpr int kInterfaceSix = 6;

// The order carries meaning: the name at position i belongs to keypad-access cell i + 1.
constexpr std::array<const char*, 13> kInterfaceSixNames{
    "csv-Float-Voltage",       "ca-Low-Float-Threshold",      "ca-Low-Load-Threshold",     "ca-High-Float-Threshold",
    "ca-High-Load-Threshold",  "ca-High-Current-Threshold",   "ca-Batt-Temp-Threshold",    "ctc-Temperature-Compensation",
    "cme-Manual-Equalise",     "clvd-Disconnect-Voltage",     "ca-High-AC-Volts-Threshold", "ca-Low-AC-Volts-Threshold",
    "ca-Room-Temp-Threshold",
};

// Without the disconnect voltage the names after it move up by one: "ca-High-AC-Volts-Threshold"
// is cell 10 here but cell 11 in the table above.
constexpr std::array<const char*, 12> kLatestNames{
    "csv-Float-Voltage",       "ca-Low-Float-Threshold",     "ca-Low-Load-Threshold",      "ca-High-Float-Threshold",
    "ca-High-Load-Threshold",  "ca-High-Current-Threshold",  "ca-Batt-Temp-Threshold",     "ctc-Temperature-Compensation",
    "cme-Manual-Equalise",     "ca-High-AC-Volts-Threshold", "ca-Low-AC-Volts-Threshold",  "ca-Room-Temp-Threshold",
};

template <size_t N>
void NameAt(const std::array<const char*, N>& names, int index, QString& name)
{
    // The index counts from 1: 1 reads names[0] and N the last entry, while 0 or N + 1 gives a
    // null string instead of reading outside the array.
    name = index >= 1 && index <= static_cast<int>(N) ? QString::fromLatin1(names[static_cast<size_t>(index - 1)])
                                                      : QString();
}

}  // namespace

int TKeypadAccessInterfaceSix::GetCount() const
{
    return static_cast<int>(kInterfaceSixNames.size());
}

void TKeypadAccessInterfaceSix::GetName(int index, QString& name) const
{
    NameAt(kInterfaceSixNames, index, name);
}

int TKeypadAccessInterfaceLatest::GetCount() const
{
    return static_cast<int>(kLatestNames.size());
}

void TKeypadAccessInterfaceLatest::GetName(int index, QString& name) const
{
    NameAt(kLatestNames, index, name);
}

TMiniKeypadAccess::TMiniKeypadAccess(TMiniRps& rps)
    : TMiniElement(rps), Names(std::make_unique<TKeypadAccessInterfaceLatest>())
{
}

TMiniKeypadAccess::~TMiniKeypadAccess()
{
    TMiniKeypadAccess::DestroyMibObjects();
    // Set only after the clean-up, because DestroyMibObjects returns at once when it finds the
    // flag set.
    Destroying = true;
}

void TMiniKeypadAccess::MibSpecAvailable()
{
    Parameter = CreateConfigTableObject(QStringLiteral("ckp-Parameter"), {1}, 1);
    // Without a polling manager the latest names apply, as they do for every major version other
    // than 6.
    const bool six = Rps.PollingManager && Rps.PollingManager->GetInterfaceMajorVersion() == kInterfaceSix;
    if (six)
        Names = std::make_unique<TKeypadAccessInterfaceSix>();
    else
        Names = std::make_unique<TKeypadAccessInterfaceLatest>();
    AccessLevels.reserve(Names->GetCount());
    for (int index = 1; index <= Names->GetCount(); ++index)
        AccessLevels.append(CreateConfigTableObject(QStringLiteral("ckp-Keypad-Access"), {index}, 1));
}

void TMiniKeypadAccess::DestroyMibObjects()
{
    if (Destroying)
        return;
    // The loop variable is a copy, so the release nulls only that; the list keeps stale pointers
    // until it is cleared below.
    for (TMibObject* level : AccessLevels) {
        UnregisterConfig2Object(level);
        ReleaseMibObject(level);
    }
    AccessLevels.clear();
    if (Parameter)
        UnregisterConfig2Object(Parameter);
    ReleaseMibObject(Parameter);
}

}  // namespace ovd
