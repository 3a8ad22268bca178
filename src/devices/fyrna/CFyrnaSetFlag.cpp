/*
 * Writes a single cloned object through the command's request; the request's callbacks then report
 * start, completion or failure.
 */
#include "devices/fyrna/CFyrnaSetFlag.h"

#include "mib/MibObject.h"

namespace ovd {

TCFyrnaSetFlag::TCFyrnaSetFlag(const TMibObject& obj) : ValueObject(TMibObject::CreateClone(obj)) {}

TCFyrnaSetFlag::~TCFyrnaSetFlag() = default;

void TCFyrnaSetFlag::Execute()
{
    // Emptied first so that executing the command again does not list the object twice.
    Objects.Clear();
    Objects.Add(ValueObject.get());
    Request.Write(*this, Objects,
                  {.Complete = [this] { CommandComplete(); },
                   .Error = [this](const QString& text) { ShowErrorAndFail(text); },
                   .Processing = [this] { NotifyStarted(); }},
                  txmLock);
}

}  // namespace ovd
