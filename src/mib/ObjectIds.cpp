/*
 * Compares object ids number by number and splits them at their dots, working on the text itself.
 */
#include "mib/ObjectIds.h"

#include "core/VexUtils.h"
#include "mib/MibComponentSpec.h"

namespace ovd {

QString TakeObjectIdComponent(QString& objectId)
{
    const int dot = objectId.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        // The last number has no dot after it: it is given whole and objectId becomes empty, which
        // ends the loop in CompareObjectIdTexts.
        QString all = objectId;
        objectId.clear();
        return all;
    }
    QString head = objectId.left(dot);
    objectId.remove(0, dot + 1);
    return head;
}

int CompareObjectIdTexts(const QString& a, const QString& b)
{
    QString restA = a;
    QString restB = b;
    while (!restA.isEmpty() && !restB.isEmpty()) {
        // Compared as numbers, "1.3.9" sorts before "1.3.10"; as texts it would not.
        const std::int32_t numberA = StrToSignedInt(TakeObjectIdComponent(restA));
        const std::int32_t numberB = StrToSignedInt(TakeObjectIdComponent(restB));
        if (numberA != numberB)
            return numberA < numberB ? -1 : 1;
        // With equal numbers so far, the id that runs out first is the prefix: "1.3" gives -1
        // against "1.3.6".
        if (restA.isEmpty() != restB.isEmpty())
            return restA.isEmpty() ? -1 : 1;
    }
    return 0;
}

int CompareObjectIds(const TMibComponentSpec* a, const TMibComponentSpec* b)
{
    return CompareObjectIdTexts(a->ObjectId, b->ObjectId);
}

bool GetParentObjectId(const QString& objectId, QString& parent)
{
    const int dot = objectId.lastIndexOf(QLatin1Char('.'));
    // "1.3.6" gives "1.3".
    parent = dot < 0 ? QString() : objectId.left(dot);
    return dot >= 0;
}

int CountObjectIdDots(const QString& objectId)
{
    return static_cast<int>(objectId.count(QLatin1Char('.')));
}

}  // namespace ovd
