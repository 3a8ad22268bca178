/*
 * Shows a map's background picture scaled inside a panel and gathers the page's edits in
 * FProperties. The picture path and the aspect setting are written there as soon as they change,
 * while the name is read from its edit only when the page is validated or stored; StorePage then
 * hands the whole to the node. ShowPicture turns the path into FPicture, and PlaceImage derives
 * the image's position from FPicture, the panel's size and the check box.
 */
#include "app/properties/MapPropertiesFrm.h"

#include "app/model/MapModel.h"
#include "app/properties/PictureFileDialog.h"
#include "app/shell/AppGlobals.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "db/forms/NamedControls.h"
#include "i18n/forms/HelpContext.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ovd {

namespace {

constexpr int kMapHelpContext = 9947;
constexpr int kPanelWidth = 270;
constexpr int kPanelHeight = 200;

}  // namespace

// Pairs of caption and patterns, as ChoosePictureFile expects. The captions repeat the patterns in
// brackets because only the captions reach the dialog.
const QString TMapPropertiesForm::kPictureFilter = QStringLiteral(
    "All (*.bmp;*.emf;*.wmf)|*.bmp;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Enhanced Metafiles (*.emf)|*.emf|Metafiles "
    "(*.wmf)|*.wmf");

TMapPropertiesForm::TMapPropertiesForm(THotSpotNode& node, QWidget* parent)
    : TPropertiesPageForm(parent), FNode(node), FProperties(node.GetProperties())
{
    setObjectName(QStringLiteral("MapPropertiesForm"));
    NameEdit->setEnabled(true);
    NameEdit->setReadOnly(false);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setMinimumSize(kPanelWidth, kPanelHeight);
    // Image1 belongs to no layout, so it would not follow when the panel is resized; the filter
    // lets PlaceImage do that.
    Panel1->installEventFilter(this);
    auto* panelLayout = new QVBoxLayout(Panel1);
    PanelCaption = NewLabel(Panel1, QStringLiteral("PanelCaption"), QStringLiteral("(None)"));
    PanelCaption->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(PanelCaption);
    // The image is placed by hand inside the panel, over its caption.
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The label stretches its pixmap to its own size, so PlaceImage controls the picture's
    // proportions through the geometry alone.
    Image1->setScaledContents(true);
    Body()->addWidget(Panel1, 1);
    auto* buttons = new QHBoxLayout;
    LoadButton = NewButton(this, QStringLiteral("LoadButton"), QStringLiteral("&Load..."));
    ClearButton = NewButton(this, QStringLiteral("ClearButton"), QStringLiteral("&Clear"));
    buttons->addWidget(LoadButton);
    buttons->addWidget(ClearButton);
    buttons->addStretch(1);
    Body()->addLayout(buttons);
    AspectRatioCheckBox = new QCheckBox(QStringLiteral("Preserve Aspect Ratio"), this);
    AspectRatioCheckBox->setObjectName(QStringLiteral("AspectRatioCheckBox"));
    Body()->addWidget(AspectRatioCheckBox);

    connect(NameEdit, &QLineEdit::textChanged, this, &TPropertiesPageForm::ChangeMade);
    connect(LoadButton, &QPushButton::clicked, this, &TMapPropertiesForm::LoadButtonClick);
    connect(ClearButton, &QPushButton::clicked, this, &TMapPropertiesForm::ClearPicture);
    // Connected to clicked, which setChecked does not emit, so loading the page does not count as
    // a change.
    connect(AspectRatioCheckBox, &QCheckBox::clicked, this, [this] {
        FProperties->PreserveAspect = AspectRatioCheckBox->isChecked();
        ShowPicture();
        ChangeMade();
    });
}

TMapPropertiesForm::~TMapPropertiesForm() = default;

void TMapPropertiesForm::SetHelpContexts()
{
    SetHelpContext(this, kMapHelpContext);
}

QString TMapPropertiesForm::GetPageCaption() const
{
    QString caption;
    TranslateUnlessShuttingDown(QStringLiteral("Map"), caption);
    return caption;
}

void TMapPropertiesForm::LoadPage()
{
    NameEdit->setText(FProperties->Name);
    // Set before ShowPicture, because PlaceImage reads the check box.
    AspectRatioCheckBox->setChecked(FProperties->PreserveAspect);
    // A background that is no picture is dropped rather than failing the dialog.
    if (!FProperties->BackgroundPath.isEmpty() && QFile::exists(FProperties->BackgroundPath)
        && QPixmap(FProperties->BackgroundPath).isNull())
        FProperties->BackgroundPath.clear();
    ShowPicture();
}

void TMapPropertiesForm::ShowPicture()
{
    // Emptied first, so that no path, a missing file and an unreadable one all end as a null
    // picture, the single test for "(none)" below.
    FPicture = QPixmap();
    if (!FProperties->BackgroundPath.isEmpty() && QFile::exists(FProperties->BackgroundPath))
        FPicture.load(FProperties->BackgroundPath);
    const bool has = !FPicture.isNull();
    AspectRatioCheckBox->setEnabled(has);
    PanelCaption->setText(has ? QString() : TranslateText(QStringLiteral("(none)")));
    Image1->setPixmap(FPicture);
    Image1->setVisible(has);
    PlaceImage();
}

void TMapPropertiesForm::PlaceImage()
{
    const int w = Panel1->width();
    const int h = Panel1->height();
    if (AspectRatioCheckBox->isChecked() && !FPicture.isNull()) {
        // The smaller ratio makes the whole picture fit inside the frame. A 270 by 200 panel with
        // an 800 by 600 picture gives min(0.335, 0.33) = 0.33, hence 264 by 198. Smaller pictures
        // are enlarged in the same way. The null test above keeps the divisors from being zero.
        const double scale = std::min(double(w - 2) / FPicture.width(), double(h - 2) / FPicture.height());
        const int iw = static_cast<int>(std::lround(FPicture.width() * scale));
        const int ih = static_cast<int>(std::lround(FPicture.height() * scale));
        Image1->setGeometry(static_cast<int>(std::lround((w - iw - 2) / 2.0)),
                            static_cast<int>(std::lround((h - ih - 2) / 2.0)), iw, ih);
    } else {
        Image1->setGeometry(1, 1, w - 2, h - 2);
    }
}

bool TMapPropertiesForm::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: it still goes on to the base class and the panel.
    if (watched == Panel1 && event->type() == QEvent::Resize)
        PlaceImage();
    return TPropertiesPageForm::eventFilter(watched, event);
}

void TMapPropertiesForm::LoadButtonClick()
{
    if (const QString file = ChoosePictureFile(this, kPictureFilter, FProperties->BackgroundPath); !file.isEmpty())
        LoadPicture(file);
}

bool TMapPropertiesForm::LoadPicture(const QString& fileName)
{
    // The old path is put back and its picture shown again before the error box opens, so the page
    // is already consistent while the message waits.
    const QString old = FProperties->BackgroundPath;
    FProperties->BackgroundPath = fileName;
    if (QPixmap(fileName).isNull()) {
        FProperties->BackgroundPath = old;
        ShowPicture();
        ShowErrorBox(TranslateFormat(QStringLiteral("'%s' is not a valid picture."), {fileName}));
        return false;
    }
    ShowPicture();
    ChangeMade();
    return true;
}

void TMapPropertiesForm::ClearPicture()
{
    const bool shown = !FPicture.isNull();
    FProperties->BackgroundPath.clear();
    if (!shown)
        return;
    // Brings the controls to the state ShowPicture gives for an empty path.
    FPicture = QPixmap();
    Image1->clear();
    Image1->hide();
    PanelCaption->setText(TranslateText(QStringLiteral("(none)")));
    AspectRatioCheckBox->setEnabled(false);
    ChangeMade();
}

void TMapPropertiesForm::ReadFields()
{
    // The name enters the copy only here, so both validating and storing must call this first.
    FProperties->Name = NameEdit->text();
    FProperties->PreserveAspect = AspectRatioCheckBox->isChecked();
}

bool TMapPropertiesForm::ValidatePage()
{
    ReadFields();
    return FNode.ValidateProperties(*FProperties);
}

void TMapPropertiesForm::StorePage()
{
    // Read again, so that storing does not depend on an earlier ValidatePage call.
    ReadFields();
    FNode.SetProperties(*FProperties);
}

}  // namespace ovd
