#pragma once
// The main window stand-in of the page tests: the current user, and the dictionary the pages and
// message boxes translate through.

#include "app/users/CurrentUser.h"
#include "forms/MultilingualFrm.h"
#include "i18n/forms/MemoryDictionary.h"

#include <memory>

namespace ovd::test {

class TUserMainForm : public TMultilingualForm, public ICurrentUserHolder {
public:
    explicit TUserMainForm(QList<TMemoryRow> rows = {}, int language = kEnglish)
        : FDictionary(OpenDictionary(std::move(rows), language))
    {
        SetApplicationMainForm(this);
    }
    ~TUserMainForm() override { SetApplicationMainForm(nullptr); }
    TIvDictionary* OwnDictionary() const override { return FDictionary.get(); }
    const TUser& CurrentUser() const override { return User; }
    void SetDefaultUser() override { User = TUser(); }
    TUser User;

private:
    std::unique_ptr<TMemoryDictionary> FDictionary;
};

}  // namespace ovd::test
