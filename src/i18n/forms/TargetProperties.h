#pragma once
// Which properties of which classes a translator translates. Property names are the translator's
// own ("Caption", "Hint", "Title", "Filter", "Tabs", "Items", "Cells"); class names are the Qt
// class names of the objects ("QComboBox"), compared exactly, so a subclass is not matched.

#include <QList>
#include <QString>

namespace ovd {

enum class TIvTargetKind { ivtkInclude = 0, ivtkExclude = 1 };

struct TIvTargetProperty {
    QString ClassName;     // empty: any class
    QString PropertyName;  // empty: every translatable property of the class
    TIvTargetKind Kind = TIvTargetKind::ivtkInclude;

    bool Matches(const QString& className, const QString& propertyName) const;
    bool operator==(const TIvTargetProperty&) const = default;
};

class TIvTargetProperties {
public:
    void Add(const TIvTargetProperty& item) { FItems.append(item); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    // Included by some item and excluded by none.
    bool IsTarget(const QString& className, const QString& propertyName) const;

private:
    QList<TIvTargetProperty> FItems;
};

}  // namespace ovd
