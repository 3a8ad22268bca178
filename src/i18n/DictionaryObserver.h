#pragma once
// What a translator of windows learns from its dictionary. Translators register with the
// dictionary after translating their window and unregister when they are deactivated.

namespace ovd {

class IIvDictionaryObserver {
public:
    virtual ~IIvDictionaryObserver() = default;
    // The language, the locale or both changed: translate again.
    virtual void DictionaryChanged(bool languageChanged, bool localeChanged) = 0;
    // The dictionary closes or goes away; the observer deactivates and may unregister here.
    virtual void DictionaryClosing() = 0;
};

}  // namespace ovd
