// The Rules section of an XML interface file, and the configuration components with their
// ancestors and depths.

#include "core/Format.h"
#include "mib/rules/NumericComparisonSpec.h"
#include "mib/MibTableType.h"
#include "mib/ObjectIds.h"
#include "mib/rules/RuleSpecs.h"
#include "mib/readers/XmlMibSpecReader.h"

#include <QSet>
#include <algorithm>

namespace ovd {

namespace {

// Attributes are children whose names start with "@", so callers pass that sign along. A missing
// one raises EXMLIOError.
QString RequiredText(const TXMLNode& rule, const char* attribute)
{
    return GetRequiredXmlNode(rule, QLatin1String(attribute))->GetText();
}

// The id is matched exactly, case included, and an unknown one raises rather than being skipped.
// The new spec holds only the names written in the file; ReadRules resolves them to object ids
// afterwards.
std::unique_ptr<TRuleSpec> CreateRuleSpec(const TXMLNode& rule)
{
    const QString id = RequiredText(rule, "@id");
    if (id == QLatin1String("Only-Enable-If-Non-Zero"))
        return std::make_unique<TOnlyEnableIfNonZeroSpec>(RequiredText(rule, "@Enabled"), RequiredText(rule, "@Value"));
    if (id == QLatin1String("Only-Enable-If-Non-Null"))
        return std::make_unique<TOnlyEnableIfNonNullSpec>(RequiredText(rule, "@Enabled"), RequiredText(rule, "@Value"));
    if (id == QLatin1String("Only-Enable-If-Value-Equals"))
        return std::make_unique<TOnlyEnableIfValueEqualsSpec>(RequiredText(rule, "@Enabled"), RequiredText(rule, "@Equals"),
                                                              RequiredText(rule, "@Value"));
    if (id == QLatin1String("Compare")) {
        auto spec = std::make_unique<TNumericComparisonSpec>();
        spec->ParseExpression(RequiredText(rule, "@Expression"));
        return spec;
    }
    if (id == QLatin1String("Table-Compare")) {
        auto spec = std::make_unique<TNumericComparisonTableSpec>();
        spec->ParseExpression(RequiredText(rule, "@Expression"));
        spec->TableName = RequiredText(rule, "@Table");
        spec->EnableColumn = RequiredText(rule, "@Enable");
        return spec;
    }
    if (id == QLatin1String("All-Zero-Or-All-Non-Zero")) {
        QStringList names;
        // The children of the rule include its attributes, hence the name test. The names keep the
        // file's order.
        for (int i = 0; i < rule.Count(); ++i)
            if (rule.GetChild(i)->HasName(QStringLiteral("Value")))
                names.append(RequiredText(*rule.GetChild(i), "@id"));
        return std::make_unique<TAllZeroOrAllNonZeroSpec>(names);
    }
    throw EXMLIOError(Format("Unsupported rule: \"%s\"", {id}));
}

// A table Compare names its table, the table's columns and scalars by their ids: a column of the
// table first, so that each row compares its own cells, then the scalars, which every row shares.
// The row-enable name must be a column of the table, or no row would ever be checked.
void ResolveTableCompare(TNumericComparisonTableSpec& spec, const TMibComponentLookup& scalars)
{
    const TMibComponentSpec* table = scalars(spec.TableName);
    const auto* item = dynamic_cast<const TMibObjectSpec*>(table);
    const auto* type = item ? dynamic_cast<const TMibTableType*>(item->MibType) : nullptr;
    // One test covers three failures, as dynamic_cast passes null through: no such component, a
    // component that is no object, and an object whose type is not a table.
    if (!type)
        throw ENumericComparisonError(QStringLiteral("Cannot find the table of the TableCompare rule : ") + spec.TableName);
    // This reads the resolved Columns, so ResolveTables must have run before any rule is read. The
    // first column whose id matches wins.
    const TMibComponentLookup columns = [type](const QString& name) -> TMibComponentSpec* {
        for (TMibTableColumnSpec* column : type->Columns)
            if (StripRulePrefix(column->ComponentName).compare(name, Qt::CaseInsensitive) == 0)
                return column;
        return nullptr;
    };
    if (!columns(spec.EnableColumn))
        throw ENumericComparisonError(QStringLiteral("Cannot find the ObjectIds for the TableCompare rule : ")
                                      + spec.EnableColumn);
    // From here the rule carries the component name instead of the id from the file, for example
    // "cr-Alarms" for "Alarms".
    spec.TableName = table->ComponentName;
    spec.ResolveObjectIds([&](const QString& name) {
        TMibComponentSpec* column = columns(name);
        return column ? column : scalars(name);
    });
}

}  // namespace

// Rules name items by their ids, so the lookup ignores the command prefix of each name.
void TXmlMibSpecReader::ReadRules(const TXMLNode& rules)
{
    // A linear search in which the first component with a matching id wins, even if several
    // commands carry the same item.
    const TMibComponentLookup lookup = [this](const QString& name) -> TMibComponentSpec* {
        for (int i = 0; i < FSpec.GetMibComponentCount(); ++i) {
            TMibComponentSpec* component = FSpec.GetMibComponent(i);
            if (StripRulePrefix(component->ComponentName).compare(name, Qt::CaseInsensitive) == 0)
                return component;
        }
        return nullptr;
    };
    for (int i = 0; i < rules.Count(); ++i) {
        const TXMLNode& rule = *rules.GetChild(i);
        if (rule.IsAttribute())
            continue;
        std::unique_ptr<TRuleSpec> spec = CreateRuleSpec(rule);
        // The handler is set before the ids are resolved, and it turns a reported message into
        // EXMLIOError.
        spec->OnError = RaiseRuleProcessingError;
        if (auto* table = dynamic_cast<TNumericComparisonTableSpec*>(spec.get()))
            ResolveTableCompare(*table, lookup);
        else
            spec->ResolveObjectIds(lookup);
        // A rule joins the specification only after its names are resolved; ownership passes with
        // it.
        FSpec.AddRuleSpec(std::move(spec));
    }
}

void TXmlMibSpecReader::CollectConfiguration()
{
    std::vector<TMibComponentSpec*>& configuration = FSpec.ConfigurationComponents();
    QSet<const TMibComponentSpec*> collected;
    // Ancestors gather in a list of their own, because inserting into the configuration during the
    // loop would invalidate its iterators.
    std::vector<TMibComponentSpec*> ancestors;
    for (const TMibComponentSpec* component : configuration) {
        QString objectId = component->ObjectId;
        QString parent;
        while (GetParentObjectId(objectId, parent)) {
            TMibComponentSpec* ancestor = FBranches.value(parent);
            // The walk ends above the model's root, which has no entry in FBranches, or at an
            // ancestor met before, whose own ancestors were collected by that earlier walk.
            if (!ancestor || collected.contains(ancestor))
                break;
            collected.insert(ancestor);
            ancestors.push_back(ancestor);
            objectId = parent;
        }
    }
    configuration.insert(configuration.end(), ancestors.begin(), ancestors.end());
    // Sorting puts entries of equal object id side by side, which DropDuplicateConfigurationItems
    // relies on. Being stable, it leaves such entries in their earlier order.
    std::stable_sort(configuration.begin(), configuration.end(),
                     [](const TMibComponentSpec* a, const TMibComponentSpec* b) { return CompareObjectIds(a, b) < 0; });
    DropDuplicateConfigurationItems();
    if (configuration.empty())
        return;
    // Depth is relative to the first entry. If that has 8 dots in its id, an entry with 10 gets
    // depth 2.
    const int firstDots = CountObjectIdDots(configuration.front()->ObjectId);
    for (TMibComponentSpec* component : configuration)
        component->Depth = CountObjectIdDots(component->ObjectId) - firstDots;
}

// One data item named by two configuration commands: the item that travels in the larger data
// item stays; with equal counts both do.
void TXmlMibSpecReader::DropDuplicateConfigurationItems()
{
    std::vector<TMibComponentSpec*>& configuration = FSpec.ConfigurationComponents();
    // Writing the bound as i + 1 keeps an empty list from wrapping around below zero.
    for (size_t i = 0; i + 1 < configuration.size();) {
        const auto* a = dynamic_cast<const TMibObjectSpec*>(configuration[i]);
        const auto* b = dynamic_cast<const TMibObjectSpec*>(configuration[i + 1]);
        if (a && b && a->ObjectId == b->ObjectId && a->GroupCount != b->GroupCount) {
            // Only the pointer leaves the list; the component stays in the specification. The
            // index stands still so that the survivor meets its next neighbour: counts 4, 9, 4
            // become 9, 4 and then 9.
            configuration.erase(configuration.begin() + static_cast<std::ptrdiff_t>(a->GroupCount < b->GroupCount ? i : i + 1));
            continue;
        }
        ++i;
    }
}

}  // namespace ovd
