#pragma once
// The browser window's tree control: a tree widget that hands its mouse and key events to the
// window, draws each item's alarm mark left of its image, and ends label editing through the node's
// validation; and the panel that makes the page shown in it fill it.

#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace ovd {

class TBrowserForm;

class TBrowserTreeView : public QTreeWidget {
    Q_OBJECT
public:
    TBrowserTreeView(TBrowserForm& form, QWidget* parent);
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // Ends label editing, accepting the text.
    void CommitEdit();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    TBrowserForm& FForm;
};

class TBrowserTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TBrowserTreeDelegate(TBrowserForm& form, QObject* parent) : QStyledItemDelegate(parent), FForm(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    TBrowserForm& FForm;
};

// Every page put into the panel fills it.
class TPagePanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void FitPages();
};

}  // namespace ovd
