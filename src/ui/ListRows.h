#pragma once

// The list box's rows, each as tall as its own text needs: the layout's 13 px
// where the line and the ink of every glyph fit in them, and otherwise the
// least height that holds them, but never more than four plain rows. A row
// cut at that bound (a letter under a hundred stacked marks) draws nothing
// over its neighbours, as the style clips each row to its own. The ink is
// read at the device pixel ratio the list is drawn at.
//
// Each row's size is kept in its item (Qt::SizeHintRole), where the style's
// own size hint finds it; the rows are measured again when an item's text or
// font, the list's font or the list's device pixel ratio (another screen)
// changes. A row wider than the box shows its whole text as a tooltip.

#include <QStyledItemDelegate>

class QListWidget;

class ListRows : public QStyledItemDelegate {
public:
    explicit ListRows(QListWidget* list);

    // Measures every row of the list, in its font and at its ratio.
    void fitRows() const;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitRowRange(int first, int last) const;
    void fitChangedRows(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                        const QList<int>& roles) const;
    QListWidget* list() const;
};
