#pragma once
// The dialogs over the main window of the main window's tests, in a temporary installation with the
// security file a new installation starts with ("<Default User>", who may only shut down, and
// "Administrator", every right, password equal to the id), and helpers that answer modal windows.

#include "app/dialogs/AppDialogs.h"
#include "app/dialogs/DialogMessages.h"
#include "app/forms/LogOffTimer.h"
#include "app/main/MainFormFixture.h"
#include "forms/FormsUserMessages.h"
#include "i18n/forms/MessageFrm.h"
#include "platform/Guarded.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace ovd::test {

// Each test's answers: one still waiting when its test ends stops instead of answering the next test's windows.
inline int& AnswerGeneration()
{
    static int generation = 0;
    return generation;
}

// Runs the answer on the next active modal window of class T as soon as it is up. Each try queues
// the next one itself: a poll that held itself would never be freed.
template <class T>
void AnswerWindow(std::function<void(T*)> answer, int generation = AnswerGeneration())
{
    QTimer::singleShot(0, [answer = std::move(answer), generation]() mutable {
        if (generation != AnswerGeneration())
            return;
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()))
            answer(w);
        else
            AnswerWindow<T>(std::move(answer), generation);
    });
}

// A message box seen by AnswerBox.
struct TSeenBox {
    QString Text;
    QPoint Pos;
    int Count = 0;
};

// Answers the next message box with the button of that caption; what it saw is filled in.
inline std::shared_ptr<TSeenBox> AnswerBox(const QString& button = QStringLiteral("OK"))
{
    auto seen = std::make_shared<TSeenBox>();
    AnswerWindow<TIvMessageForm>([seen, button](TIvMessageForm* box) {
        seen->Text = box->Message()->text();
        seen->Pos = box->pos();
        ++seen->Count;
        ClickButton(box, button);
    });
    return seen;
}

class DialogsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        FPreviousSink = GetUserMessageSink();
        InstallFormsUserMessageSink();
        Create();
        RegisterAppDialogs();
        FPreviousEdge = SetEdgeFaultHandler([this](const char*, std::exception_ptr fault) {
            try {
                std::rethrow_exception(fault);
            } catch (const Exception& e) {
                Faults << e.Text();
            } catch (...) {
                Faults << QStringLiteral("?");
            }
        });
    }
    void TearDown() override
    {
        ++AnswerGeneration();
        // Non-modal boxes (an unreadable security file) go with their test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TIvMessageForm*>(w))
                w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetEdgeFaultHandler(FPreviousEdge);
        SetUserMessageSink(FPreviousSink);
        GetAppConfig().InactivityMinutes = 0;
        GetLogOffTimer().Configure();
        MainFormTest::TearDown();
    }

    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (text.isEmpty())
            edit->clear();
    }
    // The list read again from the file.
    static std::unique_ptr<TUserList> ReadUserList()
    {
        auto list = std::make_unique<TUserList>();
        list->Load();
        return list;
    }

    QStringList Faults;

private:
    TEdgeFaultHandler FPreviousEdge;
    IUserMessageSink* FPreviousSink = nullptr;
};

}  // namespace ovd::test
