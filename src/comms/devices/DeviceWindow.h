#pragma once
// A device's hidden window: messages posted to it come back on the main thread, guarded.

#include "platform/Messages.h"

#include <functional>

namespace ovd {

class TDeviceWindow : public TMessageWindow {
public:
    std::function<void(TMessage&)> OnMessage;

protected:
    void HandleMessage(TMessage& message) override
    {
        if (OnMessage)
            OnMessage(message);
    }
};

}  // namespace ovd
