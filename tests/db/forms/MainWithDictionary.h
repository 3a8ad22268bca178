#pragma once
// A main window that owns the dictionary the windows under test translate with.

#include "forms/MultilingualFrm.h"

namespace ovd::test {

class MainWithDictionary : public TMultilingualForm {
public:
    explicit MainWithDictionary(TIvDictionary* dictionary) : FDictionary(dictionary) {}
    TIvDictionary* OwnDictionary() const override { return FDictionary; }

private:
    TIvDictionary* FDictionary;
};

}  // namespace ovd::test
