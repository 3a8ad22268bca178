#pragma once
// The Pontal's data log as the rest of the model calls it: the manager keeps the database's
// channel rows and data-table columns in step with the logged channels, the element writes rows
// of member values. The data log fills these in; until then they record nothing.

#include "devices/pontal/PontalElement.h"

#include <functional>

namespace ovd {

class IPontalChannelSource;
class TPontalChannel;

class TPontalDataLogManager {
public:
    explicit TPontalDataLogManager(TPontalRps& pontal) : Pontal(pontal) {}
    virtual ~TPontalDataLogManager() = default;
    TPontalDataLogManager(const TPontalDataLogManager&) = delete;
    TPontalDataLogManager& operator=(const TPontalDataLogManager&) = delete;

    // A logged channel's descriptive values changed.
    virtual void UpdateChannel(TPontalChannel& channel) { (void)channel; }
    virtual void ChannelLogged(TPontalChannel& channel) { (void)channel; }
    virtual void ChannelUnlogged(TPontalChannel& channel) { (void)channel; }
    virtual void UpdateChannelStatus(TPontalChannel& channel) { (void)channel; }

    TPontalRps& Pontal;
};

class TPontalDatalogElement : public TPontalElement {
public:
    using TPontalElement::TPontalElement;
    // One row of the member's logged channel values.
    virtual void LogMemberValues(IPontalChannelSource& member) { (void)member; }
};

// The main window re-reads the channel columns of its open Pontal data-log views; the shell
// registers it.
void SetPontalDataLogViewsRefresher(std::function<void()> refresher);
void RefreshPontalDataLogViews();

}  // namespace ovd
