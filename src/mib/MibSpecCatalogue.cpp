/*
 * Finds interface files, reads them through FReader and keeps the resulting specifications, and
 * also makes objects for a fixed set of built-in items that need no file. A request by monitor
 * type and version becomes a file name, then a full path, and Load answers it from FSpecs or reads
 * the file. LoadInterface goes further and refuses a file whose major version is not the one asked
 * for. A reader must be in place before a file can be read. The built-in items do without one:
 * their types and specifications are filled in from the tables below on first use and then reused.
 */
#include "mib/MibSpecCatalogue.h"

#include "core/AppConfig.h"
#include "core/FileNameCase.h"
#include "core/FilerError.h"
#include "core/Format.h"
#include "core/Translations.h"

#include <QDateTime>
#include <QFileInfo>

namespace ovd {

namespace {

const QString kBuiltInObjectIdBase = QStringLiteral("1.3.6.1.4.1.32473.2");
// In order of preference for a name given without extension: where both an .xml and a .bin file
// exist, the .xml file is taken.
const std::array<const char*, 3> kInterfaceExtensions = {".xml", ".bix", ".bin"};

// Each value is an index into both kBuiltInTypes and FBuiltInTypes, so a value and its row must be
// added or moved together.
enum TBuiltInType : int { btInteger32, btUInteger8, btUInteger16, btAsciiString, btNoData };

struct TBuiltInTypeRow {
    const char* name;
    int size;
    bool isSigned;
    TSysType sysType;
};

// In the order of TBuiltInType.
const std::array<TBuiltInTypeRow, 5> kBuiltInTypes = {{
    {.name = "Integer32", .size = 4, .isSigned = true, .sysType = TSysType::stInteger},
    {.name = "UInteger8", .size = 1, .isSigned = false, .sysType = TSysType::stInteger},
    {.name = "UInteger16", .size = 2, .isSigned = false, .sysType = TSysType::stInteger},
    {.name = "Ascii-String", .size = 20, .isSigned = true, .sysType = TSysType::stString},
    {.name = "No-Data", .size = 0, .isSigned = true, .sysType = TSysType::stNoData},
}};

// Each value is an index into both kBuiltInItems and FBuiltInItems. A row out of step would make a
// Create method hand out a different item without any error.
enum TBuiltInItem : int {
    biRtdbCurrentVersion,
    biConfigCurrentVersion,
    biStatus,
    biCommand,
    biResetPending,
    biSlaveType,
    biSerialNumber,
    biProductSerialNumber,
    biResetConfig,
    biProtocolVersion,
    biDatabaseState,
    biLiskoCurrentVersion,
};

struct TBuiltInItemRow {
    const char* name;
    // Joined to kBuiltInObjectIdBase as it stands, hence the leading dot: ".1.2.1" gives
    // "1.3.6.1.4.1.32473.2.1.2.1".
    const char* objectIdSuffix;
    TBuiltInType type;
    int dataId;
    TMibAccess access;
};

// In the order of TBuiltInItem. "ccc-Database-State" and "lisko-Current-Version" share an object
// id; their data ids tell them apart.
const std::array<TBuiltInItemRow, 12> kBuiltInItems = {{
    {"rtdb-Current-Version", ".1.2.1", btInteger32, 16389, TMibAccess::maReadOnly},
    {"config-Current-Version", ".1.1.1", btInteger32, 16388, TMibAccess::maReadOnly},
    {"ccc-Status", ".1.1.2.1", btInteger32, 16384, TMibAccess::maUnspecified},
    {"ccc-Command", ".1.1.2.2", btInteger32, 16385, TMibAccess::maUnspecified},
    {"ccc-Reset-Pending", ".1.1.2.3", btInteger32, 16386, TMibAccess::maUnspecified},
    {"tarselp-Slave-Type", ".2.2.1", btUInteger8, 0, TMibAccess::maReadOnly},
    {"tarselp-Serial-Number", ".2.2.4", btAsciiString, 3, TMibAccess::maReadOnly},
    {"cid-Product-Serial-Number", ".11.2.2.1.1.19", btAsciiString, 13, TMibAccess::maUnspecified},
    {"r-Reset-Config", ".12.4.4", btNoData, 32765, TMibAccess::maWriteOnly},
    {"tarselp-Current-Version", ".3.2.1.1", btUInteger16, 5, TMibAccess::maReadOnly},
    {"ccc-Database-State", ".2.2.6", btUInteger8, 16403, TMibAccess::maUnspecified},
    {"lisko-Current-Version", ".2.2.6", btUInteger8, 25, TMibAccess::maReadOnly},
}};


bool HasDirectory(const QString& fileName)
{
    return fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'));
}

}  // namespace

// The directory is put in front of file names unchanged, so it must end with a separator.
TMibSpecCatalogue::TMibSpecCatalogue(QString directory) : Directory(std::move(directory)) {}

TMibSpecCatalogue::~TMibSpecCatalogue() = default;

// The name has no extension; FullFileName finds that. Only Fyrna has two files per version, so
// rtdb is ignored for the others, and Eskel uses the file of Hesta. Fyrna version 3 with rtdb set
// gives "Fyrna-RTDB-MIB-3".
QString TMibSpecCatalogue::GetInterfaceFileName(TMonitorType monitorType, int version, bool rtdb)
{
    QString base;
    if (monitorType == TMonitorType::Fyrna)
        base = rtdb ? QStringLiteral("Fyrna-RTDB-MIB") : QStringLiteral("Fyrna-CONFIG-MIB");
    else if (monitorType == TMonitorType::Eskel)
        base = MonitorTypeName(TMonitorType::Hesta) + QStringLiteral("-MIB");
    else
        base = MonitorTypeName(monitorType) + QStringLiteral("-MIB");
    return Format("%s-%d", {base, version});
}

// Goes by the file name alone and does not look inside, so LoadInterface can still refuse the file
// for its version.
bool TMibSpecCatalogue::InterfaceFileExists(TMonitorType monitorType, int version, bool rtdb) const
{
    const QString stem = Directory + GetInterfaceFileName(monitorType, version, rtdb);
    for (const char* extension : kInterfaceExtensions)
        if (!FindFileIgnoringCase(stem + QLatin1String(extension)).isEmpty())
            return true;
    return false;
}

QString TMibSpecCatalogue::FullFileName(const QString& fileName) const
{
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name that brings its own directory, with either kind of slash, is not looked up in
    // Directory.
    if (!HasDirectory(fileName))
        name = Directory + name;
    // The suffix is whatever follows the last dot, so a name with a dot in it is taken to have its
    // extension and no others are tried.
    if (QFileInfo(name).suffix().isEmpty()) {
        for (const char* extension : kInterfaceExtensions) {
            const QString found = FindFileIgnoringCase(name + QLatin1String(extension));
            if (!found.isEmpty())
                return found;
        }
        // The path is returned even though nothing was found, which gives Load a full name to put
        // in its error.
        return name;
    }
    const QString found = FindFileIgnoringCase(name);
    return found.isEmpty() ? name : found;
}

TMibSpec& TMibSpecCatalogue::LoadFile(const QString& fileName)
{
    return *Load(fileName).first;
}

// The flag is true when this call read the file and false when the specification was already held.
// When a file changes, its new age makes a new key and the old entry stays, so references handed
// out earlier remain valid.
std::pair<TMibSpec*, bool> TMibSpecCatalogue::Load(const QString& fileName)
{
    const QString fullName = FullFileName(fileName);
    const QFileInfo info(fullName);
    if (!info.isFile())
        throw EStreamError(Format("Interface file \"%s\" is not installed", {fullName}));
    // Rewriting the file changes its age, so a changed file loads afresh.
    const QString key = fullName + QLatin1Char(':') + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (auto it = FSpecs.find(key); it != FSpecs.end())
        return {it->second.get(), false};
    // Tested after the lookup, so a specification already held is returned even without a reader.
    if (!FReader)
        throw EFilerError(Format("Interface file \"%s\" cannot be read: no interface reader is installed", {fullName}));
    auto spec = std::make_unique<TMibSpec>();
    spec->FileName = info.fileName();
    // Only "bin", in any case, goes to the binary reader; a .bix file is read by ReadXmlFile just
    // as an .xml file is.
    if (info.suffix().toLower() == QLatin1String("bin"))
        FReader->ReadBinFile(*spec, fullName);
    else
        FReader->ReadXmlFile(*spec, fullName);
    // Works on the finished types and components, so it has to follow the read. The specification
    // is stored only after this, so a reader that throws leaves nothing half read in FSpecs.
    spec->ShareInstanceKeys();
    TMibSpec* loaded = spec.get();
    FSpecs.emplace(key, std::move(spec));
    return {loaded, true};
}

TMibSpec& TMibSpecCatalogue::LoadInterface(TMonitorType monitorType, int version, bool rtdb)
{
    const auto [spec, loadedNow] = Load(GetInterfaceFileName(monitorType, version, rtdb));
    if (spec->MajorVersion == version)
        return *spec;
    // Copied now because the erase below destroys the specification, while the message still needs
    // the number.
    const int found = spec->MajorVersion;
    // Dropped so that the next request reads the file again and refuses it again.
    if (loadedNow)
        std::erase_if(FSpecs, [spec = spec](const auto& entry) { return entry.second.get() == spec; });
    throw EFilerError(TranslateFormat(
        "The file for interface '%s' version %d actually contains a version %d interface. Unable to load interface.",
        {MonitorTypeName(monitorType), version, found}));
}

// Looks the item up by name in each specification and then compares addresses, because several
// files can have an item of the same name. The result is empty for an item of no loaded file, such
// as a built-in one.
QString TMibSpecCatalogue::FileNameOf(const TMibObjectSpec& item) const
{
    for (const auto& [key, spec] : FSpecs) {
        const TMibComponentSpec* found = spec->FindMibComponent(item.ComponentName);
        // GetColumnSpec throws for an unknown name, so HasMibTableColumn must be asked first.
        if (found == &item || (spec->HasMibTableColumn(item.ComponentName) && &spec->GetColumnSpec(item.ComponentName) == &item))
            return spec->FileName;
    }
    return {};
}

// Creates the type on first request and returns the same one afterwards, so built-in items of one
// type share it. An index outside the table makes at() throw.
TMibType& TMibSpecCatalogue::BuiltInType(int type)
{
    std::unique_ptr<TMibType>& slot = FBuiltInTypes.at(static_cast<size_t>(type));
    if (!slot) {
        const TBuiltInTypeRow& row = kBuiltInTypes.at(static_cast<size_t>(type));
        auto primitive = std::make_unique<TMibPrimitiveType>(QString::fromLatin1(row.name), row.size, row.size, row.sysType);
        primitive->Signed = row.isSigned;
        slot = std::move(primitive);
    }
    return *slot;
}

// The specification is made once per item, but each call returns a new object that the caller
// owns. For biStatus this is row 2: "ccc-Status", an Integer32 with data id 16384.
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateBuiltIn(int item)
{
    TMibSpecRef<TMibObjectSpec>& slot = FBuiltInItems.at(static_cast<size_t>(item));
    if (!slot) {
        const TBuiltInItemRow& row = kBuiltInItems.at(static_cast<size_t>(item));
        slot = TMibObjectSpec::Create(QString::fromLatin1(row.name), kBuiltInObjectIdBase + QLatin1String(row.objectIdSuffix));
        // Set before TypeName, which is copied from it.
        slot->MibType = &BuiltInType(row.type);
        slot->TypeName = slot->MibType->Name;
        slot->DataId = row.dataId;
        slot->Access = row.access;
    }
    return std::make_unique<TMibObject>(*slot);
}

// Reports an item only when both ids match a built-in item and the name differs, case included.
// Both ids are needed because two rows end in ".2.2.6": with that object id, data id 25 collides
// with "lisko-Current-Version", 16403 with "ccc-Database-State", and 7 with neither. An empty
// result means no collision.
QString TMibSpecCatalogue::BuiltInCollision(const TMibObjectSpec& item)
{
    for (const TBuiltInItemRow& row : kBuiltInItems) {
        const QString name = QString::fromLatin1(row.name);
        if (row.dataId == item.DataId && kBuiltInObjectIdBase + QLatin1String(row.objectIdSuffix) == item.ObjectId
            && name != item.ComponentName)
            return TranslateFormat("The item \"%s\" has the data id %d and object id %s of the built-in item \"%s\"",
                                   {item.ComponentName, item.DataId, item.ObjectId, name});
    }
    return {};
}

std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateRtdbCurrentVersionObject() { return CreateBuiltIn(biRtdbCurrentVersion); }
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateConfigCurrentVersionObject() { return CreateBuiltIn(biConfigCurrentVersion); }
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateStatusObject() { return CreateBuiltIn(biStatus); }
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateCommandObject() { return CreateBuiltIn(biCommand); }
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateResetPendingObject() { return CreateBuiltIn(biResetPending); }
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateSlaveTypeObject() { return CreateBuiltIn(biSlaveType); }
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateSerialNumberObject() { return CreateBuiltIn(biSerialNumber); }
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateProductSerialNumberObject() { return CreateBuiltIn(biProductSerialNumber); }
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateResetConfigObject() { return CreateBuiltIn(biResetConfig); }
// The item behind this value has an unlike name: row 9 is "tarselp-Current-Version", a UInteger16
// with data id 5.
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateProtocolVersionObject() { return CreateBuiltIn(biProtocolVersion); }
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateDatabaseStateObject() { return CreateBuiltIn(biDatabaseState); }
std::unique_ptr<TMibObject> TMibSpecCatalogue::CreateLiskoCurrentVersionObject() { return CreateBuiltIn(biLiskoCurrentVersion); }

}  // namespace ovd
