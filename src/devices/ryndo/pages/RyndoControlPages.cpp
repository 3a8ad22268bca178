/*
 * Finds the page class that a control-process node opens, from its caption and the device's
 * family. One constant table pairs each caption and family with a function that yields the page
 * class. A lookup scans the rows in order and calls only the function of the first row that
 * matches both.
 */
#include "devices/ryndo/pages/RyndoControlPages.h"

#include "devices/ryndo/pages/GelvoAlarmSettingsFrm.h"
#include "devices/ryndo/pages/JarolAuxDisconnectFrm.h"
#include "devices/ryndo/pages/KembaGeneratorFrm.h"
#include "devices/ryndo/pages/KembaLvdFrm.h"
#include "devices/ryndo/pages/KembaMidpointFrm.h"
#include "devices/ryndo/pages/RyndoBatteryCurrentLimitFrm.h"
#include "devices/ryndo/pages/RyndoLvdFrm.h"
#include "devices/ryndo/pages/RyndoTempCompFrm.h"

#include <QByteArrayView>

namespace ovd {
namespace {

struct TControlPageDef {
    const char* Caption;
    TRyndoFamily Family;
    TPageFormClass (*PageClass)();
};

// Gives every page type the same plain function signature, so the table can hold addresses and
// PageFormClassOf runs only when a lookup picks the row.
template <class TPage>
TPageFormClass PageOf()
{
    return PageFormClassOf<TPage>();
}

using enum TRyndoFamily;

// A caption may repeat across families but not within one, since the later row would never be
// reached. The Kemba has a single "LVD" row, so "LVD1" with Kemba finds nothing.
const TControlPageDef kControlPages[] = {
    {"Temperature Compensation", Gelvo, &PageOf<TGelvoTempCompForm>},
    {"Temperature Compensation", Hesta, &PageOf<THestaTempCompForm>},
    {"Temperature Compensation", Kemba, &PageOf<TKembaTempCompForm>},
    {"Temperature Compensation", Jarol, &PageOf<TJarolTempCompForm>},
    {"Battery Current Limit", Gelvo, &PageOf<TGelvoBatteryCurrentLimitForm>},
    {"Battery Current Limit", Hesta, &PageOf<THestaBatteryCurrentLimitForm>},
    {"Battery Current Limit", Kemba, &PageOf<TKembaBatteryCurrentLimitForm>},
    {"Battery Current Limit", Jarol, &PageOf<TJarolBatteryCurrentLimitForm>},
    {"LVD1", Gelvo, &PageOf<TGelvoLVD1Form>},
    {"LVD2", Gelvo, &PageOf<TGelvoLVD2Form>},
    {"LVD1", Hesta, &PageOf<THestaLVD1Form>},
    {"LVD2", Hesta, &PageOf<THestaLVD2Form>},
    {"LVD1", Jarol, &PageOf<TJarolLVD1Form>},
    {"LVD2", Jarol, &PageOf<TJarolLVD2Form>},
    {"LVD", Kemba, &PageOf<TKembaLVDForm>},
    {"Auxiliary Temperature Disconnect", Jarol, &PageOf<TJarolAuxDisconnectForm>},
    {"Alarm Settings", Gelvo, &PageOf<TGelvoAlarmConfigurationForm>},
    {"Midpoint Monitoring", Kemba, &PageOf<TKembaBatteryMidpointForm>},
    {"Generator", Kemba, &PageOf<TKembaGeneratorForm>},
};

}  // namespace

TPageFormClass RyndoControlPageFormClass(const char* caption, TRyndoFamily family)
{
    // The views compare characters; comparing the bare pointers would compare addresses.
    for (const TControlPageDef& def : kControlPages)
        if (def.Family == family && QByteArrayView(def.Caption) == QByteArrayView(caption))
            return def.PageClass();
    return {};
}

}  // namespace ovd
