#pragma once
// The logs a model keeps beside the ordinary data log. The data-log page offers them as radio items
// of its popup for the model's devices, narrowed to the part of the device the selected tree node
// stands for. A model registers its logs once at start-up, as it registers its pages with the
// browser, so that the views need not know it.

#include "core/MonitorType.h"
#include "platform/WindowHandle.h"

#include <QString>
#include <memory>
#include <vector>

namespace ovd {

class TDataQuery;
class TNode;
class TRps;

// The part of a device a node stands for: a page of the model (a string, a bloc of a string, or
// the whole device at 0), or none.
struct TModelLogPlace {
    bool OnPage = false;
    int StringNumber = 0;
    int BlocNumber = 0;
};

class IModelDataLogs {
public:
    virtual ~IModelDataLogs() = default;
    // The model whose devices keep the logs.
    virtual TMonitorType Model() const = 0;
    // The captions of the popup's radio items, in menu order.
    virtual std::vector<QString> ItemCaptions() const = 0;
    // The place of one of the model's page nodes; false for any other node.
    virtual bool PlaceOf(const TNode& node, TModelLogPlace& place) const = 0;
    // The kind of the log an item shows at a place; never 0, the ordinary data log.
    virtual int LogKind(int item, const TModelLogPlace& place) const = 0;
    // The kind a saved page state keeps for an item at a place, and the item of a kept kind (-1
    // for none of the model's).
    virtual int SavedKind(int item, const TModelLogPlace& place) const = 0;
    virtual int ItemOfSavedKind(int kind) const = 0;
    // Whether the log of a kind is read again for a page node of another place.
    virtual bool ReadsAgain(int kind, const TModelLogPlace& from, const TModelLogPlace& to) const = 0;
    // Whether a message of a device tells of a change that lays its logs' columns out again.
    virtual bool LaysOutAgainOn(unsigned message) const = 0;
    virtual std::unique_ptr<TDataQuery> CreateQuery(int kind, HWND form) const = 0;
    // Points a query of CreateQuery at the device and the place before a read.
    virtual void SetUpQuery(TDataQuery& query, const TRps& device, const TModelLogPlace& place) const = 0;
};

// A second registration of a model replaces its first.
void RegisterModelDataLogs(std::unique_ptr<IModelDataLogs> logs);
// In order of registration.
const std::vector<std::unique_ptr<IModelDataLogs>>& RegisteredModelDataLogs();
// The logs of a model, or of the device's model; null when the model keeps none.
const IModelDataLogs* FindModelDataLogs(TMonitorType model);
const IModelDataLogs* ModelDataLogsOf(const TRps* device);
void ResetModelDataLogs();

}  // namespace ovd
