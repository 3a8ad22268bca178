/*
 * Lets the user edit one hot spot's name, position, background colour, scaling factor, picture and
 * font on a properties page. LoadPage fills the controls from the working values in FProperties;
 * the picture and font buttons change those values directly, while the text fields and colour are
 * read back in ValidatePage. StorePage hands FProperties to the hot spot, so it relies on
 * ValidatePage having run first. User changes are reported through ChangeMade.
 */
#include "app/maps/HotSpotPropertiesFrm.h"

#include "app/maps/HotSpotBitmaps.h"
#include "app/maps/MapColours.h"
#include "app/properties/PictureFileDialog.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "db/forms/NamedControls.h"
#include "i18n/forms/HelpContext.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace ovd {
namespace {

// Side of the square picture preview, in pixels.
constexpr int kImageSize = 96;
// Pairs of caption and patterns, separated by bars; patterns within a pair are separated by
// semicolons.
const QString kPictureFilter = QStringLiteral(
    "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced "
    "Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");

}  // namespace

// Accepts up to four digits, so 0 to 9999 can be typed, with no sign. An empty field also passes
// the validator and is caught later by ReadIntegerField.
QLineEdit* NewPositionEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(4);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edit));
    return edit;
}

// Shows an error box and returns false if the text is no integer, the empty text included. toInt
// gives 0 on failure, so value is overwritten even then and must not be used unless the result is
// true.
bool ReadIntegerField(const QLineEdit& edit, int& value)
{
    bool ok = false;
    value = edit.text().trimmed().toInt(&ok);
    if (!ok)
        ShowErrorBox(TranslateFormat(QStringLiteral("'%s' is not a valid integer value."), {edit.text()}));
    return ok;
}

bool ReadFloatField(const QLineEdit& edit, double& value)
{
    bool ok = false;
    value = edit.text().trimmed().toDouble(&ok);
    if (!ok)
        ShowErrorBox(TranslateFormat(QStringLiteral("'%s' is not a valid floating point value."), {edit.text()}));
    return ok;
}

// Builds the controls and connects them; their contents come later from LoadPage. The colour list
// is filled here so that LoadPage can select an entry by its text.
THotSpotPropertiesForm::THotSpotPropertiesForm(TPropertiesForm& owner, TMapHotSpotDef& hotSpot)
    : FHotSpot(hotSpot), FProperties(hotSpot.GetProperties())
{
    (void)owner;
    setObjectName(QStringLiteral("HotSpotPropertiesForm"));
    setWindowTitle(QStringLiteral("Hot Spot Properties"));
    auto* grid = new QGridLayout;
    label2 = NewLabel(this, QStringLiteral("label2"), QStringLiteral("&Horizontal Position:"));
    xPositionEdit = NewPositionEdit(this, QStringLiteral("xPositionEdit"));
    Label3 = NewLabel(this, QStringLiteral("Label3"), QStringLiteral("&Vertical Position:"));
    yPositionEdit = NewPositionEdit(this, QStringLiteral("yPositionEdit"));
    Label4 = NewLabel(this, QStringLiteral("Label4"), QStringLiteral("&Background Colour:"));
    ColorComboBox = new QComboBox(this);
    ColorComboBox->setObjectName(QStringLiteral("ColorComboBox"));
    Label5 = NewLabel(this, QStringLiteral("Label5"), QStringLiteral("&Scaling Factor:"));
    scalingFactorEdit = new QLineEdit(this);
    scalingFactorEdit->setObjectName(QStringLiteral("scalingFactorEdit"));
    label2->setBuddy(xPositionEdit);
    Label3->setBuddy(yPositionEdit);
    Label4->setBuddy(ColorComboBox);
    Label5->setBuddy(scalingFactorEdit);
    grid->addWidget(label2, 0, 0);
    grid->addWidget(xPositionEdit, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(yPositionEdit, 1, 1);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(ColorComboBox, 2, 1);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(scalingFactorEdit, 3, 1);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);

    auto* pictureRow = new QHBoxLayout;
    Label6 = NewLabel(this, QStringLiteral("Label6"), QStringLiteral("Image:"));
    hotSpotImage = new QLabel(this);
    hotSpotImage->setObjectName(QStringLiteral("hotSpotImage"));
    hotSpotImage->setFixedSize(kImageSize, kImageSize);
    hotSpotImage->setAlignment(Qt::AlignCenter);
    hotSpotImage->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QVBoxLayout;
    LoadButton = NewButton(this, QStringLiteral("LoadButton"), QStringLiteral("&Load..."));
    DefaultButton = NewButton(this, QStringLiteral("DefaultButton"), QStringLiteral("&Default"));
    ClearButton = NewButton(this, QStringLiteral("ClearButton"), QStringLiteral("&Clear"));
    FontButton = NewButton(this, QStringLiteral("FontButton"), QStringLiteral("Select &Font"));
    for (QPushButton* button : {LoadButton, DefaultButton, ClearButton, FontButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    pictureRow->addWidget(Label6, 0, Qt::AlignTop);
    pictureRow->addWidget(hotSpotImage, 0, Qt::AlignTop);
    pictureRow->addLayout(buttons);
    pictureRow->addStretch(1);
    Body()->addLayout(pictureRow);
    Body()->addStretch(1);

    FillColourComboBox(*ColorComboBox);
    // A channel group of a Pontal has no default picture of its own.
    if (hotSpot.Node && !hotSpot.Node->IsNotGroupNode())
        DefaultButton->hide();

    // textEdited fires for typing but not for setText, so filling the fields in LoadPage does not
    // count as a change through this connection.
    for (QLineEdit* edit : {NameEdit, xPositionEdit, yPositionEdit, scalingFactorEdit})
        connect(edit, &QLineEdit::textEdited, this, &TPropertiesPageForm::ChangeMade);
    WatchIntegerEdit(xPositionEdit);
    WatchIntegerEdit(yPositionEdit);
    // activated likewise reports only a choice by the user, not the setCurrentText call in
    // LoadPage.
    connect(ColorComboBox, &QComboBox::activated, this, &TPropertiesPageForm::ChangeMade);
    connect(LoadButton, &QPushButton::clicked, this, &THotSpotPropertiesForm::LoadButtonClick);
    connect(ClearButton, &QPushButton::clicked, this, &THotSpotPropertiesForm::ClearButtonClick);
    connect(DefaultButton, &QPushButton::clicked, this, &THotSpotPropertiesForm::DefaultButtonClick);
    connect(FontButton, &QPushButton::clicked, this, &THotSpotPropertiesForm::FontButtonClick);
}

void THotSpotPropertiesForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
}

QString THotSpotPropertiesForm::GetPageCaption() const
{
    return TranslateText(QStringLiteral("Hot Spot"));
}

void THotSpotPropertiesForm::LoadPage()
{
    NameEdit->setText(FProperties.Name);
    // The name belongs to the node, so it can be edited only if there is a node and it allows
    // renaming.
    const bool canRename = FHotSpot.Node && FHotSpot.Node->CanRename();
    NameEdit->setReadOnly(!canRename);
    NameEdit->setEnabled(canRename);
    xPositionEdit->setText(QString::number(FProperties.X));
    yPositionEdit->setText(QString::number(FProperties.Y));
    // Three decimals are shown, so 1.25 appears as 1.250. ValidatePage reads the factor back from
    // this text.
    scalingFactorEdit->setText(QString::number(FProperties.Scale, 'f', 3));
    ShowPicture();
    ColorComboBox->setCurrentText(ColourComboText(FProperties.Colour, FProperties.Transparent));
}

// Shows the picture named in FProperties: a built-in one by its default name, otherwise an
// existing file. An empty name or a missing file leaves the preview blank, and the path of a
// missing file is kept.
void THotSpotPropertiesForm::ShowPicture()
{
    const QString& name = FProperties.BitmapPath;
    FPicture = QPixmap();
    bool stretched = false;
    if (IsDefaultBitmapName(name)) {
        FPicture = LoadDefaultHotSpotBitmap(name);
    } else if (!name.isEmpty() && QFile::exists(name)) {
        // A file that is no picture is dropped.
        if (!FPicture.load(name))
            FProperties.BitmapPath.clear();
        // File pictures are scaled to fill the preview square, while built-in ones are shown at
        // their own size.
        stretched = true;
    }
    hotSpotImage->setScaledContents(stretched);
    hotSpotImage->setPixmap(FPicture);
}

void THotSpotPropertiesForm::LoadButtonClick()
{
    // A default bitmap name is not a file path, so the dialog gets an empty current file instead.
    const QString current = IsDefaultBitmapName(FProperties.BitmapPath) ? QString() : FProperties.BitmapPath;
    // An empty result means that no file was chosen, and the present picture stays.
    if (const QString file = ChoosePictureFile(this, kPictureFilter, current); !file.isEmpty())
        LoadPicture(file);
}

void THotSpotPropertiesForm::LoadPicture(const QString& fileName)
{
    FProperties.BitmapPath = fileName;
    FPicture = QPixmap(fileName);
    hotSpotImage->setScaledContents(true);
    hotSpotImage->setPixmap(FPicture);
    ChangeMade();
}

void THotSpotPropertiesForm::ClearButtonClick()
{
    FProperties.BitmapPath.clear();
    if (FPicture.isNull())
        return;
    FPicture = QPixmap();
    hotSpotImage->clear();
    ChangeMade();
}

// Goes back to the bitmap named by the node and to a scale of 1. Without a node the name is empty.
void THotSpotPropertiesForm::DefaultButtonClick()
{
    hotSpotImage->clear();
    FProperties.BitmapPath = FHotSpot.Node ? FHotSpot.Node->GetBitmapName() : QString();
    FPicture = LoadDefaultHotSpotBitmap(FProperties.BitmapPath);
    hotSpotImage->setScaledContents(false);
    hotSpotImage->setPixmap(FPicture);
    // setText does not emit textEdited, so the change has to be reported by the explicit
    // ChangeMade below.
    scalingFactorEdit->setText(QStringLiteral("1.000"));
    ChangeMade();
}

void THotSpotPropertiesForm::FontButtonClick()
{
    if (ChooseStreamingFont(this, FProperties.Font))
        ChangeMade();
}

// Moves the fields into FProperties and lets the hot spot judge the whole set. Returning false
// means that StorePage should not follow.
bool THotSpotPropertiesForm::ValidatePage()
{
    FProperties.Name = NameEdit->text();
    // The || chain stops at the first unreadable field, so the user gets one message at a time:
    // with a bad X and a bad scale, only X is reported.
    if (!ReadIntegerField(*xPositionEdit, FProperties.X) || !ReadIntegerField(*yPositionEdit, FProperties.Y)
        || !ReadFloatField(*scalingFactorEdit, FProperties.Scale))
        return false;
    // Turns the chosen entry back into the colour and the transparent flag, the pair that LoadPage
    // used to select it.
    StoreColour(ColorComboBox->currentText(), FProperties.Colour, FProperties.Transparent);
    return FHotSpot.ValidateProperties(FProperties);
}

// The only place on this page where the hot spot's properties are set; until then edits live in
// the controls and FProperties.
void THotSpotPropertiesForm::StorePage()
{
    FHotSpot.SetProperties(FProperties);
}

}  // namespace ovd
