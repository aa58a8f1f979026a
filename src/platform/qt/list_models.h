#pragma once

// Light item models over the model's folder and file lists: they read the
// element on demand, so a folder of tens of thousands of files fills at once.

#include "forms/lists.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace qtui {

class FileListModel : public QAbstractListModel {
public:
    explicit FileListModel(forms::FileList &list, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , list_(list)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : list_.ListCount();
    }
    QVariant data(const QModelIndex &index, int role) const override;
    // The list was read again.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    // Whether the list still shows the folder and current entry it showed
    // when last asked (read again because the folder changed on disk).
    bool showsSameAsBefore()
    {
        const bool same = shownPath_ == list_.Path() && shownCurrent_ == list_.nativeFileName();
        shownPath_ = list_.Path();
        shownCurrent_ = list_.nativeFileName();
        return same;
    }

private:
    forms::FileList &list_;
    QString shownPath_;
    QByteArray shownCurrent_;
};

// Rows of the folder list; DepthRole gives a row's indentation level.
class DirListModel : public QAbstractListModel {
public:
    static constexpr int DepthRole = Qt::UserRole + 1;

    explicit DirListModel(forms::DirList &list, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , list_(list)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(list_.entries().size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    // Whether the list still shows the folder it showed when last asked.
    bool showsSameAsBefore()
    {
        const bool same = shownPath_ == list_.Path();
        shownPath_ = list_.Path();
        return same;
    }
    // The row of the folder shown (the deepest open one), or -1.
    int currentRow() const;

private:
    forms::DirList &list_;
    QString shownPath_;
};

// Indents each folder row by its depth, as a folder tree is drawn.
class DirRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int indentPerLevel = 8; // pixels

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace qtui
