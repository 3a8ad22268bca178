/*
 * Puts an element's polled objects into its real-time list and takes them out again, and answers
 * from the polled configuration whether a string or bloc position exists. The callers pass the
 * addresses of their own pointer fields, which are filled on making and handed back on release.
 */
#include "devices/morra/MorraElement.h"

#include "devices/morra/MorraParts.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

bool PolledAtLeast(const TMibObject* obj, int number)
{
    // With a polled value of 2, positions 1 and 2 are installed and 3 is not. A null or unread
    // object counts as nothing installed.
    return obj && obj->GetValueIsSet() && obj->GetIntegerValue() >= number;
}

}  // namespace

TMorraElement::TMorraElement(TMorraParts& morra) : TMiniElement(morra), Morra(morra) {}

void MakeRealTime2Objects(TMiniElement& element, std::initializer_list<std::pair<TMibObject**, QString>> objects,
                          const QList<int>& indexes)
{
    for (const auto& [obj, name] : objects) {
        *obj = indexes.isEmpty() ? element.CreateRealTimeObject(name)
                                 : element.CreateRealTimeTableObject(name, indexes, static_cast<int>(indexes.size()));
        element.RegisterRealTime2Object(*obj);
    }
}

void ReleaseRealTime2Objects(TMiniElement& element, std::initializer_list<TMibObject**> objects)
{
    for (TMibObject** obj : objects) {
        // The list entry goes before the object does, or the list would be left with a pointer to
        // a released object.
        if (*obj)
            element.UnregisterRealTime2Object(*obj);
        element.ReleaseMibObject(*obj);
    }
}

void ReleaseConfig2Objects(TMiniElement& element, std::initializer_list<TMibObject**> objects)
{
    for (TMibObject** obj : objects) {
        if (*obj)
            element.UnregisterConfig2Object(*obj);
        element.ReleaseMibObject(*obj);
    }
}

bool TMorraElement::StringInstalled(int number) const
{
    return PolledAtLeast(Morra.NumberOfStringsObject(), number);
}

bool TMorraElement::BlocInstalled(int number) const
{
    return PolledAtLeast(Morra.BlocsPerStringObject(), number);
}

}  // namespace ovd
