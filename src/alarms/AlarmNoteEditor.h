#pragma once
// The alarms' note editor belongs to the log views, above this library. Windows below the views
// that act on alarms (the Fyrna rectifier window) reach it through this seam, which the views
// register at start-up. The alarms are named by their never-reused handles.

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace ovd {

// Opens the editor modally over the alarms still listed; withApply false hides its Apply button.
// The result is the user's confirmation.
using TAlarmNoteEditorOpener =
    std::function<bool(QWidget* owner, const std::vector<std::uint64_t>& handles, bool withApply)>;

void SetAlarmNoteEditorOpener(TAlarmNoteEditorOpener opener);
bool HasAlarmNoteEditor();
// False, with nothing shown, while no editor is registered.
bool EditAlarmNotes(QWidget* owner, const std::vector<std::uint64_t>& handles, bool withApply);

}  // namespace ovd
