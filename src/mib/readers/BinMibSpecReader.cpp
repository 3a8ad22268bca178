/*
 * Rebuilds a specification from a scrambled stream in two stages. Read opens the file and sets up
 * the coder; ReadFile then checks the version and passes each entry of the named collections to
 * the method for its kind. While reading, types and columns are mostly kept as names, and Link
 * turns them into pointers once all collections are in. The stream has no field names, so each
 * method must consume exactly the values of its entry, in the order they were written; one read
 * too many or too few shifts everything after it.
 */
#include "mib/readers/BinMibSpecReader.h"

#include "core/EncryptedReader.h"
#include "core/FilerError.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/MibTableType.h"

#include <QFile>
#include <QFileInfo>

namespace ovd {

namespace {

// These counts bound the ordinals read from the file before they are cast, so each has to grow
// with its enumeration.
constexpr int kSysTypeCount = 6;
constexpr int kAccessCount = 4;
constexpr int kTemperatureKindCount = 3;

// A field that must name one of count enumeration values.
int CheckedOrdinal(int value, int count, const char* field)
{
    // With a count of 4, the values 0 to 3 pass, while -1 and 4 raise. The check comes before the
    // cast, so no enumeration variable holds a value without a name.
    if (value < 0 || value >= count)
        throw EFilerError(Format("The interface file holds an invalid %s: %d", {QString::fromLatin1(field), value}));
    return value;
}

}  // namespace

void TBinMibSpecReader::Read(TIMibSpec& spec, const QString& path)
{
    // Set before the file is opened, so the specification has its file name even when opening
    // raises.
    spec.FileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFilerError(Format("Cannot open file \"%s\". %s", {path, file.errorString()}));
    TEncryptedReader stream(file);
    // The tool that writes these files scrambles without the first mix.
    stream.SCoder().SetSkipFirstMix(false);
    TBinMibSpecReader reader(spec, stream);
    reader.ReadFile(path);
}

void TBinMibSpecReader::ReadFile(const QString& path)
{
    // The stream opens with a title text. It is passed over unchecked; the version after it
    // decides whether the file can be read.
    FReader.SkipValue();
    const int version = FReader.ReadInteger();
    // Only the exact version is accepted, since the layout of everything that follows depends on
    // it: with 17 expected, both 16 and 18 raise.
    if (version != BinMibSpecFormatVersion)
        throw EFilerError(TranslateFormat("The file format used in %s (version %d) is no longer supported. A new mibspec "
                                          "file (of version %d) is required.",
                                          {path, version, BinMibSpecFormatVersion}));
    FSpec.MajorVersion = FReader.ReadInteger();
    FSpec.MinorVersion = FReader.ReadInteger();
    FSpec.MonitorType = static_cast<TMonitorType>(CheckedOrdinal(FReader.ReadInteger(), kMonitorTypeCount, "monitor type"));
    // The sizes only told the writer's collections how large to grow.
    FReader.ReadListBegin();
    while (!FReader.EndOfList()) {
        FReader.ReadString();
        FReader.ReadInteger();
    }
    FReader.ReadListEnd();
    FReader.ReadListBegin();
    // The outer list alternates a collection name with a list of its entries. ReadCollection
    // consumes one entry per call, which is what moves the inner loop towards its end.
    while (!FReader.EndOfList()) {
        const QString name = FReader.ReadString();
        FReader.ReadListBegin();
        while (!FReader.EndOfList())
            ReadCollection(name);
        FReader.ReadListEnd();
    }
    FReader.ReadListEnd();
    // Linking waits for the last collection because types name columns that come later in the
    // stream. The layouts are computed after it, when the items have their types.
    Link();
    FSpec.ComputeItemLayouts();
}

void TBinMibSpecReader::ReadCollection(const QString& name)
{
    if (name == QLatin1String("mibTypes"))
        ReadType();
    else if (name == QLatin1String("mibComponents"))
        ReadComponent();
    else if (name == QLatin1String("configurationComponents"))
        ReadConfigurationComponent();
    else if (name == QLatin1String("mibTableColumns"))
        ReadColumn();
    else if (name == QLatin1String("ruleSpecs"))
        ReadRuleSpec();
    else
        throw EFilerError(Format("The interface file contains an unrecognised collection reference \"%s\"", {name}));
}

void TBinMibSpecReader::ReadType()
{
    const QString className = FReader.ReadString();
    const QString name = FReader.ReadString();
    if (className == QLatin1String("TMibPrimitiveType")) {
        const auto sysType = static_cast<TSysType>(CheckedOrdinal(FReader.ReadInteger(), kSysTypeCount, "system type"));
        // The file holds the minimum first, but the constructor takes the maximum first. Reading
        // into variables keeps the stream order apart from the argument order.
        const int minSize = FReader.ReadInteger();
        const int maxSize = FReader.ReadInteger();
        auto type = std::make_unique<TMibPrimitiveType>(name, maxSize, minSize, sysType);
        type->Signed = FReader.ReadBoolean();
        type->SetUnicodeString(FReader.ReadBoolean());
        type->UpdateFromName();
        FSpec.AddType(std::move(type));
    } else if (className == QLatin1String("TMibTableType")) {
        auto type = std::make_unique<TMibTableType>(name);
        type->IndexColumnCount = FReader.ReadInteger();
        type->RowCount = FReader.ReadInteger();
        // The columns themselves have not been read at this point, so the table keeps their names
        // in order and Link looks them up.
        FReader.ReadListBegin();
        while (!FReader.EndOfList())
            type->AddColumnName(FReader.ReadString());
        FReader.ReadListEnd();
        FSpec.AddType(std::move(type));
    } else {
        // Any class name other than the two above is read as an enumeration.
        auto type = std::make_unique<TMibEnumeratedType>(name, FReader.ReadInteger());
        FReader.ReadListBegin();
        while (!FReader.EndOfList()) {
            // Each value is a text, a name and a number. The leading text is not kept, but it must
            // be read to reach the name.
            FReader.ReadString();
            const QString valueName = FReader.ReadString();
            type->AddValue(std::make_unique<TEnumValue>(valueName, FReader.ReadInteger()));
        }
        FReader.ReadListEnd();
        FSpec.AddType(std::move(type));
    }
}

void TBinMibSpecReader::ReadComponent()
{
    const QString className = FReader.ReadString();
    const QString name = FReader.ReadString();
    const QString objectId = FReader.ReadString();
    // A branch has only a depth after its object id. Every other class name is read as an item
    // with the full set of fields.
    if (className == QLatin1String("TMibBranchSpec")) {
        auto branch = std::make_unique<TMibBranchSpec>(name, objectId);
        branch->Depth = FReader.ReadInteger();
        FSpec.AddComponent(std::move(branch));
        return;
    }
    auto item = TMibObjectSpec::Create(name, objectId);
    ReadItemFields(*item);
    FSpec.AddComponent(std::move(item));
}

void TBinMibSpecReader::ReadConfigurationComponent()
{
    const QString name = FReader.ReadString();
    // The name is looked up at once rather than in Link, so the component must come earlier in the
    // stream than the configuration entry that names it.
    TMibComponentSpec* component = FSpec.FindMibComponent(name);
    // An empty entry would break every user of the configuration list.
    if (!component)
        throw EFilerError(Format("The interface file names the missing configuration component \"%s\"", {name}));
    FSpec.AddConfigurationComponent(component);
}

void TBinMibSpecReader::ReadColumn()
{
    // The class name is dropped because all entries of this collection become the same class.
    FReader.ReadString();
    const QString name = FReader.ReadString();
    const QString objectId = FReader.ReadString();
    // The column starts without a table. The name of its table type is stored below, and the table
    // finds its columns by name in Link.
    auto column = TMibTableColumnSpec::Create(name, nullptr, objectId);
    ReadItemFields(*column);
    column->TableTypeName = FReader.ReadString();
    column->Block = FReader.ReadBoolean();
    FSpec.AddColumn(std::move(column));
}

void TBinMibSpecReader::ReadRuleSpec()
{
    const QString className = FReader.ReadString();
    if (className == QLatin1String("TRuleSpec")) {
        // The bare base class name marks an empty entry. Adding a null keeps its place, so the
        // rules after it hold their positions in the list.
        FSpec.AddRuleSpec(nullptr);
        return;
    }
    // The class name is already consumed, so the rule reads on from its own first field. A null
    // result means that no rule class has this name.
    std::unique_ptr<TRuleSpec> spec = TRuleSpec::CreateFromReader(className, FReader);
    if (!spec)
        throw EFilerError(Format("The interface file contains an unrecognised validation rule '%s'", {className}));
    FSpec.AddRuleSpec(std::move(spec));
}

// The name and object id have been read; the depth comes next.
void TBinMibSpecReader::ReadItemFields(TMibObjectSpec& item)
{
    item.Depth = FReader.ReadInteger();
    item.DataId = FReader.ReadInteger();
    item.Position = FReader.ReadInteger();
    item.TypeName = FReader.ReadString();
    item.Access = static_cast<TMibAccess>(CheckedOrdinal(FReader.ReadInteger(), kAccessCount, "access"));
    item.Description = FReader.ReadString();
    item.Units = FReader.ReadString();
    item.ProtocolFlag = FReader.ReadBoolean();
    // The optional parts come as a list of tagged entries, so an item without a range or precision
    // has no placeholder for it.
    FReader.ReadListBegin();
    while (!FReader.EndOfList())
        ReadTaggedEntry(item);
    FReader.ReadListEnd();
    item.TemperatureKind =
        static_cast<TTemperatureKind>(CheckedOrdinal(FReader.ReadInteger(), kTemperatureKindCount, "temperature kind"));
    // A file written before an item was known to hold a temperature still shows it in the user's scale.
    if (item.TemperatureKind == TTemperatureKind::tkNone)
        item.UpdateTemperatureKind();
    // Every item of this form is visible at every community level.
    item.Community = TMibCommunity::mcSystemShared;
    // Checked when the fields are filled in and before the caller adds the item to the
    // specification.
    if (const QString collision = TMibSpecCatalogue::BuiltInCollision(item); !collision.isEmpty())
        throw EFilerError(collision);
}

void TBinMibSpecReader::ReadTaggedEntry(TMibObjectSpec& item)
{
    const QString tag = FReader.ReadString();
    if (tag == QLatin1String("TMibObjectSpec")) {
        const QString name = FReader.ReadString();
        const QString objectId = FReader.ReadString();
        auto accessLevel = TMibObjectSpec::Create(name, objectId);
        // The nested specification is a whole item with a tagged list of its own, so this call
        // recurses into ReadItemFields and returns at the end of the inner item.
        ReadItemFields(*accessLevel);
        item.SetAccessLevelSpec(std::move(accessLevel));
    } else if (tag == QLatin1String("TPrecision")) {
        item.Precision = std::make_unique<TPrecision>(TPrecision{.Decimals = FReader.ReadInteger()});
    } else if (tag == QLatin1String("TRange")) {
        // The maximum comes first in the file. It is read in its own statement because the order
        // in which arguments are evaluated is not fixed: 100 followed by 0 must become the range 0
        // to 100.
        const double maximum = FReader.ReadFloat();
        item.Range = std::make_unique<TRange>(FReader.ReadFloat(), maximum);
    } else if (tag == QLatin1String("defval")) {
        // The file does not name the type of a default value. The kind of the next stored value
        // decides it: an integer stays an integer, a floating-point value is narrowed to float,
        // and the rest is read as text.
        switch (FReader.NextValue()) {
        case svInt8:
        case svInt16:
        case svInt32:
            item.DefaultValue = FReader.ReadInteger();
            break;
        case svExtended:
            item.DefaultValue = static_cast<float>(FReader.ReadFloat());
            break;
        default:
            item.DefaultValue = FReader.ReadString();
            break;
        }
    } else {
        throw EFilerError(Format("The interface file contains an unrecognised item entry \"%s\" in \"%s\"",
                                 {tag, item.ComponentName}));
    }
}

void TBinMibSpecReader::Link()
{
    const TMibTypeLookup types = [this](const QString& name) { return FSpec.FindMibType(name); };
    for (int i = 0; i < FSpec.GetMibComponentCount(); ++i) {
        // Branches share this list but have no type, so the cast leaves them out.
        if (auto* item = dynamic_cast<TMibObjectSpec*>(FSpec.GetMibComponent(i))) {
            item->ResolveType(types);
            // An access level specification is not in either list, so it can be reached only
            // through its item.
            if (item->AccessLevelSpec)
                item->AccessLevelSpec->ResolveType(types);
        }
    }
    for (int i = 0; i < FSpec.GetMibTableColumnCount(); ++i) {
        TMibTableColumnSpec* column = FSpec.GetMibTableColumn(i);
        column->ResolveType(types);
        if (column->AccessLevelSpec)
            column->AccessLevelSpec->ResolveType(types);
    }
    // Tables come last: their lookup needs the full set of columns, which by now have their own
    // types resolved.
    for (int i = 0; i < FSpec.GetMibTypeCount(); ++i)
        if (auto* table = dynamic_cast<TMibTableType*>(FSpec.GetMibType(i)))
            table->ResolveColumns([this](const QString& name) { return FSpec.FindMibTableColumn(name); });
}

}  // namespace ovd
