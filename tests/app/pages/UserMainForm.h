#pragma once
// The main window stand-in of the page tests: the current user, and the dictionary the pages and
// message boxes translate through; and a question answered by a user who has lost the right.

#include "app/users/CurrentUser.h"
#include "forms/MultilingualFrm.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/MessageFrm.h"
#include "i18n/forms/ModalSafety.h"

#include <QLabel>
#include <QPushButton>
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

// The next question is answered Yes by "Viewer", who took the place of the user asked and lacks
// the right; the texts of the question and of the refusal that follows (answered OK) go to texts.
inline void AnswerYesAsUserWithout(TUserMainForm& main, TUserAccessRights right, QStringList& texts)
{
    AnswerModal([&main, right, &texts](QWidget* box) {
        main.User.SetUserId(QStringLiteral("Viewer"));
        main.User.SetRight(right, false);
        auto* question = qobject_cast<TIvMessageForm*>(box);
        texts << question->Message()->text();
        question->Button(TMsgDlgBtn::mbYes)->click();
        AnswerModal([&texts](QWidget* refusal) {
            auto* warning = qobject_cast<TIvMessageForm*>(refusal);
            texts << warning->Message()->text();
            warning->Button(TMsgDlgBtn::mbOK)->click();
        });
    });
}

}  // namespace ovd::test
