#include "ListRows.h"

#include <QAbstractItemView>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QRawFont>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolTip>
#include <QtMath>

#include <algorithm>
#include <limits>

namespace {

// The height at which a row draws the whole of this text: the least height
// given where the line and the ink of every glyph (a deep descender, marks
// stacked above a letter, a taller fallback font for another script) fit in
// it as the style centres the line, and otherwise the least height that does.
int rowHeight(const QString& text, const QFont& font, int leastHeight) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();
    const int lineHeight = qRound(line.height());
    QRectF ink;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont glyphs = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            ink |= glyphs.boundingRect(indexes[i]).translated(positions[i]);
    }
    const int above = std::max(0, qCeil(-ink.top()));
    const int below = std::max(0, qCeil(ink.bottom()) - lineHeight);
    int height = leastHeight;
    while ((height - lineHeight) / 2 < above ||
           height - lineHeight - (height - lineHeight) / 2 < below)
        ++height;
    return height;
}

int textMargin(const QWidget* view) {
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

} // namespace

// A line's extent is that of its highest and deepest glyphs, and marks stack
// only within their grapheme cluster, so each distinct cluster of all the
// texts is laid out once, all of them in one line.
void ListRows::fitRows(const QStringList& texts, const QFont& font) {
    QSet<QStringView> clusters;
    for (const QString& text : texts) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            clusters.insert(QStringView(text).sliced(start, end - start));
            start = end;
        }
    }
    QString distinct;
    for (const QStringView cluster : clusters)
        distinct.append(cluster).append(u' ');
    height = rowHeight(distinct, font, layoutRowHeight);
}

QSize ListRows::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height};
}

bool ListRows::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                         const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QRect textArea = view->style()
                               ->subElementRect(QStyle::SE_ItemViewItemText, &row, view)
                               .intersected(view->viewport()->rect());
    if (row.fontMetrics.horizontalAdvance(row.text) + 2 * textMargin(view) <= textArea.width()) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), row.text, view->viewport(), option.rect);
    return true;
}
