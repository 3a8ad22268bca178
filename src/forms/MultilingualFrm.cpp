#include "forms/MultilingualFrm.h"

#include "core/TemperatureScale.h"
#include "i18n/Dictionary.h"
#include "i18n/forms/MessageDlg.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

namespace ovd {

namespace {

QPointer<TMultilingualForm> gApplicationMainForm;

// A dialog rejects itself on Escape, which hides a form embedded in another window (a browser
// window's contents, a device page) and leaves that window blank. Such a form is no dialog of its
// own: Escape goes on to the window it is part of.
class TEmbeddedEscape : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape)
            return false;
        const auto* form = qobject_cast<QWidget*>(watched);
        if (!form || form->isWindow())
            return false;
        e->ignore();
        return true;
    }
};

}  // namespace

void SetApplicationMainForm(TMultilingualForm* form)
{
    gApplicationMainForm = form;
}

TMultilingualForm* ApplicationMainForm()
{
    return gApplicationMainForm;
}

TMultilingualForm::TMultilingualForm(QWidget* parent) : QDialog(parent), FTranslator(this)
{
    installEventFilter(new TEmbeddedEscape(this));
    // A later translation starts from the captions as translated and fixes them again after; the
    // creation step fixes them itself, once the window's own step after translating has run.
    FTranslator.OnBeforeTranslate = [this](TIvTranslator&) { RestoreDegreeSources(); };
    FTranslator.OnAfterTranslate = [this](TIvTranslator&) {
        if (!FTranslating)
            FixDegreeSigns();
    };
}

TIvDictionary* TMultilingualForm::ChooseDictionary() const
{
    // Before the main window exists only the main or Guardian window itself, being created as
    // the main window, has a dictionary; afterwards every window uses the main window's.
    const TMultilingualForm* main = ApplicationMainForm();
    return main ? main->OwnDictionary() : OwnDictionary();
}

void TMultilingualForm::DoCreate()
{
    if (FCreated)
        return;
    FCreated = true;
    // After the translation, which looks the captions up as the dictionary holds them ("dC").
    const auto degrees = qScopeGuard([this] { FixDegreeSigns(); });
    for (const char* property : {"Caption", "Hint", "Title", "Filter"})
        FTranslator.Targets.Add({.ClassName = {}, .PropertyName = QString::fromLatin1(property)});
    FTranslator.Targets.Add({.ClassName = QStringLiteral("QTabBar"), .PropertyName = QStringLiteral("Tabs")});
    FTranslator.Targets.Add({.ClassName = QStringLiteral("QListWidget"), .PropertyName = QStringLiteral("Items")});
    FTranslator.Targets.Add({.ClassName = QStringLiteral("QComboBox"), .PropertyName = QStringLiteral("Items")});
    FTranslator.Options = TIvTranslatorOption::ivtoUpdateLocaleProperty;

    TIvDictionary* dictionary = ChooseDictionary();
    if (!dictionary)
        return;  // a window of a third kind of program: neither translated nor given help
    if (dictionary->GetActive()) {
        FTranslator.SetDictionary(dictionary);
        {
            FTranslating = true;
            const auto done = qScopeGuard([this] { FTranslating = false; });
            FTranslator.Translate();
        }
        AfterTranslate();
    }
    SetHelpContexts();
}

QString TMultilingualForm::FixDegreeSign(const QString& s)
{
    static const QRegularExpression kUnit(QStringLiteral("(?<![A-Za-z])dC(?![A-Za-z])"));
    if (!s.contains(QLatin1String("dC")))
        return s;
    return QString(s).replace(kUnit, TemperatureUnitText());
}

namespace {

// The caption of the controls whose "dC" the base form fixes; null for any other.
QString CaptionOf(const QObject* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

void SetCaption(QObject* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(control))
        box->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

}  // namespace

void TMultilingualForm::RestoreDegreeSources()
{
    for (const TDegreeCaption& caption : FDegreeCaptions)
        if (caption.Control && CaptionOf(caption.Control) == caption.Shown)
            SetCaption(caption.Control, caption.Source);
}

void TMultilingualForm::FixDegreeSigns()
{
    std::vector<TDegreeCaption> kept;
    const auto fix = [&](QObject* control) {
        const QString text = CaptionOf(control);
        // Still as last fixed: the fix starts again from its source, in the scale of now. A text
        // that code or a translation gave it since is its new source.
        QString source = text;
        for (const TDegreeCaption& caption : FDegreeCaptions)
            if (caption.Control == control && caption.Shown == text)
                source = caption.Source;
        const QString fixed = FixDegreeSign(source);
        if (fixed == source)
            return;
        kept.push_back({control, source, fixed});
        if (fixed != text)
            SetCaption(control, fixed);
    };
    for (QLabel* label : findChildren<QLabel*>())
        fix(label);
    for (QGroupBox* box : findChildren<QGroupBox*>())
        fix(box);
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        fix(button);
    FDegreeCaptions = std::move(kept);
}

TIvMessageForm* ShowNonModalMessage(const QString& msg, const QString& caption, TMsgDlgType type)
{
    TMultilingualForm* main = ApplicationMainForm();
    auto box = IvCreateMessageDialog(msg, caption, type, TMsgDlgBtn::mbOK, 0, main ? main->OwnDictionary() : nullptr);
    // A box still open when the main window goes, goes with it.
    if (main)
        box->setParent(main, box->windowFlags());
    QPushButton* ok = box->DefaultButton();
    QObject::disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(ok, &QPushButton::clicked, ok, [ok] { TEventHandlerSkeleton::ReleaseDialog(ok); });
    // Closed by the window manager it goes as well, rather than hide for the rest of the run.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setModal(false);
    box->show();
    return box.release();
}

void TEventHandlerSkeleton::ReleaseDialog(QObject* sender)
{
    if (auto* button = qobject_cast<QAbstractButton*>(sender))
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    if (auto* widget = qobject_cast<QWidget*>(sender))
        widget->window()->deleteLater();
}

}  // namespace ovd
