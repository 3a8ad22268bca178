#pragma once
// The main window on a dictionary in memory, in a temporary installation with the security file a
// new installation starts with, and helpers that answer its modal boxes.

#include "app/users/UserList.h"
#include "app/main/MainFrm.h"
#include "core/TempConfigDir.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/ModalSafety.h"
#include "TestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd::test {

// The texts of every label of a window, joined.
inline QString WindowText(QWidget* w)
{
    QStringList texts;
    for (QLabel* label : w->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(QLatin1Char('|'));
}

// Clicks the window's button of that caption (ampersands ignored).
inline void ClickButton(QWidget* w, const QString& caption)
{
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (QString(b->text()).remove(QLatin1Char('&')) == caption) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

inline QList<TMemoryRow> MainFormRows()
{
    return {{"&File", {"&File", "&File", "&Fichier", "&Datei"}},
            {"Current User", {"Current User", "Current User", "Utilisateur", "Benutzer"}}};
}

class MainFormTest : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig("");
        ASSERT_TRUE(QFile::copy(SecurityFile(), GetAppConfig().GetUserListFileName()));
        MainWindowOpeners() = {};
    }
    void TearDown() override
    {
        Form.reset();
        MainWindowOpeners() = {};
        TempConfigDir::TearDown();
    }

    void Create(int language = kEnglish, QList<TMemoryRow> rows = MainFormRows())
    {
        GetAppConfig().SetLanguage(language);
        Form = CreateForm<TMainForm>(std::make_unique<TMemoryDictionary>(std::move(rows)));
    }

    std::unique_ptr<TUser> User(const QString& id)
    {
        TUserList& list = GetUserList();
        auto user = std::make_unique<TUser>(*list.FindUser(id));
        list.Release();
        return user;
    }

    std::unique_ptr<TMainForm> Form;
    TModalSafety Safety;
};

}  // namespace ovd::test
