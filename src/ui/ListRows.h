#pragma once

// The list box's rows, all of one height so that the list lays them out fast:
// the layout's 13 px where the line and the ink of every glyph of every row
// fit in them, and otherwise the least height that holds them. A row too long
// for the box shows its whole text as a tooltip.

#include <QStyledItemDelegate>

class ListRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Takes the height for rows showing these texts in this font; to be
    // called before the list lays its rows out.
    void fitRows(const QStringList& texts, const QFont& font);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    static constexpr int layoutRowHeight = 13;
    int height = layoutRowHeight;
};
