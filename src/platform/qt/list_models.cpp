/*
 * Answers queries about file and folder rows straight from the referenced lists, checking each row
 * against the list's present size. The delegate turns the folder model's DepthRole into the same
 * indent for painting and for the size hint.
 */
#include "list_models.h"

#include <QApplication>
#include <QStyle>

namespace qtui {

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= list_.ListCount())
        return {};
    return list_.List(index.row());
}

QVariant DirListModel::data(const QModelIndex &index, int role) const
{
    const auto &entries = list_.entries();
    if (index.row() < 0 || size_t(index.row()) >= entries.size())
        return {};
    const forms::DirEntry &entry = entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.text;
    case Qt::DecorationRole:
        return QApplication::style()->standardIcon(
            entry.open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
    case DepthRole:
        return entry.depth;
    default:
        return {};
    }
}

int DirListModel::currentRow() const
{
    // The scan runs to the end so that the last open entry wins: open, open, closed gives row 1.
    // With none open it stays -1.
    const auto &entries = list_.entries();
    int row = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].open)
            row = int(i);
    }
    return row;
}

void DirRowDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only the left edge moves, so the row narrows: depth 2 starts 2 * 8 = 16 pixels further
    // right.
    QStyleOptionViewItem indented = option;
    indented.rect.setLeft(
        option.rect.left() + index.data(DirListModel::DepthRole).toInt() * indentPerLevel);
    QStyledItemDelegate::paint(painter, indented, index);
}

QSize DirRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Makes up for the width that paint takes away.
    size.rwidth() += index.data(DirListModel::DepthRole).toInt() * indentPerLevel;
    return size;
}

} // namespace qtui
