/*
 * Routes the lower libraries' user messages to the program's dialogs. The sink translates the
 * message kind into a dialog type and opens either box; a modal request turns into a non-modal one
 * while the installed predicate answers true.
 */
#include "forms/FormsUserMessages.h"

#include "forms/MultilingualFrm.h"
#include "i18n/forms/MessageDlg.h"

namespace ovd {
namespace {

TMsgDlgType DialogTypeOf(TUserMessageKind kind)
{
    switch (kind) {
    case TUserMessageKind::Error:
        return TMsgDlgType::mtError;
    case TUserMessageKind::Information:
        return TMsgDlgType::mtInformation;
    case TUserMessageKind::Warning:
        break;
    }
    return TMsgDlgType::mtWarning;
}

}  // namespace

void TFormsUserMessageSink::ShowNonModalMessage(const QString& text, const QString& caption, TUserMessageKind kind)
{
    // The qualifier is needed: unqualified, the name would find this member function.
    ovd::ShowNonModalMessage(text, caption, DialogTypeOf(kind));
}

void TFormsUserMessageSink::ShowModalMessage(const QString& text, TUserMessageKind kind)
{
    // Tested before the call, as calling an empty std::function throws.
    if (ShowsWithoutWaiting && ShowsWithoutWaiting()) {
        ovd::ShowNonModalMessage(text, {}, DialogTypeOf(kind));
        return;
    }
    TMultilingualForm* main = ApplicationMainForm();
    IvMessageDlg(text, {}, DialogTypeOf(kind), TMsgDlgBtn::mbOK, 0, main ? main->OwnDictionary() : nullptr);
}

void InstallFormsUserMessageSink(std::function<bool()> showsWithoutWaiting)
{
    // Static, because the program keeps a pointer to it after this function returns. A second call
    // reuses the object and replaces its predicate.
    static TFormsUserMessageSink sink;
    sink.ShowsWithoutWaiting = std::move(showsWithoutWaiting);
    SetUserMessageSink(&sink);
}

}  // namespace ovd
