#include "ListRows.h"

#include "RowHeight.h"

#include <QAbstractItemView>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QToolTip>
#include <QtMath>

#include <algorithm>
#include <limits>

namespace {

// A glyph of one font with its baseline at a fraction of a pixel, in the
// 64ths that Qt places glyphs in.
struct PlacedGlyph {
    qsizetype font;
    quint32 index;
    int fraction;
    bool operator==(const PlacedGlyph&) const = default;
};

size_t qHash(const PlacedGlyph& glyph, size_t seed = 0) {
    return qHashMulti(seed, glyph.font, glyph.index, glyph.fraction);
}

// The rows of pixels a glyph inks as the raster engine draws it with its
// baseline at this fraction of the pixel row 0: antialiasing inks every row
// the outline touches. The font engine's bounds are those of the hinted
// glyph, so nothing is drawn past them.
QRect drawnInk(const QRawFont& font, quint32 index, qreal fraction) {
    const QRectF outline = font.boundingRect(index);
    if (outline.isEmpty())
        return {};
    // The image's top is the whole pixel row the outline's top falls in, so
    // the glyph keeps its fraction of a pixel in it.
    const int top = qFloor(fraction + outline.top());
    QImage image(qCeil(outline.width()), qCeil(outline.height()) + 1,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QGlyphRun glyph;
    glyph.setRawFont(font);
    glyph.setGlyphIndexes({index});
    glyph.setPositions({QPointF(-outline.left(), fraction - top)});
    QPainter painter(&image);
    painter.drawGlyphRun({}, glyph);
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(pixels, pixels + image.width(),
                        [](QRgb pixel) { return qAlpha(pixel) != 0; }))
            ink |= QRect(0, top + y, 1, 1);
    }
    return ink;
}

// Each glyph's ink is drawn once for each fraction of a pixel its baseline
// falls at, however many rows show it.
class GlyphInk {
public:
    // The rows of pixels the glyph inks with its baseline at this height in the line.
    QRect at(const QRawFont& font, quint32 index, qreal baseline) {
        const int whole = qFloor(baseline);
        const int fraction = qRound((baseline - whole) * 64);
        const PlacedGlyph key{fontNumber(font), index, fraction};
        auto found = inks.constFind(key);
        if (found == inks.cend())
            found = inks.insert(key, drawnInk(font, index, fraction / 64.0));
        return found->translated(0, whole);
    }

private:
    qsizetype fontNumber(const QRawFont& font) {
        const qsizetype number = fonts.indexOf(font);
        if (number != -1)
            return number;
        fonts.append(font);
        return fonts.size() - 1;
    }

    QList<QRawFont> fonts;
    QHash<PlacedGlyph, QRect> inks;
};

int textMargin(const QWidget* view) {
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// The ink, line heights and widest line of one row's text, as the style lays
// it out: line under line.
struct RowText {
    QRect ink;
    qreal height = 0;
    qreal width = 0;

    void addLine(const QTextLine& line, GlyphInk& inks) {
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont glyphFont = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size(); ++i)
                ink |= inks.at(glyphFont, indexes[i], height + positions[i].y());
        }
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
};

// The style shows a line break in a row as a line separator.
QString styleText(const QString& text) {
    QString shown = text;
    shown.replace(u'\n', QChar::LineSeparator);
    return shown;
}

// A row's size as the style lays its text out, each row on its own: laid out
// together, texts would share fallback fonts as a line of them does, which
// the rows drawn alone do not. As wide as its widest line and its margins,
// and as high as its lines and the ink of every glyph (a deep descender,
// marks stacked above a letter, a taller fallback font for another script)
// need, from leastHeight up to mostHeight.
QSize rowSize(const QString& text, const QFont& font, GlyphInk& inks, int margin, int leastHeight,
              int mostHeight) {
    QTextLayout layout(styleText(text), font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    RowText row;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::numeric_limits<int>::max() / 4);
        row.addLine(line, inks);
    }
    layout.endLayout();
    return {qCeil(row.width) + 2 * margin,
            std::min(mostHeight, RowHeightHolding(row.ink, qCeil(row.height), leastHeight))};
}

} // namespace

// Rows of the same text are measured once, and each glyph's ink once.
void ListRows::fitRows(const QStringList& texts, const QFont& font) {
    const int margin = textMargin(qobject_cast<const QWidget*>(parent()));
    const int mostHeight =
        mostPlainRows * std::max(layoutRowHeight, qCeil(QFontMetricsF(font).height()));
    GlyphInk inks;
    QHash<QString, QSize> measured;
    sizes.clear();
    sizes.reserve(texts.size());
    for (const QString& text : texts) {
        auto found = measured.constFind(text);
        if (found == measured.cend())
            found = measured.insert(text,
                                    rowSize(text, font, inks, margin, layoutRowHeight, mostHeight));
        sizes.append(*found);
    }
}

QSize ListRows::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.row() < sizes.size())
        return sizes[index.row()];
    return {QStyledItemDelegate::sizeHint(option, index).width(), layoutRowHeight};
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
