#pragma once
// The access levels a Mini-family controller's keypad asks for each protected setting (the Belko's
// and the Abrin's alike). How many settings are protected, and which, depends on the interface
// version.

#include "devices/mini/MiniElement.h"

#include <memory>

namespace ovd {

class TKeypadAccessObjectNames {
public:
    virtual ~TKeypadAccessObjectNames() = default;
    virtual int GetCount() const = 0;
    // The configuration item that access level Index (1 to count) protects.
    virtual void GetName(int index, QString& name) const = 0;
};

// Interface major version 6: the disconnect voltage is protected as well.
class TKeypadAccessInterfaceSix : public TKeypadAccessObjectNames {
public:
    int GetCount() const override;
    void GetName(int index, QString& name) const override;
};

class TKeypadAccessInterfaceLatest : public TKeypadAccessObjectNames {
public:
    int GetCount() const override;
    void GetName(int index, QString& name) const override;
};

class TMiniKeypadAccess : public TMiniElement {
public:
    explicit TMiniKeypadAccess(TMiniRps& rps);
    ~TMiniKeypadAccess() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    std::unique_ptr<TKeypadAccessObjectNames> Names;
    TMibObject* Parameter = nullptr;
    // "ckp-Keypad-Access" cells 1 to the names' count.
    QList<TMibObject*> AccessLevels;
    bool Destroying = false;
};

}  // namespace ovd
