/*
 * Edits a private copy of a device's rack layout and hands it back when the page is stored.
 * LoadPage fills the edits from FProperties and then runs the same size and rack-count handlers
 * that user input triggers, so that dependent fields start out consistent. CheckRackCount writes
 * an accepted count into FProperties at once, while the other fields stay in their edits until
 * ValidatePage gathers them. StorePage passes on FProperties as it stands, so it relies on
 * ValidatePage having run before it.
 */
#include "app/maps/FyrnaRackLayoutPropertiesFrm.h"

#include "app/properties/PropertiesFrm.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "db/forms/NamedControls.h"
#include "i18n/forms/HelpContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ovd {
namespace {

constexpr int kFieldLength = 4;
constexpr int kRacksPerRow = 9;
constexpr int kLargeMagazineWidth = 1;
constexpr int kTovikMagazineWidth = 6;

QLineEdit* NewCountEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(kFieldLength);
    return edit;
}

// Blank text or letters fail, after a warning that quotes the text as typed. A failed conversion
// still writes 0 to value, so callers pass a field of a working copy. No range is checked here.
bool ReadCount(const QLineEdit& edit, int& value)
{
    bool ok = false;
    value = edit.text().trimmed().toInt(&ok);
    if (!ok)
        ShowWarningBox(TranslateFormat(QStringLiteral("'%s' is not a valid integer value."), {edit.text()}));
    return ok;
}

}  // namespace

// The accessors are moved into FAccessors before FProperties is initialised from it, which follows
// the order the members are declared in. Declaring FProperties above FAccessors would call Get on
// a member not yet constructed.
TFyrnaRackLayoutPropertiesForm::TFyrnaRackLayoutPropertiesForm(TPropertiesForm& owner, TRackLayoutAccessors accessors)
    : FOwner(owner), FAccessors(std::move(accessors)), FProperties(FAccessors.Get())
{
    setObjectName(QStringLiteral("FyrnaRackLayoutPropertiesForm"));
    setWindowTitle(QStringLiteral("Fyrna Rack Layout"));
    auto* grid = new QGridLayout;
    Label4 = NewLabel(this, QStringLiteral("Label4"), QStringLiteral("Rectifier &Size"));
    RectifierSizeComboBox = new QComboBox(this);
    RectifierSizeComboBox->setObjectName(QStringLiteral("RectifierSizeComboBox"));
    Label5 = NewLabel(this, QStringLiteral("Label5"), QStringLiteral("&Magazine Width"));
    MagazineWidthEdit = NewCountEdit(this, QStringLiteral("MagazineWidthEdit"));
    Label1 = NewLabel(this, QStringLiteral("Label1"), QStringLiteral("&Number of Racks"));
    NumberOfRacksEdit = NewCountEdit(this, QStringLiteral("NumberOfRacksEdit"));
    RightToLeftCheckBox = new QCheckBox(QStringLiteral("right to left"), this);
    RightToLeftCheckBox->setObjectName(QStringLiteral("RightToLeftCheckBox"));
    Label4->setBuddy(RectifierSizeComboBox);
    Label5->setBuddy(MagazineWidthEdit);
    Label1->setBuddy(NumberOfRacksEdit);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(RectifierSizeComboBox, 0, 1, 1, 2);
    grid->addWidget(Label5, 1, 0);
    grid->addWidget(MagazineWidthEdit, 1, 1);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(NumberOfRacksEdit, 2, 1);
    grid->addWidget(RightToLeftCheckBox, 2, 2);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);

    Label6 = NewLabel(this, QStringLiteral("Label6"), QStringLiteral("Number of Magazines in each Rack:"));
    Body()->addWidget(Label6);
    auto* racks = new QGridLayout;
    for (int i = 0; i < kMaxRackCount; ++i) {
        // Each block of nine racks takes two grid rows, numbers above edits. Rack 11 has i = 10,
        // so its number goes to row (10 / 9) * 2 = 2, column 1, and its edit to row 3.
        const int row = (i / kRacksPerRow) * 2;
        const int column = i % kRacksPerRow;
        QLabel* number = NewLabel(this, QStringLiteral("RackLabel%1").arg(i + 1), QString::number(i + 1));
        number->setAlignment(Qt::AlignCenter);
        RackMagazineCount[static_cast<std::size_t>(i)] =
            NewCountEdit(this, QStringLiteral("Rack%1MagazineCount").arg(i + 1));
        racks->addWidget(number, row, column);
        racks->addWidget(RackMagazineCount[static_cast<std::size_t>(i)], row + 1, column);
    }
    Body()->addLayout(racks);
    Body()->addStretch(1);

    // Every count is checked on leaving; the number of racks by its own check.
    WatchIntegerEdit(MagazineWidthEdit);
    for (QLineEdit* edit : RackMagazineCount)
        WatchIntegerEdit(edit);
    NumberOfRacksEdit->installEventFilter(this);
    // The signals connected here fire for user input only, so setText or setChecked in code does
    // not reach ChangeMade through them.
    for (QLineEdit* edit : RackMagazineCount)
        connect(edit, &QLineEdit::textEdited, this, &TPropertiesPageForm::ChangeMade);
    connect(MagazineWidthEdit, &QLineEdit::textEdited, this, &TPropertiesPageForm::ChangeMade);
    connect(NumberOfRacksEdit, &QLineEdit::textEdited, this, &TPropertiesPageForm::ChangeMade);
    connect(RightToLeftCheckBox, &QCheckBox::clicked, this, &TPropertiesPageForm::ChangeMade);
    connect(RectifierSizeComboBox, &QComboBox::activated, this, &TFyrnaRackLayoutPropertiesForm::RectifierSizeComboBoxChange);
}

void TFyrnaRackLayoutPropertiesForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
}

QString TFyrnaRackLayoutPropertiesForm::GetPageCaption() const
{
    return TranslateText(QStringLiteral("Rack Layout"));
}

void TFyrnaRackLayoutPropertiesForm::LoadPage()
{
    NameEdit->setText(FProperties.Name);
    RectifierSizeComboBox->clear();
    // Entries are added in the order of AllowedSizes, so a combo index is also an index into that
    // vector, which SelectedSize depends on. A current size that is not in the list leaves the
    // first entry selected.
    int current = 0;
    for (std::size_t i = 0; i < FProperties.AllowedSizes.size(); ++i) {
        const TRectifierSize size = FProperties.AllowedSizes[i];
        RectifierSizeComboBox->addItem(TranslateText(QString::fromLatin1(kRectifierSizeNames[static_cast<std::size_t>(size)])));
        if (size == FProperties.RectifierSize)
            current = static_cast<int>(i);
    }
    RectifierSizeComboBox->setCurrentIndex(FProperties.AllowedSizes.empty() ? -1 : current);
    Label4->setToolTip(RectifierSizeComboBox->toolTip());
    NumberOfRacksEdit->setText(QString::number(FProperties.RackCount));
    // Gives CheckRackCount a number to fall back on if the first edit is invalid.
    FNumberOfRacksTag = FProperties.RackCount;
    RightToLeftCheckBox->setChecked(FProperties.RightToLeft);
    for (int i = 0; i < kMaxRackCount; ++i)
        RackMagazineCount[static_cast<std::size_t>(i)]->setText(QString::number(FProperties.MagazinesPerRack[static_cast<std::size_t>(i)]));
    // Also fills in the magazine width, which is not set above, and for the one-rack size replaces
    // the rack count just shown.
    RectifierSizeComboBoxChange();
    // With a valid count this zeroes the edits of the racks beyond it, whatever the loaded layout
    // held there.
    CheckRackCount();
}

TRectifierSize TFyrnaRackLayoutPropertiesForm::SelectedSize() const
{
    const int index = RectifierSizeComboBox->currentIndex();
    // An empty combo box has index -1; the size already in the layout then stands.
    if (index < 0 || index >= static_cast<int>(FProperties.AllowedSizes.size()))
        return FProperties.RectifierSize;
    return FProperties.AllowedSizes[static_cast<std::size_t>(index)];
}

void TFyrnaRackLayoutPropertiesForm::RectifierSizeComboBoxChange()
{
    UpdateMagazineWidth();
    // The Ivvar size stands in one rack only.
    const bool single = SelectedSize() == TRectifierSize::rsKremm;
    // The edit must read 1 before CheckRackCount looks at it below; that call then zeroes racks 2
    // to 18. Choosing another size later enables their edits again but does not bring the old
    // counts back.
    if (single)
        NumberOfRacksEdit->setText(QStringLiteral("1"));
    NumberOfRacksEdit->setEnabled(!single);
    RightToLeftCheckBox->setEnabled(!single);
    // Starts at index 1 because the first rack stays editable for every size.
    for (int i = 1; i < kMaxRackCount; ++i)
        RackMagazineCount[static_cast<std::size_t>(i)]->setEnabled(!single);
    if (single)
        CheckRackCount();
    ChangeMade();
}

// The two fixed widths go into a disabled edit, from which ValidatePage still reads them, so the
// stored width follows the size. Other sizes show the width in FProperties, which changes only
// once ValidatePage has read all the fields.
void TFyrnaRackLayoutPropertiesForm::UpdateMagazineWidth()
{
    QString hint;
    switch (SelectedSize()) {
    case TRectifierSize::rsLarge:
        MagazineWidthEdit->setText(QString::number(kLargeMagazineWidth));
        MagazineWidthEdit->setEnabled(false);
        hint = QStringLiteral("The magazine width for large rectifiers is always 1.");
        break;
    case TRectifierSize::rsTovik:
        MagazineWidthEdit->setText(QString::number(kTovikMagazineWidth));
        MagazineWidthEdit->setEnabled(false);
        hint = QStringLiteral("The magazine width for the Tovik is always 6.");
        break;
    default:
        MagazineWidthEdit->setText(QString::number(FProperties.MagazineWidth));
        MagazineWidthEdit->setEnabled(true);
        hint = QStringLiteral("The number of rectifiers per magazine.");
        break;
    }
    MagazineWidthEdit->setToolTip(TranslateText(hint));
    Label5->setToolTip(MagazineWidthEdit->toolTip());
}

bool TFyrnaRackLayoutPropertiesForm::CheckRackCount()
{
    // Leaving the edit for the Cancel button must not raise a warning about a value that is being
    // given up. ValidatePage fails too while that button has the focus.
    if (FOwner.cancelButton && FOwner.cancelButton->hasFocus())
        return false;
    bool ok = false;
    const int count = NumberOfRacksEdit->text().trimmed().toInt(&ok);
    if (ok && count >= 1 && count <= kMaxRackCount) {
        FProperties.RackCount = count;
        FNumberOfRacksTag = count;
        // A count of 3 clears indexes 3 to 17, which are racks 4 to 18.
        for (int i = count; i < kMaxRackCount; ++i)
            RackMagazineCount[static_cast<std::size_t>(i)]->setText(QStringLiteral("0"));
        return true;
    }
    // The edit goes back to the last valid number before the box takes the focus.
    const QString text = NumberOfRacksEdit->text();
    NumberOfRacksEdit->setText(QString::number(FNumberOfRacksTag));
    // The warning box takes the focus from the edit; without this flag the resulting FocusOut
    // would start the check again from eventFilter.
    FChecking = true;
    if (ok)
        ShowWarningBox(TranslateText(QStringLiteral("The Number of Racks must be between 1 and 18.")));
    else
        ShowWarningBox(TranslateFormat(QStringLiteral("'%s' is not a valid integer value."), {text}));
    FChecking = false;
    NumberOfRacksEdit->setFocus();
    return false;
}

bool TFyrnaRackLayoutPropertiesForm::eventFilter(QObject* watched, QEvent* event)
{
    // The number of racks has its own check on leaving instead of the dialog's.
    if (watched == NumberOfRacksEdit) {
        if (event->type() == QEvent::FocusIn)
            IntegerEditEnter(NumberOfRacksEdit);
        else if (event->type() == QEvent::FocusOut && !FChecking)
            CheckRackCount();
        // The event is only observed: returning false lets the edit handle its own focus change.
        return false;
    }
    return TPropertiesPageForm::eventFilter(watched, event);
}

bool TFyrnaRackLayoutPropertiesForm::ValidatePage()
{
    if (!CheckRackCount())
        return false;
    // The fields are read into a copy, so a bad number in one of them does not leave FProperties
    // half updated. The rack count is the exception, since CheckRackCount has stored it already.
    TRackLayoutProperties copy = FProperties;
    if (!ReadCount(*MagazineWidthEdit, copy.MagazineWidth))
        return false;
    copy.RectifierSize = SelectedSize();
    for (int i = copy.RackCount; i < kMaxRackCount; ++i)
        RackMagazineCount[static_cast<std::size_t>(i)]->setText(QStringLiteral("0"));
    for (int i = 0; i < kMaxRackCount; ++i) {
        if (!ReadCount(*RackMagazineCount[static_cast<std::size_t>(i)], copy.MagazinesPerRack[static_cast<std::size_t>(i)]))
            return false;
    }
    copy.RightToLeft = RightToLeftCheckBox->isChecked();
    // Stored before Validate is asked, so a refused layout stays in FProperties as well as in the
    // edits.
    FProperties = copy;
    return FAccessors.Validate(FProperties);
}

void TFyrnaRackLayoutPropertiesForm::StorePage()
{
    FAccessors.Set(FProperties);
}

}  // namespace ovd
