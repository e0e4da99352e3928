#pragma once

// The list box's rows, each as tall as its own text needs: the layout's 13 px
// where the line and the ink of every glyph fit in them, and otherwise the
// least height that holds them, but never more than four plain rows. A row
// cut at that bound (a letter under a hundred stacked marks) draws nothing
// over its neighbours, as the style clips each row to its own. The sizes are
// measured once, before the list lays its rows out, so that the layout asks
// nothing costly. A row too long for the box shows its whole text as a
// tooltip.

#include <QHash>
#include <QList>
#include <QStyledItemDelegate>

class ListRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Measures the rows showing these texts, in this order, in this font;
    // to be called before the list lays its rows out.
    void fitRows(const QStringList& texts, const QFont& font);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    static constexpr int layoutRowHeight = 13;
    static constexpr int mostPlainRows = 4;
    QList<QSize> sizes;
};
