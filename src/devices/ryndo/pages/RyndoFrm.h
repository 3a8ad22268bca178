#pragma once
// The bases of every Gelvo, Hesta, Kemba and Jarol device page (the variants use their family's):
// each binds the page to its node's device of its model and offers the pre-check that control
// buttons run before they enable themselves. They have no controls of their own.

#include "app/pages/RPSFrm.h"
#include "core/Exception.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaRps.h"

#include <type_traits>
#include <utility>

namespace ovd {

// A page opened on a node that is not a device node of its model.
class ERyndoPageError : public Exception {
public:
    using Exception::Exception;
};

class TRyndoForm : public TRPSForm {
public:
    // True when the action can run now; otherwise reason holds the translated hint and the result
    // is False. action is the translated action in lower case ("stop fast charge"). Never raises.
    bool CanRunAction(const QString& action, QString& reason) const;
    // A control page: some editable setting of its process waits to be downloaded.
    virtual bool HasEditedConfigItems() const { return false; }

protected:
    using TRPSForm::TRPSForm;
    // The device accepts only reading over its serial port.
    virtual bool HasReadOnlySerialAccess() const { return false; }
    // The device of node, checked before the page base observes it; raises ERyndoPageError.
    static TRps& DeviceOf(TNode& node, bool (*isOfModel)(const TRps&));
};

template <class TDevice>
class TRyndoModelForm : public TRyndoForm {
public:
    // Raises ERyndoPageError unless node is a device node of a TDevice.
    TRyndoModelForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoModelForm(owner, node, parentControl, static_cast<TDevice&>(DeviceOf(node, &IsOfModel)))
    {
    }

    TRps& GetRps() const override { return FDevice; }
    TDevice& Device() const { return FDevice; }

private:
    // The device is checked before the page base starts on the node.
    TRyndoModelForm(QWidget* owner, TNode& node, QWidget* parentControl, TDevice& device)
        : TRyndoForm(owner, node, parentControl), FDevice(device)
    {
    }
    static bool IsOfModel(const TRps& rps) { return dynamic_cast<const TDevice*>(&rps) != nullptr; }

    TDevice& FDevice;
};

// The device a model's page base shows.
template <class TModelForm>
using TRyndoPageDevice = std::remove_reference_t<decltype(std::declval<TModelForm&>().Device())>;

class TGelvoForm : public TRyndoModelForm<TGelvo> {
public:
    using TRyndoModelForm::TRyndoModelForm;

protected:
    // Below the interfaces with password security, a serial access level of 80 means read-only.
    bool HasReadOnlySerialAccess() const override;
};

// The Hesta's and the Kemba's enable switches read 1 enabled, 0 disabled.
std::span<const TSettingWord> HestaSwitchWords();

class THestaForm : public TRyndoModelForm<THesta> {
public:
    using TRyndoModelForm::TRyndoModelForm;
    std::span<const TSettingWord> ChoiceWords() const override { return HestaSwitchWords(); }
};

class TKembaForm : public TRyndoModelForm<TKemba> {
public:
    using TRyndoModelForm::TRyndoModelForm;
    std::span<const TSettingWord> ChoiceWords() const override { return HestaSwitchWords(); }
};

class TJarolForm : public TRyndoModelForm<TJarol> {
public:
    using TRyndoModelForm::TRyndoModelForm;
};

}  // namespace ovd
