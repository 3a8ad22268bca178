#pragma once
// Translation modules: translators hand them the controls whose texts are not plain properties.
// The process has one, the control module.

#include <memory>

class QObject;

namespace ovd {

class TIvTranslator;

class TIvModule {
public:
    virtual ~TIvModule() = default;
    // True when the module translated the control.
    virtual bool TranslateControl(TIvTranslator& translator, QObject* control) = 0;
};

// Tree widgets ("Items": every item's texts) and table widgets ("Cells": the header cells, which
// are the fixed rows and columns); a class test includes derived classes.
class TIvControlModule : public TIvModule {
public:
    bool TranslateControl(TIvTranslator& translator, QObject* control) override;
};

class TIvModules {
public:
    // Asks the modules in turn until one translates the control.
    static void TranslateControl(TIvTranslator& translator, QObject* control);
};

}  // namespace ovd
