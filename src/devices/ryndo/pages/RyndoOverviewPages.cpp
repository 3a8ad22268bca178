/*
 * Chooses the form a page node opens in two steps: the caption selects a set of four form classes,
 * then the family selects one of them. A caption or family without a match gives an empty class.
 */
#include "devices/ryndo/pages/RyndoOverviewPages.h"

#include "devices/ryndo/pages/RyndoBatteryFrm.h"
#include "devices/ryndo/pages/RyndoControlSummaryFrm.h"
#include "devices/ryndo/pages/RyndoIdentityFrm.h"

namespace ovd {
namespace {

// The arguments go by position: Gelvo, Hesta, Kemba, Jarol. A swapped pair would still compile and
// open another family's form.
template <class TGelvoPage, class THestaPage, class TKembaPage, class TJarolPage>
TPageFormClass PageOfFamily(TRyndoFamily family)
{
    switch (family) {
    case TRyndoFamily::Gelvo:
        return PageFormClassOf<TGelvoPage>();
    case TRyndoFamily::Hesta:
        return PageFormClassOf<THestaPage>();
    case TRyndoFamily::Kemba:
        return PageFormClassOf<TKembaPage>();
    case TRyndoFamily::Jarol:
        return PageFormClassOf<TJarolPage>();
    }
    // A value outside the four enumerators passes the switch and ends here.
    return {};
}

}  // namespace

TPageFormClass RyndoOverviewPageOf(const char* caption, TRyndoFamily family)
{
    const QLatin1String page(caption);
    if (page == QLatin1String("System Identification"))
        return PageOfFamily<TGelvoIdentityForm, THestaIdentityForm, TKembaIdentityForm, TJarolIdentityForm>(family);
    if (page == QLatin1String("Batteries"))
        return PageOfFamily<TGelvoBatteryForm, THestaBatteryForm, TKembaBatteryForm, TJarolBatteryForm>(family);
    if (page == QLatin1String("Control Processes"))
        return PageOfFamily<TGelvoControlSummaryForm, THestaControlSummaryForm, TKembaControlSummaryForm,
                            TJarolControlSummaryForm>(family);
    return {};
}

}  // namespace ovd
