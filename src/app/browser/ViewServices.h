#pragma once
// What a browser uses of the subsystems that come later or live above it: the list views of its
// tabs and their saved states, the date restriction the event-log and data-log views share, the
// Pontal model's nodes, channels and data-log managers, and the properties and alarm-behaviour
// dialogs. Each is registered by its owner; without a registration the browser shows no page and
// treats no node as a Pontal one.

#include "core/DateTime.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace ovd {

class TIntList;
class TNode;
class TReader;
class TRps;
class TWriter;

// The browser's views, also the tab index of its window.
enum TBrowserViewType : int {
    bvSystem = 0,
    bvRpsList = 1,
    bvAlarms = 2,
    bvEventLog = 3,
    bvDataLog = 4,
    bvPendingChanges = 5,
};
constexpr int kBrowserViewCount = 6;

// The kinds of list-view page, each with its saved state kept apart.
enum TViewPageKind : int {
    vpAlarms = 0,
    vpRpsList = 1,
    vpEventLog = 2,
    vpDataLog = 3,
    vpPontalDataLog = 4,
    vpPendingChanges = 5,
};
constexpr int kViewPageKindCount = 6;
// The class names of the saved states, in the order of the kinds.
QString ViewStateClassName(TViewPageKind kind);

// The date window of the event-log and data-log views: kind 0 none, 1 the last Days days, 2 From..To.
class TRestrictionState {
public:
    static inline const QString kClassName = QStringLiteral("TRestrictionState");
    // The previous 2 days.
    TRestrictionState() = default;
    // The fields after the class name.
    static std::unique_ptr<TRestrictionState> CreateFromReader(TReader& reader);
    // The class name, then the fields.
    void SaveToWriter(TWriter& writer) const;
    void Assign(const TRestrictionState& source) { *this = source; }
    bool IsActive() const { return Kind != 0; }
    QString GetDescription() const;
    void GetDateRange(TDateTime& greaterThan, TDateTime& lessThan, TDateTime now) const;
    bool operator==(const TRestrictionState&) const = default;

    int Kind = 1;
    int Days = 2;
    TDateTime From = 0;
    TDateTime To = 0;
};

// The saved settings of one list view (columns, sort, filter...).
class TViewFormState {
public:
    virtual ~TViewFormState() = default;
    virtual std::unique_ptr<TViewFormState> Clone() const = 0;
    // The class name as an identifier, then the fields.
    virtual void SaveToWriter(TWriter& writer) const = 0;
};
// Reads the fields of a state whose class name has been read.
using TViewStateReader = std::function<std::unique_ptr<TViewFormState>(TReader& reader)>;
void RegisterViewStateReader(TViewPageKind kind, TViewStateReader reader);
// Raises EReadError when no reader is registered: the fields that follow cannot be skipped.
std::unique_ptr<TViewFormState> ReadViewState(TViewPageKind kind, TReader& reader);

// One list view shown as a browser page. Operations a kind does not have do nothing.
class IBrowserViewPage {
public:
    virtual ~IBrowserViewPage() = default;
    virtual QWidget* Widget() = 0;
    // True when the set of ids changed (the event-log view answers; the others may answer true).
    virtual bool SetRpsIds(const TIntList& ids) = 0;
    // Rebuilds the rows (RPS list, alarms, pending changes).
    virtual void Reload() {}
    virtual void RefreshLog(bool newRowsOnly) { (void)newRowsOnly; }
    // The data-log view follows a node; device is its device when it is a device node.
    virtual void SetNode(TNode& node, TRps* device) { (void)node; (void)device; }
    // The Pontal data-log view shows one channel group.
    virtual void SelectGroup(TRps& pontal, int groupNumber) { (void)pontal; (void)groupNumber; }
    // The event-log view without a kept state: all events, default sort.
    virtual void SelectDefaultQuery() {}
    // Its state; the Pontal data-log view builds its own with the kept data-log state, to which it
    // gives its Date and Time widths and its sort on them: the two views keep them in step.
    virtual std::unique_ptr<TViewFormState> SaveState(TViewFormState* dataLogState) = 0;
    virtual void RestoreState(const TViewFormState& state, const TViewFormState* dataLogState) = 0;
    // The event-log and data-log views' date window; null for the others.
    virtual TRestrictionState* Restriction() { return nullptr; }
    virtual void CancelReads() {}
    virtual bool IsFiltered() const { return false; }
    virtual bool IsWaiting() const { return false; }
    virtual QString QueryCaption() const { return {}; }
    virtual int HelpContext() const { return 0; }
};
// Makes the view page of a kind in panel; owner is the browser window.
using TViewPageFactory = std::function<IBrowserViewPage*(QWidget* owner, QWidget* panel)>;
void RegisterViewPageFactory(TViewPageKind kind, TViewPageFactory factory);
TViewPageFactory FindViewPageFactory(TViewPageKind kind);

// The Pontal model, the properties dialog and the alarm-behaviour dialog as the browser needs them.
struct TBrowserModelServices {
    // The Pontal device of a Pontal node or Pontal group node; null for any other node.
    std::function<TRps*(const TNode& node)> PontalOfNode;
    // The group number of a Pontal group node; -1 for any other node.
    std::function<int(const TNode& node)> GroupNumberOfNode;
    // Any member device of the Pontal has active comms.
    std::function<bool(const TRps& pontal)> AnyMemberCommsActive;
    // The number of a device's channels that some Pontal logs, and stopping all their logging.
    std::function<int(const TRps& device)> LoggedChannelCount;
    std::function<void(TRps& device)> StopLoggingChannels;
    // Every Pontal data-log manager begins a map edit, or ends it (the deleted RPS ids when saved).
    std::function<void()> BeginPontalMapEdit;
    std::function<void(bool saved, const TIntList& deletedRpsIds)> EndPontalMapEdit;
    // A page's own part of its key (a Morra string or bloc page, a Pontal group page); empty
    // takes the node's device id.
    std::function<QString(const QWidget& page)> PageKeySuffix;
    // The modal properties dialog; true on OK.
    enum TPropertiesKind { pkMap, pkHotSpot, pkNode };
    std::function<bool(QWidget* owner, TNode& node, TPropertiesKind kind, std::function<void()> afterStore)> ShowProperties;
    // The modal alarm-behaviour dialog of a node; true on OK.
    std::function<bool(QWidget* owner, TNode& node)> ShowAlarmBehaviour;
};
TBrowserModelServices& BrowserModelServices();

// Empties the factories, readers and services (tests).
void ResetBrowserServices();

}  // namespace ovd
