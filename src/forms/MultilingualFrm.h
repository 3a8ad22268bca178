#pragma once
// The base of every window of the program. When a window is created it translates its texts
// through the dictionary of the running program (the main window's, or the Guardian window's in
// the watchdog) and sets its help contexts. It does not follow a later change of language by
// itself: owners translate again the windows that must follow (Translator().Translate()).
//
// Windows are made with CreateForm, which runs the creation step after the window's own
// constructor has built its controls. Every derived window declares Q_OBJECT: its class name is
// its context in the dictionary.

#include "i18n/forms/MessageFrm.h"
#include "i18n/forms/Translator.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

namespace ovd {

class TMultilingualForm : public QDialog {
    Q_OBJECT
public:
    explicit TMultilingualForm(QWidget* parent = nullptr);

    TIvTranslator& Translator() { return FTranslator; }
    bool Translating() const { return FTranslating; }
    // The dictionary the window creates for the whole program: only the main window and the
    // Guardian window have one.
    virtual TIvDictionary* OwnDictionary() const { return nullptr; }

    // Each "dC" of a caption (the degree unit as the captions and the dictionary hold it) as the
    // user's degree unit: "Reference (dC)" reads "Reference (°F)" under Fahrenheit. A "dC" inside
    // a word stays.
    static QString FixDegreeSign(const QString& s);

    // The creation step: translation and help contexts. CreateForm calls it once.
    void DoCreate();
    // Every caption of the window (labels, group boxes, buttons) through FixDegreeSign; the
    // creation step runs it after translating, every later translation of the window after its
    // pass, and an owner again after a change of the temperature scale. A caption keeps its text
    // as translated ("dC"): the next pass translates from it and the next fix starts from it. A page
    // adds the captions its controls hold elsewhere (chart axes).
    virtual void FixDegreeSigns();

protected:
    // Every window sets the help-context numbers of itself and its controls here.
    virtual void SetHelpContexts() {}
    virtual void AfterTranslate() {}

private:
    // A caption that shows Shown in place of its text Source.
    struct TDegreeCaption {
        QPointer<QObject> Control;
        QString Source;
        QString Shown;
    };

    TIvDictionary* ChooseDictionary() const;
    // Before a translation pass: each caption still as fixed reads its source again, the text the
    // translator last gave it.
    void RestoreDegreeSources();

    TIvTranslator FTranslator;
    std::vector<TDegreeCaption> FDegreeCaptions;
    bool FTranslating = false;
    bool FCreated = false;
};

template <class TForm, class... Args>
std::unique_ptr<TForm> CreateForm(Args&&... args)
{
    auto form = std::make_unique<TForm>(std::forward<Args>(args)...);
    form->DoCreate();
    return form;
}

// The window that is the application's main window: the main window, or the Guardian window in
// the watchdog. None until one of them has been created; tests set and clear it.
void SetApplicationMainForm(TMultilingualForm* form);
TMultilingualForm* ApplicationMainForm();

// A message box that does not block: stays on top and frees itself when its OK button is
// clicked. The texts are shown as given: callers pass them translated.
TIvMessageForm* ShowNonModalMessage(const QString& msg, const QString& caption, TMsgDlgType type);

class TEventHandlerSkeleton {
public:
    // The click handler of a non-modal box's button: frees the box after the current event.
    static void ReleaseDialog(QObject* sender);
};

}  // namespace ovd
