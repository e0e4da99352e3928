#include "ListRows.h"

#include <QAbstractItemView>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolTip>
#include <QtMath>

#include <algorithm>
#include <limits>

namespace {

// A glyph, and how far above or below the baseline the shaping put it (a
// mark stacked on another).
using PlacedGlyph = std::pair<quint32, qreal>;

// The rows of pixels, from the line's top, that glyphs ink as the raster
// engine draws them with the baseline at this height in the line: hinting
// and antialiasing reach past the outlines' bounds. Each distinct glyph is
// drawn once, alone.
QRect drawnInk(const QRawFont& font, const QSet<PlacedGlyph>& glyphs, qreal baseline) {
    QRect ink;
    for (const auto& [index, shift] : glyphs) {
        const QRectF outline = font.boundingRect(index);
        if (outline.isEmpty())
            continue;
        // Room for what hinting moves; the image's top is a whole pixel of
        // the line, so the glyph keeps its fraction of a pixel in it.
        const int spare = 3;
        const int top = qFloor(baseline + shift + outline.top()) - spare;
        QImage image(qCeil(outline.width()) + 2 * spare, qCeil(outline.height()) + 2 * spare + 1,
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QGlyphRun glyph;
        glyph.setRawFont(font);
        glyph.setGlyphIndexes({index});
        glyph.setPositions({QPointF(spare - outline.left(), baseline + shift - top)});
        QPainter painter(&image);
        painter.drawGlyphRun({}, glyph);
        painter.end();
        for (int y = 0; y < image.height(); ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            if (std::any_of(pixels, pixels + image.width(),
                            [](QRgb pixel) { return qAlpha(pixel) != 0; }))
                ink |= QRect(0, top + y, 1, 1);
        }
    }
    return ink;
}

// The least height from leastHeight up in which a line of this height, as
// the style centres it, holds this ink. Where the room left is odd, styles
// put its spare pixel above the line or below it, so each side is given the
// room the ink needs on the other side as well.
int heightHolding(const QRect& ink, int lineHeight, int leastHeight) {
    const int above = ink.isEmpty() ? 0 : std::max(0, -ink.top());
    const int below = ink.isEmpty() ? 0 : std::max(0, ink.bottom() + 1 - lineHeight);
    return std::max(leastHeight, lineHeight + 2 * std::max(above, below));
}

// The height at which a row draws the whole of this text: the least height
// given where the line and the ink of every glyph (a deep descender, marks
// stacked above a letter, a taller fallback font for another script) fit in
// it as the style centres the line, and otherwise the least height that does.
// A row may hold one font's glyphs alone (a fallback font's, for another
// script), whose line is that font's, lower than the line of all fonts, so
// each font's glyphs are also fitted in a line of their own.
int rowHeight(const QString& text, const QFont& font, int leastHeight) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();
    QRect ink;
    int height = leastHeight;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont glyphFont = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QSet<PlacedGlyph> glyphs;
        for (qsizetype i = 0; i < indexes.size(); ++i)
            glyphs.insert({indexes[i], positions[i].y() - line.ascent()});
        ink |= drawnInk(glyphFont, glyphs, line.ascent());
        const QRect ownInk = drawnInk(glyphFont, glyphs, glyphFont.ascent());
        const int ownLineHeight = qCeil(glyphFont.ascent() + glyphFont.descent());
        height = std::max(height, heightHolding(ownInk, ownLineHeight, leastHeight));
    }
    return std::max(height, heightHolding(ink, qCeil(line.height()), leastHeight));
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
