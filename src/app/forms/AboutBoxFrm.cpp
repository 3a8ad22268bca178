/*
 * Builds the about box from the program's version information and reacts to the mouse on two of
 * its labels. The constructor makes the labels, a hidden list of build components and the Close
 * button, and lays them out in a window of fixed size. Labels have no click signal, so the form
 * filters their events: a double click on the version line drops the list down, and a press on the
 * product name may open the configuration file. Picking an entry hides the list again.
 * ShowAboutBox creates the form and runs it modally.
 */
#include "app/forms/AboutBoxFrm.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/VersionInfo.h"
#include "platform/Guarded.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace ovd {

namespace {

constexpr int kIconSize = 48;
constexpr int kMinimumWidth = 320;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

TAboutBoxForm::TAboutBoxForm(QWidget* parent) : TMultilingualForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    const TRVIVersionInfo& info = GetVersionInfo();
    const QString product = info.StringValue(QStringLiteral("ProductName"));
    setWindowTitle(product);

    ProgramIcon = MakeLabel(this, "ProgramIcon");
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    QPixmap pixmap = icon.pixmap(kIconSize, kIconSize);
    // QIcon does not scale up, so a smaller icon, say 32 pixels, is enlarged here to fill the
    // 48-pixel label.
    if (pixmap.width() < kIconSize)
        pixmap = pixmap.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ProgramIcon->setPixmap(pixmap);
    ProgramIcon->setFixedSize(kIconSize, kIconSize);

    ProductName = MakeLabel(this, "ProductName", product);
    QFont big = ProductName->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    ProductName->setFont(big);
    ProductName->installEventFilter(this);

    VersionNumberLabel = MakeLabel(this, "VersionNumberLabel",
                                   TranslateFormat(QStringLiteral("Version %d.%d.%d  (Build %d)"),
                                                   {info.FileVersionMajor(), info.FileVersionMinor(),
                                                    info.FileVersionRelease(), info.FileVersionBuild()}));
    VersionNumberLabel->installEventFilter(this);
    CommentsLabel = MakeLabel(this, "CommentsLabel", info.StringValue(QStringLiteral("Comments")));
    LegalNoticeLabel = MakeLabel(this, "LegalNoticeLabel", info.StringValue(QStringLiteral("LegalCopyright")));
    CompanyNameLabel = MakeLabel(this, "CompanyNameLabel", info.StringValue(QStringLiteral("CompanyName")));
    CompanyAddressLabel =
        MakeLabel(this, "CompanyAddressLabel", info.StringValue(QStringLiteral("ShortCompanyAddress")));
    // Texts that are empty hide their labels, which then take no room in the layout.
    for (QLabel* label : {CommentsLabel, LegalNoticeLabel, CompanyNameLabel, CompanyAddressLabel})
        label->setVisible(!label->text().isEmpty());
    AssertionBuildLabel = MakeLabel(this, "AssertionBuildLabel", QStringLiteral("Assertion Build"));
    AssertionBuildLabel->hide();
    DebugLogEnabledLabel = MakeLabel(this, "DebugLogEnabledLabel", QStringLiteral("Debug Log Enabled"));
    DebugLogEnabledLabel->hide();

    // Outside the layout: it is placed by hand over the version line when dropped down.
    VersionComboBox = new QComboBox(this);
    VersionComboBox->setObjectName(QStringLiteral("VersionComboBox"));
    // The first entry repeats the version line, so the list reads as its continuation.
    VersionComboBox->addItem(VersionNumberLabel->text());
    for (const TBuildComponent& component : BuildComponents())
        VersionComboBox->addItem(TranslateFormat(QStringLiteral("%s v%s"), {component.Name, component.Version}));
    VersionComboBox->setCurrentIndex(0);
    VersionComboBox->hide();

    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(ProductName);
    texts->addWidget(VersionNumberLabel);
    texts->addSpacing(8);
    for (QLabel* label : {CommentsLabel, LegalNoticeLabel, CompanyNameLabel, CompanyAddressLabel})
        texts->addWidget(label);
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    buttons->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(16, 16, 16, 12);
    main->addLayout(top);
    main->addSpacing(12);
    main->addLayout(buttons);
    // The window keeps the size its contents ask for, while the strut holds the width of the
    // contents at 320 or more.
    main->setSizeConstraint(QLayout::SetFixedSize);
    main->addStrut(kMinimumWidth);

    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    // The activated signal comes for each pick by the user, also of the entry already current, so
    // the list goes away in both cases.
    connect(VersionComboBox, &QComboBox::activated, this,
            [this] { RunGuarded("about box version list", [this] { VersionComboBoxSelect(); }); });
}

QString TAboutBoxForm::WorkingConfigFileName()
{
    // The two parts are joined as they are, so the data path must end with its separator.
    return GetAppConfig().GetDataPath() + GetConfigFileName();
}

// The double click is consumed, while a press on the product name is only observed and goes on to
// the normal handling.
bool TAboutBoxForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VersionNumberLabel && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded("about box version line", [this] { VersionNumberLabelDblClick(); });
        return true;
    }
    if (watched == ProductName && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        RunGuarded("about box product name",
                   [&] { ProductNameMouseDown(mouse->button(), mouse->modifiers()); });
    }
    return TMultilingualForm::eventFilter(watched, event);
}

void TAboutBoxForm::showEvent(QShowEvent* event)
{
    TMultilingualForm::showEvent(event);
    // Centred on the part of the screen that task bars and docks leave free, again on each show.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAboutBoxForm::VersionNumberLabelDblClick()
{
    // The list sits over the version line, one line higher, so that its drop-down opens right
    // under the line; once dropped down the closed box itself goes out of sight above the window.
    const QRect label = VersionNumberLabel->geometry();
    const int height = VersionComboBox->sizeHint().height();
    // Label and list are both children of the form and share its coordinates. With the label at y
    // 60 and 16 high, the list goes to y 44; it is never narrower than its own size hint, even
    // under a short version line.
    VersionComboBox->setGeometry(label.x(), label.y() - label.height(),
                                 std::max(label.width(), VersionComboBox->sizeHint().width()), height);
    VersionComboBox->show();
    VersionComboBox->raise();
    VersionComboBox->showPopup();
    // The popup is a window of its own and stays where it opened. The box may move only after
    // showPopup, since the popup takes its place from the box; with a height of 24 the box goes to
    // y -25, just out of view.
    VersionComboBox->move(label.x(), -height - 1);
}

void TAboutBoxForm::VersionComboBoxSelect()
{
    VersionComboBox->hide();
}

void TAboutBoxForm::ProductNameMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Both conditions are needed, so a plain click on the name does nothing. Which program opens
    // the file is left to the desktop.
    if (button == Qt::LeftButton && modifiers.testFlag(Qt::ControlModifier))
        QDesktopServices::openUrl(QUrl::fromLocalFile(WorkingConfigFileName()));
}

void ShowAboutBox(QWidget* parent)
{
    auto box = CreateForm<TAboutOvdBoxForm>(parent);
    box->exec();
}

}  // namespace ovd
