#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/framework/RpsIdentity.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

QByteArray Stored(const std::vector<int>& values, const char* ident)
{
    QByteArray data;
    TWriter w(data);
    w.WriteIdent(QString::fromLatin1(ident));
    for (int v : values)
        w.WriteInteger(v);
    return data;
}

std::unique_ptr<TRpsIdentity> Load(const QByteArray& data)
{
    TReader reader(data);
    const QString ident = reader.ReadIdent();
    return ReadRpsIdentity(reader, ident);
}

QString LoadError(const QByteArray& data)
{
    try {
        Load(data);
    } catch (const EReadError& e) {
        return e.Text();
    }
    return {};
}

TEST(RpsIdentity, ConfigVersionSelectsTheVariant)
{
    const std::pair<int, int> rows[] = {{60, 1}, {61, 0}, {88, 0}, {89, 2}, {182, 2}, {183, 3}, {500, 3}, {0, 0}};
    for (auto [version, variant] : rows) {
        TFyrnaIdentity identity;
        identity.SetConfigVersion(version);
        EXPECT_EQ(identity.Variant(), variant) << version;
        EXPECT_EQ(identity.Version, version);
        EXPECT_EQ(identity.ConfigVersion, version);
    }
}

TEST(RpsIdentity, StreamRoundTripAndClone)
{
    TFyrnaIdentity fyrna;
    fyrna.SetConfigVersion(150);
    fyrna.RealTimeVersion = 7;
    const TRpsIdentity plain(TMonitorType::Zorvel, 4);
    for (const TRpsIdentity* identity : {static_cast<const TRpsIdentity*>(&fyrna), &plain}) {
        QByteArray data;
        {
            TWriter w(data);
            identity->Clone()->WriteToStream(w);
        }
        const auto back = Load(data);
        EXPECT_EQ(back->MonitorType, identity->MonitorType);
        EXPECT_EQ(back->Version, identity->Version);
        EXPECT_EQ(typeid(*back), typeid(*identity));
    }
    // Configuration version, then real-time version, then variant.
    EXPECT_EQ(Stored({0, 150, 150, 7, 2}, "TFyrnaIdentity").toHex(), [&] {
        QByteArray data;
        TWriter w(data);
        fyrna.WriteToStream(w);
        return data.toHex();
    }());
}

TEST(RpsIdentity, StoredVariantReplacesTheDerivedOne)
{
    const auto identity = Load(Stored({0, 100, 100, 3, 1}, "TFyrnaIdentity"));
    const auto& fyrna = dynamic_cast<const TFyrnaIdentity&>(*identity);
    EXPECT_EQ(fyrna.Variant(), 1);
    EXPECT_EQ(fyrna.ConfigVersion, 100);
    EXPECT_EQ(fyrna.RealTimeVersion, 3);
}

TEST(RpsIdentity, StoredValuesOutOfRangeFail)
{
    EXPECT_EQ(LoadError(Stored({22, 1}, "TRpsIdentity")), "RPS Monitor Type Stored with Incorrect Value.");
    EXPECT_EQ(LoadError(Stored({-1, 1}, "TRpsIdentity")), "RPS Monitor Type Stored with Incorrect Value.");
    EXPECT_EQ(LoadError(Stored({0, 1, 1, 1, 4}, "TFyrnaIdentity")), "Fyrna Variant stored with incorrect value.");
}

TEST(RpsIdentity, CreateForMonitorType)
{
    EXPECT_NE(dynamic_cast<TFyrnaIdentity*>(CreateRpsIdentity(TMonitorType::Fyrna).get()), nullptr);
    const auto other = CreateRpsIdentity(TMonitorType::Lisko);
    EXPECT_EQ(dynamic_cast<TFyrnaIdentity*>(other.get()), nullptr);
    EXPECT_EQ(other->MonitorType, TMonitorType::Lisko);
    EXPECT_EQ(other->Version, 0);
}

}  // namespace
}  // namespace ovd
