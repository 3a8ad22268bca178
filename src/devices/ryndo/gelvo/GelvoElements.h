#pragma once
// The Gelvo family's alarm element and its two logs, as far as they are built yet.

#include "devices/ryndo/gelvo/GelvoAlarmElement.h"
#include "devices/ryndo/common/RyndoLogElement.h"

namespace ovd {

class TGelvoEventlog : public TRyndoLogElement {
public:
    explicit TGelvoEventlog(TMiniRps& rps) : TRyndoLogElement(rps, QStringLiteral("GelvoEventlog"), sfUpload) {}
};

class TGelvoDatalog : public TRyndoLogElement {
public:
    explicit TGelvoDatalog(TMiniRps& rps) : TRyndoLogElement(rps, QStringLiteral("TGelvoDatalog"), sfLocal) {}
};

}  // namespace ovd
