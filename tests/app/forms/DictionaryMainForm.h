#pragma once
// The stand-in for the main window: it brings the dictionary that the windows and message
// boxes of the tests translate through.

#include "forms/MultilingualFrm.h"
#include "i18n/forms/MemoryDictionary.h"

namespace ovd::test {

class TDictionaryMainForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TDictionaryMainForm(QList<TMemoryRow> rows = {}, int language = kEnglish)
        : FDictionary(OpenDictionary(std::move(rows), language))
    {
        SetApplicationMainForm(this);
    }
    ~TDictionaryMainForm() override { SetApplicationMainForm(nullptr); }
    TIvDictionary* OwnDictionary() const override { return FDictionary.get(); }

private:
    std::unique_ptr<TMemoryDictionary> FDictionary;
};

}  // namespace ovd::test
