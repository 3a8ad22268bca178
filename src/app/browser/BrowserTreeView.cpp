/*
 * Gives a tree whose owner form sees mouse and key-release events before Qt does, and paints and
 * edits its labels. After the form has handled an event, the view decides whether Qt's own
 * handling still runs, so a drag led by the form does not also change the selection. The delegate
 * reserves room for an alarm mark in painting, size and editor position, which must agree. An
 * edited label goes to the form's RenameItem and is not written to the model here.
 */
#include "app/browser/BrowserTreeView.h"

#include "app/browser/BrowserFrm.h"
#include "app/browser/TreeImages.h"

#include <QChildEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace ovd {
namespace {

constexpr int kMarkWidth = 18;

// Gives -1 for an item without a mark. Callers test the sign, so 0 is a real mark and takes up
// space.
int MarkOf(const QModelIndex& index)
{
    const QVariant v = index.data(TBrowserForm::kStateImageRole);
    return v.isValid() ? v.toInt() : -1;
}

}  // namespace

TBrowserTreeView::TBrowserTreeView(TBrowserForm& form, QWidget* parent) : QTreeWidget(parent), FForm(form)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TBrowserTreeDelegate(form, this));
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

void TBrowserTreeView::CommitEdit()
{
    // The text must be committed before the editor is closed, because closing discards the widget
    // that holds it.
    if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(currentIndex())); editor)
        commitData(editor);
    else if (QWidget* focus = focusWidget(); focus && focus != this)
        commitData(focus);
    closePersistentEditor(currentItem());
    setState(QAbstractItemView::NoState);
}

void TBrowserTreeView::mousePressEvent(QMouseEvent* e)
{
    FForm.TreeMousePress(e);
    // The base class would select the item under the cursor, so a right press is left to the form.
    if (e->button() != Qt::RightButton)
        QTreeWidget::mousePressEvent(e);
}

void TBrowserTreeView::mouseMoveEvent(QMouseEvent* e)
{
    FForm.TreeMouseMove(e);
    if (!FForm.Dragging())
        QTreeWidget::mouseMoveEvent(e);
}

void TBrowserTreeView::mouseReleaseEvent(QMouseEvent* e)
{
    // Read before the form handles the release, in case that call ends the drag: the base class
    // must not see this release either.
    const bool dragging = FForm.Dragging();
    FForm.TreeMouseRelease(e);
    if (!dragging)
        QTreeWidget::mouseReleaseEvent(e);
}

void TBrowserTreeView::keyReleaseEvent(QKeyEvent* e)
{
    FForm.TreeKeyRelease(e);
    QTreeWidget::keyReleaseEvent(e);
}

void TBrowserTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int mark = MarkOf(index);
    if (mark < 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QPixmap image = AlarmMarkImage(mark);
    painter->drawPixmap(option.rect.left(), option.rect.top() + (option.rect.height() - image.height()) / 2, image);
    QStyleOptionViewItem shifted(option);
    // The shift has to equal the width added in sizeHint, or a marked label would lose its right
    // end.
    shifted.rect.setLeft(option.rect.left() + kMarkWidth);
    QStyledItemDelegate::paint(painter, shifted, index);
}

QSize TBrowserTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (MarkOf(index) >= 0)
        size.rwidth() += kMarkWidth;
    return size;
}

void TBrowserTreeDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    QStyleOptionViewItem shifted(option);
    if (MarkOf(index) >= 0)
        shifted.rect.setLeft(option.rect.left() + kMarkWidth);
    QStyledItemDelegate::updateEditorGeometry(editor, shifted, index);
}

void TBrowserTreeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    (void)model;
    auto* line = qobject_cast<QLineEdit*>(editor);
    auto* tree = qobject_cast<QTreeWidget*>(parent());
    if (!line || !tree)
        return;
    FForm.RenameItem(tree->itemFromIndex(index), line->text());
}

bool TPagePanel::event(QEvent* e)
{
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished || e->type() == QEvent::LayoutRequest)
        FitPages();
    return result;
}

void TPagePanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FitPages();
}

void TPagePanel::FitPages()
{
    // Child widgets that are windows of their own, such as dialogs, keep their geometry.
    for (QObject* child : children())
        if (auto* page = qobject_cast<QWidget*>(child); page && !page->isWindow())
            page->setGeometry(rect());
}

}  // namespace ovd
