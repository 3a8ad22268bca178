/*
 * Shows a modal warning that names a modem and can be ended from outside. TRetryCallbackWindow
 * creates the form in Show and waits in its exec loop; Close, the destructor or the user ends that
 * loop by accepting the form. The window object may be destroyed while Show is still waiting, so
 * Show checks FAlive before it touches a member again.
 */
#include "comms/forms/RetryCallbackSetupFrm.h"

#include "core/Translations.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace ovd {

TRetryCallbackSetupForm::TRetryCallbackSetupForm(QWidget* parent) : TMultilingualForm(parent)
{
    setObjectName(QStringLiteral("RetryCallbackSetupForm"));
    setWindowTitle(QStringLiteral("Warning"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Image->setAlignment(Qt::AlignTop);
    body->addWidget(Image);
    auto* texts = new QVBoxLayout;
    BlurbLabel = new QLabel(QStringLiteral("Failed to set up modem %s to listen for callbacks. Please ensure that "
                                           "this modem is connected and switched on."),
                            this);
    BlurbLabel->setObjectName(QStringLiteral("BlurbLabel"));
    BlurbLabel->setWordWrap(true);
    texts->addWidget(BlurbLabel);
    Label1 = new QLabel(QStringLiteral("OvidaneII will continue to attempt to set up this modem."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    texts->addWidget(Label1);
    body->addLayout(texts, 1);
    outer->addLayout(body);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(OKButton, 0, Qt::AlignHCenter);
    setMinimumWidth(380);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TRetryCallbackSetupForm::AfterTranslate()
{
    if (FTemplate.isEmpty())
        FTemplate = BlurbLabel->text();
}

void TRetryCallbackSetupForm::SetModemName(const QString& modemName)
{
    // The caption is filled from the kept template, not from the label, whose %s is gone after the
    // first name; a second call thus replaces the name.
    if (FTemplate.isEmpty())
        FTemplate = BlurbLabel->text();
    BlurbLabel->setText(TranslateFormat(FTemplate, {modemName}));
    adjustSize();
}

namespace {

// Shows the window modally; Escape closes it as OK does.
class TRetryCallbackWindow : public IRetryCallbackWindow {
public:
    ~TRetryCallbackWindow() override
    {
        *FAlive = false;
        if (FForm) {
            FForm->accept();
            // The form may still be inside exec further up the stack, so the event loop frees it
            // later.
            FForm->deleteLater();
        }
    }
    void Show(const QString& modemName, std::function<void()> onClosed) override
    {
        TRetryCallbackSetupForm* form = CreateForm<TRetryCallbackSetupForm>().release();
        FForm = form;
        form->SetModemName(modemName);
        // This copy of the shared flag outlives the object, so it can be read after exec even when
        // the object is gone.
        const std::shared_ptr<bool> alive = FAlive;
        form->exec();
        // The server may have gone while the window was shown: it then freed this object.
        if (!*alive)
            return;
        // Cleared before onClosed runs, so a Close or destruction from that callback no longer
        // reaches the form. No member may be used after the callback, since it could free this
        // object.
        FForm = nullptr;
        form->deleteLater();
        if (onClosed)
            onClosed();
    }
    void Close() override
    {
        // Accepting ends exec, so Show goes on and calls onClosed just as when the user presses
        // OK.
        if (FForm)
            FForm->accept();
    }

private:
    QPointer<TRetryCallbackSetupForm> FForm;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace

void UseRetryCallbackWindows()
{
    GetCallBackServices().RetryWindows = [] { return std::make_unique<TRetryCallbackWindow>(); };
}

}  // namespace ovd
