#pragma once
// The alarm, event-log, data-log, RPS-list and pending-change pages of the browser windows: their
// factories and saved-state readers, and the main window's alarms view (the alarm page of the active
// browser window).

#include <memory>

namespace ovd {

class TPontalRPurgeData;

// A Pontal data-log page, whose selected rows the Data Logging menu's "Purge selected" empties.
class IPontalPurgeView {
public:
    virtual ~IPontalPurgeView() = default;
    virtual bool HasSelectedRows() const = 0;
    // The channel columns and the selected rows; the selection is cleared. Null without rows to read.
    virtual std::unique_ptr<TPontalRPurgeData> CreatePurgeData() = 0;
};

// The program calls it once at start-up.
void RegisterLogViews();

}  // namespace ovd
