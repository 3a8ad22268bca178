#include "devices/ryndo/pages/RyndoValuePage.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/ValueText.h"
#include "core/TemperatureScale.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace ovd {

template <class TBase>
TRyndoValuePageOf<TBase>::TRyndoValuePageOf(QWidget* owner, TNode& node, QWidget* parentControl,
                                             const char* panelName, QSize panelSize, int helpContext, int valueWidth)
    : TBase(owner, node, parentControl), FHelpContext(helpContext), FValueWidth(valueWidth)
{
    ContentPanel = NewContentPanel(*this, panelName);
    ContentPanel->setMinimumSize(panelSize);
    FContent = new QVBoxLayout(ContentPanel);
    auto* columns = new QHBoxLayout;
    FContent->addLayout(columns);
    auto* grid = new QGridLayout;
    // The rows keep their height however tall the memos beside them grow.
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addStretch(1);
    columns->addLayout(left);
    // The captions stand right-aligned against their values.
    FRows = std::make_unique<TCaptionedRows>(ContentPanel, grid, Qt::AlignRight | Qt::AlignVCenter);
    FMemos = new QVBoxLayout;
    columns->addLayout(FMemos, 1);
}

template <class TBase>
void TRyndoValuePageOf<TBase>::AddRows(const std::vector<TRyndoValueRow>& rows)
{
    for (const TRyndoValueRow& row : rows) {
        if (row.Kind == TRyndoValueRow::TKind::Memo) {
            auto* caption = new QLabel(QString::fromLatin1(row.Caption), ContentPanel);
            // The memo fills a panel of its own, which the layout sizes.
            auto* panel = new QWidget(ContentPanel);
            panel->setObjectName(QString::fromLatin1(row.Name) + QStringLiteral("Panel"));
            auto* fill = new QVBoxLayout(panel);
            fill->setContentsMargins(0, 0, 0, 0);
            auto* memo = new QPlainTextEdit(panel);
            memo->setObjectName(QString::fromLatin1(row.Name));
            memo->setReadOnly(true);
            memo->setPlainText(TUnknownValueTexts::Unknown());
            fill->addWidget(memo);
            caption->setBuddy(memo);
            FMemos->addWidget(caption);
            FMemos->addWidget(panel, 1);
            FShown.push_back({row, memo});
            continue;
        }
        QLabel* value = NewValueText(ContentPanel, row.Name, TUnknownValueTexts::Unknown(), FValueWidth);
        FRows->AddRow(row.Caption, value);
        if (row.Kind == TRyndoValueRow::TKind::Text)
            FUnknown.Add(value);
        FShown.push_back({row, value});
    }
}

template <class TBase>
void TRyndoValuePageOf<TBase>::AddGoToSystemSummary()
{
    GoToSystemSummary = NewGoToParentButton(*this, ContentPanel, "System Schematic", "GoToSystemSummary",
                                            "TRyndoValuePage.GoToSystemSummaryClick");
    FContent->addWidget(GoToSystemSummary, 0, Qt::AlignRight);
    FContent->addStretch(1);
}

template <class TBase>
QLabel* TRyndoValuePageOf<TBase>::Value(const QString& name) const
{
    return ContentPanel->findChild<QLabel*>(name);
}

template <class TBase>
QPlainTextEdit* TRyndoValuePageOf<TBase>::Memo(const QString& name) const
{
    return ContentPanel->findChild<QPlainTextEdit*>(name);
}

template <class TBase>
QLabel* TRyndoValuePageOf<TBase>::Caption(const QString& name) const
{
    const QLabel* value = Value(name);
    return value ? FRows->FindCaption(value) : nullptr;
}

template <class TBase>
void TRyndoValuePageOf<TBase>::Initialise()
{
    TBase::Initialise();
    // The translated captions get their degree sign.
    FixDegreeSigns();
}

template <class TBase>
void TRyndoValuePageOf<TBase>::FixDegreeSigns()
{
    for (const TShownRow& shown : FShown) {
        if (QByteArray(shown.Row.Caption).contains("(dC)")) {
            if (QLabel* caption = FRows->FindCaption(shown.Control))
                caption->setText(WithTemperatureUnit(caption->text()));
        }
    }
}

template <class TBase>
void TRyndoValuePageOf<TBase>::SetHelpContexts()
{
    SetHelpContext(this, FHelpContext);
    SetHelpContext(ContentPanel, FHelpContext);
}

template <class TBase>
void TRyndoValuePageOf<TBase>::SetScrollPanel()
{
    this->ScrollPanel->adjustSize();
}

template <class TBase>
void TRyndoValuePageOf<TBase>::ShowRows(bool registered)
{
    if (!registered)
        FUnknown.ShowUnknown(*this);
    for (const TShownRow& shown : FShown) {
        if (shown.Row.Kind == TRyndoValueRow::TKind::Memo) {
            auto* memo = static_cast<QPlainTextEdit*>(shown.Control);
            memo->clear();
            memo->setPlainText(registered ? shown.Row.Text() : TUnknownValueTexts::Unknown());
            // The first lines show, however long the text.
            memo->moveCursor(QTextCursor::Start);
            memo->ensureCursorVisible();
        } else if (registered) {
            this->SetStaticText(static_cast<QLabel*>(shown.Control), shown.Row.Text());
        }
    }
}

template class TRyndoValuePageOf<TGelvoForm>;
template class TRyndoValuePageOf<THestaForm>;
template class TRyndoValuePageOf<TKembaForm>;
template class TRyndoValuePageOf<TJarolForm>;

}  // namespace ovd
