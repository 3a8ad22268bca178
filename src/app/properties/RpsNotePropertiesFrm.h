#pragma once
// The Notes page of a device: the operator's note, stored in the database through the note
// manager. Read-only for a user who may not acknowledge alarms.

#include "app/properties/PropertiesPageFrm.h"

class QPlainTextEdit;

namespace ovd {

class TRpsNode;

// The longest note the page takes.
constexpr int kMaxRpsNoteLength = 10000;

class TRpsNotePropertiesFM : public TPropertiesPageForm {
    Q_OBJECT
public:
    explicit TRpsNotePropertiesFM(TRpsNode& node, QWidget* parent = nullptr);

    QString GetPageCaption() const override;
    void LoadPage() override;
    bool ValidatePage() override { return true; }
    void StorePage() override;

    QPlainTextEdit* RpsNoteM = nullptr;

protected:
    void SetHelpContexts() override;

private:
    void NoteChanged();
    TRpsNode& FNode;
};

}  // namespace ovd
