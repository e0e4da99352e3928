#include "ListRows.h"

#include "RowHeight.h"

#include <QAbstractItemView>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QToolTip>
#include <QtMath>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int layoutRowHeight = 13;
constexpr int mostPlainRows = 4;

// A glyph of one font with its baseline at a fraction of a device pixel, in
// steps of the 64ths of a logical pixel that Qt places glyphs in, as the
// ratio and its phases divide them.
struct PlacedGlyph {
    qsizetype font;
    quint32 index;
    int fraction;
    bool operator==(const PlacedGlyph&) const = default;
};

size_t qHash(const PlacedGlyph& glyph, size_t seed = 0) {
    return qHashMulti(seed, glyph.font, glyph.index, glyph.fraction);
}

// The rows of device pixels that a glyph's outline box covers at this ratio,
// its baseline at this fraction of the device row 0: antialiasing inks every
// row the outline touches, and the font engine's bounds are those of the
// hinted glyph. Hinted at another size than its outline's (any ratio but 1),
// a glyph is given a device row or so of room on each side.
QRect outlineRows(const QRectF& outline, qreal fraction, qreal ratio) {
    const int spare = ratio == 1 ? 0 : qCeil(ratio);
    const int top = qFloor(fraction + ratio * outline.top()) - spare;
    return QRect(0, top, 1, qCeil(ratio * outline.height()) + 1 + 2 * spare);
}

// The rows of device pixels a glyph inks as the raster engine draws it at
// this ratio, read from an image of its outline box.
QRect drawnInk(const QRawFont& font, quint32 index, const QRectF& outline, qreal fraction,
               qreal ratio) {
    const QRect rows = outlineRows(outline, fraction, ratio);
    const int spare = ratio == 1 ? 0 : qCeil(ratio);
    QImage image(qCeil(ratio * outline.width()) + 2 * spare, rows.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QGlyphRun glyph;
    glyph.setRawFont(font);
    glyph.setGlyphIndexes({index});
    glyph.setPositions({QPointF(spare / ratio - outline.left(), (fraction - rows.top()) / ratio)});
    QPainter painter(&image);
    painter.drawGlyphRun({}, glyph);
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(pixels, pixels + image.width(),
                        [](QRgb pixel) { return qAlpha(pixel) != 0; }))
            ink |= QRect(0, rows.top() + y, 1, 1);
    }
    return ink;
}

// One glyph of a row, its baseline this many device pixels below the top of
// the row's first line where that top is at phase 0.
struct RowGlyph {
    QRawFont font;
    quint32 index;
    QRectF outline;
    qreal baseline;
    // The row's least height if the glyph inked its whole outline box.
    int reach;
};

// Each glyph's ink is drawn once for each fraction of a device pixel its
// baseline falls at, however many rows show it.
class GlyphInk {
public:
    explicit GlyphInk(qreal deviceRatio)
        : ratio(deviceRatio), phases(std::max(1, DevicePhases(deviceRatio))), steps(64.0 * phases) {
    }

    qreal deviceRatio() const { return ratio; }

    // The rows of device pixels the glyph inks, from the device row the top
    // of its row's first line falls in, at each phase.
    QList<QRect> at(const RowGlyph& glyph) {
        QList<QRect> rows;
        for (int phase = 0; phase < phases; ++phase) {
            const qreal baseline = qreal(phase) / phases + glyph.baseline;
            const int whole = qFloor(baseline);
            const int fraction = qRound((baseline - whole) * steps);
            const PlacedGlyph key{fontNumber(glyph.font), glyph.index, fraction};
            auto found = inks.constFind(key);
            if (found == inks.cend())
                found = inks.insert(
                    key, drawnInk(glyph.font, glyph.index, glyph.outline, fraction / steps, ratio));
            rows << found->translated(0, whole);
        }
        return rows;
    }

    // The rows of device pixels the glyph's outline box covers, likewise.
    QList<QRect> outlineAt(const RowGlyph& glyph) const {
        QList<QRect> rows;
        for (int phase = 0; phase < phases; ++phase) {
            const qreal baseline = qreal(phase) / phases + glyph.baseline;
            const int whole = qFloor(baseline);
            rows << outlineRows(glyph.outline, baseline - whole, ratio).translated(0, whole);
        }
        return rows;
    }

private:
    qsizetype fontNumber(const QRawFont& font) {
        const qsizetype number = fonts.indexOf(font);
        if (number != -1)
            return number;
        fonts.append(font);
        return fonts.size() - 1;
    }

    qreal ratio;
    int phases;
    qreal steps;
    QList<QRawFont> fonts;
    QHash<PlacedGlyph, QRect> inks;
};

// A font the rows are drawn in, with the most height a row of it takes.
struct RowFont {
    QFont font;
    int mostHeight;

    explicit RowFont(const QFont& rowFont)
        : font(rowFont),
          mostHeight(mostPlainRows *
                     std::max(layoutRowHeight, qCeil(QFontMetricsF(rowFont).height()))) {}
};

int textMargin(const QWidget* view) {
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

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
// need, up to the font's most height. The ink of most glyphs lies inside the
// row, as their outline boxes show; only glyphs whose box the row does not
// hold are drawn, the farthest first, until it holds every box left or is at
// its most height.
QSize rowSize(const QString& text, const RowFont& rowFont, GlyphInk& inks, int margin) {
    QTextLayout layout(styleText(text), rowFont.font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    qreal width = 0;
    int lineHeight = 0;
    std::vector<std::pair<QList<QGlyphRun>, int>> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::numeric_limits<int>::max() / 4);
        width = std::max(width, line.naturalTextWidth());
        lines.emplace_back(line.glyphRuns(), lineHeight);
        // Whole pixels: QTextLine rounds its height up.
        lineHeight += qRound(line.height());
    }
    layout.endLayout();

    const qreal ratio = inks.deviceRatio();
    const QList<QRect> noInk(std::max(1, DevicePhases(ratio)));
    const int plainHeight = RowHeightHolding(noInk, lineHeight, layoutRowHeight, ratio);
    // At a whole ratio a row that holds a box holds it at every greater
    // height; at a fractional one the clip's rounding moves with the height,
    // so a box held at one height may fall on the row's edge at the next.
    const bool holdsOnceHeld = DevicePhases(ratio) <= 1;
    std::vector<RowGlyph> reaching;
    for (const auto& [runs, lineTop] : lines)
        for (const QGlyphRun& run : runs) {
            const QRawFont font = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                RowGlyph glyph{font, indexes[i], font.boundingRect(indexes[i]),
                               ratio * (lineTop + positions[i].y()), 0};
                if (glyph.outline.isEmpty())
                    continue;
                glyph.reach =
                    RowHeightHolding(inks.outlineAt(glyph), lineHeight, layoutRowHeight, ratio);
                if (glyph.reach > plainHeight || !holdsOnceHeld)
                    reaching.push_back(glyph);
            }
        }
    std::sort(reaching.begin(), reaching.end(),
              [](const RowGlyph& a, const RowGlyph& b) { return a.reach > b.reach; });
    // A glyph whose box the row holds needs no drawing; where the row grows,
    // the glyphs not drawn are looked at again.
    QList<QRect> ink = noInk;
    int height = plainHeight;
    std::vector<bool> drawn(reaching.size());
    for (bool grown = true; grown && height < rowFont.mostHeight;) {
        grown = false;
        for (std::size_t i = 0; i < reaching.size() && height < rowFont.mostHeight; ++i) {
            if (drawn[i] || RowHolds(inks.outlineAt(reaching[i]), lineHeight, height, ratio))
                continue;
            drawn[i] = true;
            const QList<QRect> glyphInk = inks.at(reaching[i]);
            for (qsizetype phase = 0; phase < ink.size(); ++phase)
                ink[phase] |= glyphInk[phase];
            const int needed = RowHeightHolding(ink, lineHeight, height, ratio);
            grown = grown || needed > height;
            height = needed;
        }
    }
    return {qCeil(width) + 2 * margin, std::min(rowFont.mostHeight, height)};
}

} // namespace

ListRows::ListRows(QListWidget* list) : QStyledItemDelegate(list) {
    list->installEventFilter(this);
    connect(list->model(), &QAbstractItemModel::dataChanged, this, &ListRows::fitChangedRows);
}

QListWidget* ListRows::list() const {
    return static_cast<QListWidget*>(parent());
}

void ListRows::fitRows() const {
    fitRowRange(0, list()->count() - 1);
}

// Rows of the same text in the list's font are measured once, and each
// glyph's ink once.
void ListRows::fitRowRange(int first, int last) const {
    QListWidget* rows = list();
    const int margin = textMargin(rows);
    const RowFont listFont(rows->font());
    GlyphInk inks(rows->devicePixelRatioF());
    QHash<QString, QSize> measured;
    for (int row = first; row <= last; ++row) {
        QListWidgetItem* item = rows->item(row);
        const QString text = item->text();
        // The style draws a row in its item's font where it has one.
        const QVariant itemFont = item->data(Qt::FontRole);
        if (itemFont.isValid()) {
            item->setSizeHint(rowSize(text, RowFont(itemFont.value<QFont>().resolve(rows->font())),
                                      inks, margin));
            continue;
        }
        auto found = measured.constFind(text);
        if (found == measured.cend())
            found = measured.insert(text, rowSize(text, listFont, inks, margin));
        item->setSizeHint(*found);
    }
}

// A list view lays its rows out again only when rows come or go.
void ListRows::fitChangedRows(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                              const QList<int>& roles) const {
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::FontRole))
        return;
    fitRowRange(topLeft.row(), bottomRight.row());
    list()->doItemsLayout();
}

bool ListRows::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent())
        return QStyledItemDelegate::eventFilter(watched, event);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    const QEvent::Type ratioChange = QEvent::DevicePixelRatioChange;
#else
    const QEvent::Type ratioChange = QEvent::ScreenChangeInternal;
#endif
    if (event->type() == QEvent::FontChange || event->type() == ratioChange) {
        fitRows();
        list()->doItemsLayout();
    }
    return false;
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
    // The measured width, margins included, as the style elides the text.
    if (index.data(Qt::SizeHintRole).toSize().width() <= textArea.width()) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), row.text, view->viewport(), option.rect);
    return true;
}
