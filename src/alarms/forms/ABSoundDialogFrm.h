#pragma once
// The sound of each severity's immediate and delayed parts: the wave file, how often it repeats and,
// delayed, after how long it first plays.

#include "alarms/forms/ABSeverityDialogFrm.h"

namespace ovd {

class TABSoundDialogForm : public TABSeverityDialogForm {
    Q_OBJECT
public:
    static constexpr int kMaxRepeat = 1440;

    TABSoundDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour);

    void BrowseWaveFile(int page, bool delayed);
    // Plays the part's wave file once, without waiting and without a report.
    void PlayTestSound(int page, bool delayed);
    // The part's checks, in their order.
    static void ValidateSoundBehaviour(const TImmediateBehaviour& part, bool delayed);

    // Where the file dialog opens when the field is empty; follows the files chosen.
    QString WaveDirectory;

protected:
    void SetHelpContexts() override;
    void MakePart(int page, bool delayed) override;
    void LoadPart(int page, bool delayed, const TImmediateBehaviour& part) override;
    void StorePart(int page, bool delayed, TImmediateBehaviour& part) override;

private:
    QLineEdit* WaveEdit(int page, bool delayed) const;
};

}  // namespace ovd
