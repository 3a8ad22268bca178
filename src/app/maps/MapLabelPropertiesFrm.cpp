/*
 * Edits a map label on a copy of its properties, which the constructor takes from the label.
 * LoadPage fills the controls from the copy, colour and font choices go into the copy at once and
 * show in the memo, and ValidatePage reads the controls back and lets the label check the result.
 * The label itself changes only in StorePage, which hands over the copy without reading the
 * controls, so ValidatePage has to succeed first.
 */
#include "app/maps/MapLabelPropertiesFrm.h"

#include "app/maps/HotSpotPropertiesFrm.h"
#include "app/maps/MapColours.h"
#include "core/Translations.h"
#include "db/forms/NamedControls.h"
#include "i18n/forms/HelpContext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ovd {
namespace {

// Label texts keep the system's line breaks; the memo edits plain ones.
QString ToMemoText(const QString& text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString FromMemoText(const QString& text)
{
    // CR LF pairs become plain breaks first, or "a\r\nb" would turn into "a\r\r\nb"; this way it
    // comes out as "a\r\nb" again.
    return ToMemoText(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

}  // namespace

TMapLabelPropertiesForm::TMapLabelPropertiesForm(TPropertiesForm& owner, TMapLabelDef& def)
    : FLabel(def), FProperties(def.GetProperties())
{
    (void)owner;
    setObjectName(QStringLiteral("MapLabelPropertiesForm"));
    setWindowTitle(QStringLiteral("Map Label Properties"));
    // The name row of the base page is reused: its label becomes the memo's caption, while its
    // edit and bevel are hidden.
    NameLabel->setText(QStringLiteral("&Text:"));
    NameEdit->hide();
    NameBevel->hide();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    NameLabel->setBuddy(Memo1);
    Body()->addWidget(Memo1, 1);

    auto* grid = new QGridLayout;
    Label4 = NewLabel(this, QStringLiteral("Label4"), QStringLiteral("&Background Colour:"));
    ColorComboBox = new QComboBox(this);
    ColorComboBox->setObjectName(QStringLiteral("ColorComboBox"));
    label2 = NewLabel(this, QStringLiteral("label2"), QStringLiteral("&Horizontal Position:"));
    xPositionEdit = NewPositionEdit(this, QStringLiteral("xPositionEdit"));
    Label3 = NewLabel(this, QStringLiteral("Label3"), QStringLiteral("&Vertical Position:"));
    yPositionEdit = NewPositionEdit(this, QStringLiteral("yPositionEdit"));
    Label1 = NewLabel(this, QStringLiteral("Label1"), QStringLiteral("&Web link:"));
    weblinkEdit = new QLineEdit(this);
    weblinkEdit->setObjectName(QStringLiteral("weblinkEdit"));
    FontButton = NewButton(this, QStringLiteral("FontButton"), QStringLiteral("Select &Font"));
    Label4->setBuddy(ColorComboBox);
    label2->setBuddy(xPositionEdit);
    Label3->setBuddy(yPositionEdit);
    Label1->setBuddy(weblinkEdit);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(ColorComboBox, 0, 1);
    grid->addWidget(FontButton, 0, 2);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(xPositionEdit, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(yPositionEdit, 2, 1);
    grid->addWidget(Label1, 3, 0);
    grid->addWidget(weblinkEdit, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);

    FillColourComboBox(*ColorComboBox);
    // textChanged also fires when the program sets the text, so LoadPage has to block it. The line
    // edits use textEdited and the combo box activated, which only the user sets off.
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TPropertiesPageForm::ChangeMade);
    for (QLineEdit* edit : {xPositionEdit, yPositionEdit, weblinkEdit})
        connect(edit, &QLineEdit::textEdited, this, &TPropertiesPageForm::ChangeMade);
    WatchIntegerEdit(xPositionEdit);
    WatchIntegerEdit(yPositionEdit);
    connect(ColorComboBox, &QComboBox::activated, this, &TMapLabelPropertiesForm::ColorComboBoxChange);
    connect(FontButton, &QPushButton::clicked, this, &TMapLabelPropertiesForm::FontButtonClick);
}

void TMapLabelPropertiesForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
}

QString TMapLabelPropertiesForm::GetPageCaption() const
{
    return TranslateText(QStringLiteral("Map Label"));
}

void TMapLabelPropertiesForm::LoadPage()
{
    {
        // Without the blocker, filling the memo would mark the page as changed before the user has
        // touched it.
        const QSignalBlocker blocker(Memo1);
        Memo1->setPlainText(ToMemoText(FProperties.Text));
    }
    xPositionEdit->setText(QString::number(FProperties.X));
    yPositionEdit->setText(QString::number(FProperties.Y));
    weblinkEdit->setText(FProperties.WebLink);
    ColorComboBox->setCurrentText(ColourComboText(FProperties.Colour, FProperties.Transparent));
    ShowMemoColours();
}

void TMapLabelPropertiesForm::ShowMemoColours()
{
    Memo1->setFont(StreamingFontToQFont(FProperties.Font));
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Text, ColourToQColor(FProperties.Font.Colour));
    // A transparent label has no colour of its own, so the memo takes the form's window colour.
    // The local palette hides the method of that name, hence this->.
    palette.setColor(QPalette::Base, FProperties.Transparent ? this->palette().color(QPalette::Window)
                                                             : ColourToQColor(FProperties.Colour));
    Memo1->setPalette(palette);
}

void TMapLabelPropertiesForm::ColorComboBoxChange()
{
    // StoreColour sets both the colour and the transparent flag from the combo text, so the memo
    // is repainted from the copy only afterwards.
    StoreColour(ColorComboBox->currentText(), FProperties.Colour, FProperties.Transparent);
    ShowMemoColours();
    ChangeMade();
}

void TMapLabelPropertiesForm::FontButtonClick()
{
    // A cancelled choice neither repaints the memo nor marks the page as changed.
    if (!ChooseStreamingFont(this, FProperties.Font))
        return;
    ShowMemoColours();
    ChangeMade();
}

bool TMapLabelPropertiesForm::ValidatePage()
{
    // The fields go into the copy one by one, so a failed check can leave some of them already
    // taken over. That does no harm to the label, which is not touched before StorePage.
    FProperties.Text = FromMemoText(Memo1->toPlainText());
    if (!ReadIntegerField(*xPositionEdit, FProperties.X) || !ReadIntegerField(*yPositionEdit, FProperties.Y))
        return false;
    FProperties.WebLink = weblinkEdit->text().trimmed();
    StoreColour(ColorComboBox->currentText(), FProperties.Colour, FProperties.Transparent);
    return FLabel.ValidateProperties(FProperties);
}

void TMapLabelPropertiesForm::StorePage()
{
    FLabel.SetProperties(FProperties);
}

}  // namespace ovd
