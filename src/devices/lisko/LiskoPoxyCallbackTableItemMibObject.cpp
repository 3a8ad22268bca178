#include "devices/lisko/LiskoPoxyCallbackTableItemMibObject.h"

#include "core/Translations.h"

namespace ovd {

TLiskoCallbackItemSpec::TLiskoCallbackItemSpec(const QString& alarmName)
    : Type(std::make_unique<TMibPrimitiveType>(TLiskoPoxyCallbackTableItemMibObject::kTypeName, 1, 1, TSysType::stBoolean)),
      Spec(TMibObjectSpec::Create(alarmName, QStringLiteral("1")))
{
    Spec->TypeName = Type->Name;
    Spec->MibType = Type.get();
    Spec->DataId = 1;
}

TLiskoPoxyCallbackTableItemMibObject::TLiskoPoxyCallbackTableItemMibObject(const QString& alarmName, int alarmCode)
    : TLiskoCallbackItemSpec(alarmName), TEditableMibObject(*Spec), AlarmName(alarmName), AlarmCode(alarmCode)
{
    // The caption pending-change lists and the configuration-change log show.
    SetVariableName(TranslateFormat(QStringLiteral("Callback on a %s alarm"), {TranslateText(alarmName)}));
    AddRule(&FEntryCheck);
}

TLiskoPoxyCallbackTableItemMibObject::~TLiskoPoxyCallbackTableItemMibObject()
{
    // The rule is a member: it goes first.
    DropRules();
}

}  // namespace ovd
