/*
 * Checks the warning shown when a modem cannot be set up for callbacks, first as a bare form and
 * then through the window factory held in the callback services. The second path runs a modal
 * loop, so whatever inspects or closes the window has to be queued before Show is called.
 */
#include "comms/forms/RetryCallbackSetupFrm.h"
#include "../i18n/forms/ModalSafety.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd {
namespace {

TEST(RetryCallbackSetupForm, NamesTheModemAndClosesWithOK)
{
    auto form = CreateForm<TRetryCallbackSetupForm>();
    form->SetModemName(QStringLiteral("Office Modem"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Warning"));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->BlurbLabel->text(), QStringLiteral("Failed to set up modem Office Modem to listen for callbacks. "
                                                       "Please ensure that this modem is connected and switched on."));
    // A second name replaces the first.
    form->SetModemName(QStringLiteral("Modem 2"));
    EXPECT_TRUE(form->BlurbLabel->text().startsWith(QStringLiteral("Failed to set up modem Modem 2 to listen")));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("OvidaneII will continue to attempt to set up this modem."));
    EXPECT_TRUE(form->OKButton->isDefault());
    form->show();
    form->grab().save(QStringLiteral("/tmp/RetryCallbackSetupForm.png"));
    form->OKButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST(RetryCallbackSetupForm, TheServersWindowIsModalUntilClosedAndReportsItsClose)
{
    test::TModalSafety safety;
    UseRetryCallbackWindows();
    std::unique_ptr<IRetryCallbackWindow> window = GetCallBackServices().RetryWindows();
    QString shown;
    // Queued before Show, which does not return until the window is closed. The zero timer fires
    // inside that modal loop, where the form is the active modal widget, and Close then lets Show
    // return.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TRetryCallbackSetupForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown = form->BlurbLabel->text();
        window->Close();
    });
    bool closed = false;
    window->Show(QStringLiteral("Modem A"), [&] { closed = true; });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(shown.contains(QStringLiteral("modem Modem A to listen")));
    // The services are global, so they are reset here to keep this factory from reaching later
    // tests.
    GetCallBackServices() = {};
}

}  // namespace
}  // namespace ovd
