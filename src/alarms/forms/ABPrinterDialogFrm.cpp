/*
 * Fills in and reads back the printing side of a node's alarm behaviour. The constructor has the
 * base class walk the parts and call MakePart for each; loading lists the printers first and then
 * lets the base call LoadPart. Storing copies the controls into a part and checks it straight
 * away, and a failed check leaves as an exception. The printer names come from one replaceable
 * source shared by all these forms.
 */
#include "alarms/forms/ABPrinterDialogFrm.h"

#include "alarms/AlarmBehaviour.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "i18n/forms/HelpContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinterInfo>

namespace ovd {
namespace {

// Grouped by timing, unlike kSubjects: the delayed hint of page 1 is at 3 + 1 = 4, while its
// subject is at 1 * 2 + 1 = 3.
const char* const kHints[6] = {
    " Print this message immediately when \r\n a critical alarm becomes active. ",
    " Print this message immediately when \r\n a major or urgent alarm becomes active. ",
    " Print this message immediately when \r\n a minor or non urgent alarm becomes active. ",
    " Print this message if a critical alarm is still \r\n active and unacknowledged after the delay. ",
    " Print this message if a major or urgent alarm is \r\n still active and unacknowledged after the delay. ",
    " Print this message if a minor or non urgent alarm is \r\n still active and unacknowledged after the delay. ",
};

// By sheet, immediate then delayed.
const char* const kSubjects[6] = {
    "immediate printer notification of critical alarms",   "delayed printer notification of critical alarms",
    "immediate printer notification of urgent alarms",     "delayed printer notification of urgent alarms",
    "immediate printer notification of non-urgent alarms", "delayed printer notification of non-urgent alarms",
};

// Returned by reference so that SetInstalledPrinters can swap the function held here; it is set up
// at the first call.
TPrinterNames& InstalledPrinters()
{
    static TPrinterNames source = [] { return QPrinterInfo::availablePrinterNames(); };
    return source;
}

}  // namespace

TPrinterNames SetInstalledPrinters(TPrinterNames source)
{
    return std::exchange(InstalledPrinters(), std::move(source));
}

// MakeParts has to run here and not in the base constructor, where the virtual MakePart would not
// yet reach this class. TextDirectory is initialised before it, because the browse buttons keep a
// reference to it.
TABPrinterDialogForm::TABPrinterDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour)
    : TABSeverityDialogForm(owner, readOnly, behaviour, "printer", kHints, true),
      TextDirectory(GetAppConfig().GetDataPath())
{
    setObjectName(QStringLiteral("ABPrinterDialogForm"));
    setWindowTitle(QStringLiteral("Alarm behaviour printer details"));
    MakeParts();
}

void TABPrinterDialogForm::SetHelpContexts()
{
    SetHelpContext(this, 9903);
}

void TABPrinterDialogForm::MakePart(int page, bool delayed)
{
    AddReportFileRow(page, delayed, TextDirectory, kSubjects[page * 2 + (delayed ? 1 : 0)]);
    auto* box = new QComboBox(Sheet(page));
    AddField(page, delayed, QStringLiteral("PrinterCB"), QStringLiteral("Printer"), box);
    connect(box, &QComboBox::currentIndexChanged, this, &TABDialogForm::ChangeMade);
}

QComboBox* TABPrinterDialogForm::PrinterBox(int page, bool delayed) const
{
    return static_cast<QComboBox*>(PartControl(page, delayed, QStringLiteral("PrinterCB")));
}

// The lists are filled before the base loads the parts, since LoadPart can only select a name that
// is already in the list. The source is asked again at each load.
void TABPrinterDialogForm::LoadBehaviour()
{
    QStringList printers = InstalledPrinters()();
    printers.sort(Qt::CaseInsensitive);
    for (int page = 0; page < kSeverityPages; ++page)
        for (const bool delayed : {false, true}) {
            QComboBox* box = PrinterBox(page, delayed);
            box->clear();
            box->addItems(printers);
        }
    TABSeverityDialogForm::LoadBehaviour();
}

void TABPrinterDialogForm::LoadPart(int page, bool delayed, const TImmediateBehaviour& part)
{
    EnableBox(page, delayed)->setChecked(part.PrinterEnabled);
    PartEdit(page, delayed, QStringLiteral("TextFileE"))->setText(part.PrinterTextFile);
    // A printer no longer installed leaves the list without a selection.
    PrinterBox(page, delayed)->setCurrentIndex(PrinterBox(page, delayed)->findText(part.PrinterName));
    // The cast relies on the caller passing a TDelayedBehaviour whenever delayed is true.
    if (delayed)
        DelayEdit(page)->setText(QString::number(static_cast<const TDelayedBehaviour&>(part).PrinterDelay));
}

void TABPrinterDialogForm::StorePart(int page, bool delayed, TImmediateBehaviour& part)
{
    part.PrinterEnabled = EnableBox(page, delayed)->isChecked();
    part.PrinterTextFile = PartEdit(page, delayed, QStringLiteral("TextFileE"))->text();
    // A list without a selection gives an empty name, which the check below refuses if printing is
    // enabled.
    part.PrinterName = PrinterBox(page, delayed)->currentText();
    if (delayed)
        static_cast<TDelayedBehaviour&>(part).PrinterDelay = DelayValue(page);
    ValidatePrinterBehaviour(part, delayed);
}

// A disabled part passes unchecked, so it may keep an empty file or printer. The size check stays
// last because it raises the warning type: it is reached only when none of the errors applies.
void TABPrinterDialogForm::ValidatePrinterBehaviour(const TImmediateBehaviour& part, bool delayed)
{
    if (!part.PrinterEnabled)
        return;
    if (part.PrinterTextFile.isEmpty())
        throw EAlarmBehaviourProperties(TranslateText(QStringLiteral("If printing is enabled, a text file must be specified.")));
    CheckTextFileExists(part.PrinterTextFile);
    if (part.PrinterName.isEmpty())
        throw EAlarmBehaviourProperties(TranslateText(QStringLiteral("If printing is enabled, a printer must be selected.")));
    CheckTextFileExtension(part.PrinterTextFile);
    if (delayed)
        CheckDelay(static_cast<const TDelayedBehaviour&>(part).PrinterDelay);
    CheckReportSize(part.PrinterTextFile);
}

}  // namespace ovd
