/*
 * Names the storage types and derives some properties of a primitive type from its own name. The
 * constructor applies those rules once, so a type whose Name or SysType changes later needs
 * another UpdateFromName call. Clone copies the fields as they stand, without deriving them again.
 */
#include "mib/MibTypes.h"

#include <array>
#include <utility>

namespace ovd {

QString SysTypeName(TSysType type)
{
    // Indexed by the enumeration's ordinal, so the names must stay in the order of TSysType.
    static const char* const kNames[] = {"stInteger", "stReal", "stString", "stBoolean", "stBinary", "stNoData"};
    return QString::fromLatin1(kNames[static_cast<int>(type)]);
}

namespace {

// Type names (compared exactly) that give a type its display kind.
const std::array<std::pair<const char*, TMibDisplayKind>, 7> kDisplayKindNames = {{
    {"Time", TMibDisplayKind::dkTime},
    {"Date", TMibDisplayKind::dkDate},
    {"Julian-Time", TMibDisplayKind::dkJulianTime},
    {"Julian-Time-UTC", TMibDisplayKind::dkJulianTimeUtc},
    {"Julian-Date-UTC", TMibDisplayKind::dkJulianDateUtc},
    {"IPAddress", TMibDisplayKind::dkIPAddress},
    {"MIB-Object-ID", TMibDisplayKind::dkObjectId},
}};

}  // namespace

TMibPrimitiveType::TMibPrimitiveType(const QString& name, int maxSize, int minSize, TSysType sysType)
    : TMibType(name, TMibTypeKind::tkPrimitive), SysType(sysType)
{
    MaxSize = maxSize;
    MinSize = minSize;
    UpdateFromName();
}

// HasNaN is set afresh on each call, while DisplayKind changes on a match alone, so a kind given
// elsewhere, such as dkPassword, survives.
void TMibPrimitiveType::UpdateFromName()
{
    HasNaN = SysType == TSysType::stInteger && Name.contains(QLatin1String("NAN"), Qt::CaseSensitive);
    for (const auto& [typeName, kind] : kDisplayKindNames)
        if (Name == QLatin1String(typeName))
            DisplayKind = kind;
}

// Both setters write the one Encoding field: false here also takes a UTF-8 type back to 8-bit.
void TMibPrimitiveType::SetUnicodeString(bool value)
{
    Encoding = value ? TMibStringEncoding::seUnicode : TMibStringEncoding::seAnsi;
}

void TMibPrimitiveType::SetUtf8String(bool value)
{
    Encoding = value ? TMibStringEncoding::seUtf8 : TMibStringEncoding::seAnsi;
}

std::unique_ptr<TMibType> TMibPrimitiveType::Clone() const
{
    return std::unique_ptr<TMibType>(new TMibPrimitiveType(*this));
}

}  // namespace ovd
