#pragma once
// Objects whose value is always the computer's current date, time or date-time: written to a
// device to set its clock. Each read of the value takes the clock again.

#include "mib/MibObject.h"

namespace ovd {

// Whole days of the local date since 1970-01-01.
class TRpsDateMibObject : public TMibObject {
public:
    TRpsDateMibObject();
    explicit TRpsDateMibObject(TMibObjectSpec& spec);
    TRpsDateMibObject(TMibObjectSpec& spec, const QList<int>& indices);

    const TMibObjectClass& GetCloneClass() const override { return MibObjectClassOf<TRpsDateMibObject>(); }
    // Stores the current value first.
    std::optional<QByteArray> GetRawValue() const override;
    // The current value, not stored.
    std::int32_t GetIntegerValue() const override;
};

// Whole seconds since local midnight.
class TRpsTimeMibObject : public TMibObject {
public:
    TRpsTimeMibObject();
    explicit TRpsTimeMibObject(TMibObjectSpec& spec);
    TRpsTimeMibObject(TMibObjectSpec& spec, const QList<int>& indices);

    const TMibObjectClass& GetCloneClass() const override { return MibObjectClassOf<TRpsTimeMibObject>(); }
    std::optional<QByteArray> GetRawValue() const override;
    std::int32_t GetIntegerValue() const override;
};

// The local date-time in the form the item's display kind gives it.
class TDateTimeMibObject : public TMibObject {
public:
    TDateTimeMibObject();
    explicit TDateTimeMibObject(TMibObjectSpec& spec);
    TDateTimeMibObject(TMibObjectSpec& spec, const QList<int>& indices);

    const TMibObjectClass& GetCloneClass() const override { return MibObjectClassOf<TDateTimeMibObject>(); }
    std::optional<QByteArray> GetRawValue() const override;
    std::int32_t GetIntegerValue() const override;
    std::uint32_t GetCardinalValue() const override;

private:
    void StoreNow() const;
};

}  // namespace ovd
