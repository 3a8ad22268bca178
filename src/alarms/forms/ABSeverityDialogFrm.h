#pragma once
// What the sound, printer, e-mail and pager dialogs share: on each severity sheet an immediate and a
// delayed part of the same fields, the delayed part with its delay first; a part's controls are
// enabled by its enable box; the integer fields are checked in the order they were made; and the
// checks common to the four (the delay's range, a text file that must exist and be a ".txt").

#include "alarms/forms/ABDialogFrm.h"

#include <QList>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace ovd {

class TIntegerEditWatcher;

class TABSeverityDialogForm : public TABDialogForm {
    Q_OBJECT
public:
    // The shortest and longest delay of a delayed part, in minutes.
    static constexpr int kMinDelay = 1;
    static constexpr int kMaxDelay = 1440;
    // A report file larger than this is only warned about.
    static constexpr qint64 kMaxReportSize = 51200;

    // A part's control by the name without its sheet and part letters ("WaveE" finds "CIWaveE").
    QWidget* PartControl(int page, bool delayed, const QString& name) const;
    QLineEdit* DelayEdit(int page) const { return FParts[page][1].Delay; }
    // The integer fields in the order ValidateInput checks them.
    const QList<QLineEdit*>& IntegerEdits() const { return FIntegerEdits; }

protected:
    // action is the word of the enable boxes' captions ("sound"); hints are the boxes' hints,
    // critical, major/urgent, minor/non-urgent, first the three immediate and then the three delayed.
    TABSeverityDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour, const char* action,
                          const char* const (&hints)[6], bool checkAllOnExit);

    // Runs MakePart for every part in order; each descendant's constructor calls it.
    void MakeParts();
    // The controls of one part, below its delay in a delayed part.
    virtual void MakePart(int page, bool delayed) = 0;
    virtual void LoadPart(int page, bool delayed, const TImmediateBehaviour& part) = 0;
    // Copies the part's controls into it and checks it (raising as the frame's store expects).
    virtual void StorePart(int page, bool delayed, TImmediateBehaviour& part) = 0;

    // A row of the part: its label, then the field; unit, when given, after it.
    void AddField(int page, bool delayed, const QString& name, const QString& caption, QWidget* field,
                  const QString& unit = {});
    // A row of the part: its label, then a line edit; unit, when given, after it. The edit changes
    // nothing until the part is enabled.
    QLineEdit* AddEdit(int page, bool delayed, const QString& name, const QString& caption,
                       const QString& unit = {});
    QLineEdit* AddIntegerEdit(int page, bool delayed, const QString& name, const QString& caption,
                              const QString& designText, const QString& unit);
    // A button at the end of the last row.
    QPushButton* AddButton(int page, bool delayed, const QString& name, const QString& caption);
    // Any other control of the last row, in the given column.
    void AddControl(int page, bool delayed, QWidget* control, int column);
    // The "Text File" row of a report: "..." browses for a text file from directory, "Edit" opens
    // the file in the report editor under subject (translated there).
    QLineEdit* AddReportFileRow(int page, bool delayed, QString& directory, const char* subject);
    // "Edit" at the end of the last row: the report editor on edit's own text under subject.
    void AddTextEditButton(int page, bool delayed, QLineEdit* edit, const char* subject);
    // A part's line edit by its name without the part letters.
    QLineEdit* PartEdit(int page, bool delayed, const QString& name) const;
    // Every part passed its check; the caller's behaviour is replaced next.
    virtual void AllPartsStored() {}

    // The delayed part's delay field's value (checked as an integer already).
    int DelayValue(int page) const;
    // The delayed part's delay against kMinDelay..kMaxDelay.
    static void CheckDelay(int delay);
    // Browses for a text file that exists, from directory.
    void BrowseTextFile(QLineEdit* edit, QString& directory);
    // The text file checks of a part in their order: missing, then not ".TXT".
    static void CheckTextFileExists(const QString& file);
    static void CheckTextFileExtension(const QString& file);
    // The warning of a report file larger than kMaxReportSize.
    static void CheckReportSize(const QString& file);
    // The open dialog of the "..." buttons: it starts in the field's directory with its name, or in
    // directory when the field is empty; a chosen file's full path goes into the field and its
    // directory is remembered.
    void BrowseFile(QLineEdit* edit, QString& directory, const QString& filter, const QString& suffix,
                    bool mustExist);

    bool ValidateInput() override;
    bool StoreBehaviour() override;
    void LoadBehaviour() override;
    void EnableBoxChanged(int page, bool delayed) override;

private:
    struct TPart {
        QGridLayout* Grid = nullptr;
        QList<QWidget*> Controls;
        QLineEdit* Delay = nullptr;
        int Row = -1;
    };
    QString Prefix(int page, bool delayed) const;
    void AddToPart(int page, bool delayed, QWidget* control);

    TPart FParts[kSeverityPages][2];
    QList<QLineEdit*> FIntegerEdits;
    TIntegerEditWatcher* FIntegerWatcher = nullptr;
};

}  // namespace ovd
