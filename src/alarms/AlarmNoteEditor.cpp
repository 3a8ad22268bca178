/*
 * Holds one replaceable callback that opens the note editor; while none is set, callers get false
 * instead of a call into an empty function.
 */
#include "alarms/AlarmNoteEditor.h"

namespace ovd {
namespace {

TAlarmNoteEditorOpener& Opener()
{
    static TAlarmNoteEditorOpener opener;
    return opener;
}

}  // namespace

void SetAlarmNoteEditorOpener(TAlarmNoteEditorOpener opener)
{
    Opener() = std::move(opener);
}

bool HasAlarmNoteEditor()
{
    return static_cast<bool>(Opener());
}

bool EditAlarmNotes(QWidget* owner, const std::vector<std::uint64_t>& handles, bool withApply)
{
    return Opener() && Opener()(owner, handles, withApply);
}

}  // namespace ovd
