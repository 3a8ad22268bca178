#pragma once
// What a device is: its model and interface version, the key by which the RPS list and the node
// tree match devices. The Fyrna identity adds the release data of that model.

#include "core/MonitorType.h"

#include <QString>
#include <memory>

namespace ovd {

class TReader;
class TWriter;

class TRpsIdentity {
public:
    explicit TRpsIdentity(TMonitorType monitorType = TMonitorType::Fyrna, int version = 0)
        : MonitorType(monitorType), Version(version)
    {
    }
    virtual ~TRpsIdentity() = default;

    // After the ident, which the caller has read. Raises EReadError for a monitor type out of range.
    static std::unique_ptr<TRpsIdentity> CreateFromStream(TReader& reader);
    // A new object of the same class with the same values.
    virtual std::unique_ptr<TRpsIdentity> Clone() const { return std::unique_ptr<TRpsIdentity>(new TRpsIdentity(*this)); }
    virtual void WriteToStream(TWriter& writer) const;

    TMonitorType MonitorType;
    int Version;

protected:
    TRpsIdentity(const TRpsIdentity&) = default;
    void ReadBase(TReader& reader);
    void WriteBase(TWriter& writer, const QString& ident) const;
};

class TFyrnaIdentity : public TRpsIdentity {
public:
    TFyrnaIdentity() : TRpsIdentity(TMonitorType::Fyrna) {}

    static std::unique_ptr<TFyrnaIdentity> CreateFromStream(TReader& reader);
    std::unique_ptr<TRpsIdentity> Clone() const override { return std::unique_ptr<TFyrnaIdentity>(new TFyrnaIdentity(*this)); }
    void WriteToStream(TWriter& writer) const override;

    // Sets both versions and the release that the configuration-database version implies.
    void SetConfigVersion(int version);
    void SetVariant(int variant) { FVariant = variant; }
    int Variant() const { return FVariant; }

    int ConfigVersion = 0;
    int RealTimeVersion = 0;

private:
    TFyrnaIdentity(const TFyrnaIdentity&) = default;

    // 0 the first release, 1 release 2, 2 release 3, 3 release 4.
    int FVariant = 0;
};

// A Fyrna identity for that model, a plain one for every other; everything but the type is 0.
std::unique_ptr<TRpsIdentity> CreateRpsIdentity(TMonitorType monitorType);
// classIdent is the ident the caller read: "TRpsIdentity", or any other for a Fyrna identity.
std::unique_ptr<TRpsIdentity> ReadRpsIdentity(TReader& reader, const QString& classIdent);

}  // namespace ovd
