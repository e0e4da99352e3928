#include "FormFixture.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

// The list's rows: their size, their drawing and their tooltips.
class ListRowsTest : public FormFixture {
    Q_OBJECT

    static constexpr qreal ratios[] = {1, 1.25, 1.5, 2};

    // The window moved to the test's screen of this device pixel ratio, put
    // on it first: Qt 6.8's offscreen platform gives a window moved onto
    // another screen no new screen of its own.
    bool moveToScreenOfRatio(qreal ratio) {
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->devicePixelRatio() == ratio) {
                form->setScreen(screen);
                form->move(screen->availableGeometry().topLeft() + QPoint(40, 40));
                return QTest::qWaitFor([&] { return list->devicePixelRatioF() == ratio; });
            }
        return false;
    }

    // Where a row's ink falls against its rectangle: the first device row,
    // counted from the rectangle's top, that holds ink outside it, if any,
    // and the device rows the rectangle covers.
    struct RowInk {
        std::optional<int> cut;
        int rows = 0;
    };

    // The row drawn at its place in the window and at the list's ratio, in a
    // rectangle taller at both ends, with and without its text: ink is what
    // the text adds, whatever the style paints behind it (a panel). The
    // row's own device rows are those the style's clip to its rectangle
    // leaves. No focus frame: the style sizes it to the text's line, which an
    // empty row's differs from.
    RowInk inkOfRow(int row) const {
        QListWidgetItem* item = list->item(row);
        const QRect rect = list->visualItemRect(item);
        const int top = list->viewport()->mapTo(form.get(), rect.topLeft()).y();
        const qreal ratio = list->devicePixelRatioF();
        const int margin = 20;
        // The image starts at a logical row on a whole device row (every
        // fourth is, at each of the ratios), so that the row keeps the very
        // place on the device's grid that it has in the window.
        const int imageTop = (top - margin) / 4 * 4;
        const int deviceTop = qRound(ratio * imageTop);
        const QSize size(qCeil(ratio * rect.width()),
                         qCeil(ratio * (top + rect.height() + margin)) - deviceTop);
        const auto paint = [&](const auto& draw) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            image.setDevicePixelRatio(ratio);
            QPainter painter(&image);
            painter.translate(0, top - imageTop);
            draw(painter);
            return image;
        };
        const auto drawRow = [&](QPainter& painter) {
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.state &= ~QStyle::State_HasFocus;
            option.widget = list;
            option.font = list->font();
            option.fontMetrics = QFontMetrics(list->font());
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            option.rect = QRect(0, -margin, rect.width(), rect.height() + 2 * margin);
            list->itemDelegate()->paint(&painter, option, list->model()->index(row, 0));
        };
        const QImage drawn = paint(drawRow);
        const QString text = item->text();
        item->setText(QString());
        const QImage blank = paint(drawRow);
        item->setText(text);
        const QImage own = paint([&](QPainter& painter) {
            painter.setClipRect(QRect(0, 0, rect.width(), rect.height()));
            painter.fillRect(QRect(QPoint(), size), Qt::black);
        });
        RowInk ink;
        int ownTop = -1;
        for (int y = 0; y < size.height(); ++y) {
            const auto* drawnLine = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
            const auto* blankLine = reinterpret_cast<const QRgb*>(blank.constScanLine(y));
            const bool inside = qAlpha(own.pixel(0, y)) != 0;
            if (inside) {
                ownTop = ownTop < 0 ? y : ownTop;
                ++ink.rows;
            }
            if (!ink.cut && !inside && !std::equal(drawnLine, drawnLine + size.width(), blankLine))
                ink.cut = y;
        }
        if (ink.cut)
            *ink.cut -= ownTop;
        return ink;
    }

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    void rowTooLongForTheBoxShowsItsTextAsTooltip_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("tooltip");
        QTest::newRow("long row") << QString(200, 'w') << true;
        QTest::newRow("short row") << u"12"_s << false;
    }
    void rowTooLongForTheBoxShowsItsTextAsTooltip() {
        QFETCH(QString, word);
        QFETCH(bool, tooltip);
        typeText(edit, word);
        QTest::mouseClick(button, Qt::LeftButton);
        const QPoint row = list->visualItemRect(list->item(0)).center();
        QHelpEvent help(QEvent::ToolTip, row, list->viewport()->mapToGlobal(row));
        QApplication::sendEvent(list->viewport(), &help);
        QCOMPARE(QToolTip::isVisible(), tooltip);
        if (tooltip)
            QCOMPARE(QToolTip::text(), word);
        QToolTip::hideText();
    }

    // The list draws a row's text between a margin on each side of the box's
    // width; a row a hair wider than that is drawn cut, and tells its text.
    void rowJustWiderThanTheTextAreaShowsItsTextAsTooltip() {
        typeText(edit, u"1"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        const int margin =
            list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        const int room = list->viewport()->width() - 2 * margin;
        const QFontMetrics metrics(list->font());
        QString fits;
        for (const QChar filler : {QChar(u'w'), QChar(u'i'), QChar(0x200A)})
            while (metrics.horizontalAdvance(fits + filler) <= room)
                fits += filler;
        const QString cut = fits + QChar(0x200A);
        QVERIFY2(metrics.horizontalAdvance(cut) - room <= 1,
                 "the font has no hair space a pixel wide");
        for (const QString& word : {fits, cut}) {
            list->item(0)->setText(word);
            const QPoint row = list->visualItemRect(list->item(0)).center();
            QHelpEvent help(QEvent::ToolTip, row, list->viewport()->mapToGlobal(row));
            QApplication::sendEvent(list->viewport(), &help);
            QCOMPARE(QToolTip::isVisible(), word == cut);
            QToolTip::hideText();
        }
    }

    // Each row under a right-to-left desktop is drawn as the same row under a
    // left-to-right one: left-aligned, its sign before its number.
    void rowsReadLeftToRightOnARightToLeftDesktop() {
        const QString line = u"-5 -2147483648 x- שלום abc-שלום שלום123 12"_s;
        const auto rowImages = [&line](Qt::LayoutDirection direction) {
            QGuiApplication::setLayoutDirection(direction);
            QTranslator hebrew;
            if (direction == Qt::RightToLeft &&
                hebrew.load(u"qtbase_he"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                QCoreApplication::installTranslator(&hebrew);
            TFormMain window;
            window.show();
            window.findChild<QLineEdit*>("EditInput")->setText(line);
            window.findChild<QPushButton*>("ButtonOK")->click();
            auto* rows = window.findChild<QListWidget*>("ListBoxOut");
            QList<QImage> images;
            for (int row = 0; row < rows->count(); ++row)
                images << rows->viewport()->grab(rows->visualItemRect(rows->item(row))).toImage();
            QCoreApplication::removeTranslator(&hebrew);
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
            return images;
        };
        const QList<QImage> leftToRight = rowImages(Qt::LeftToRight);
        const QList<QImage> rightToLeft = rowImages(Qt::RightToLeft);
        QCOMPARE(rightToLeft.size(), 7);
        for (qsizetype row = 0; row < leftToRight.size(); ++row)
            QVERIFY2(rightToLeft[row] == leftToRight[row],
                     qPrintable(u"row "_s + line.split(u' ')[row] + u" is drawn otherwise"_s));
    }

    // Drawn in a rectangle taller at both ends, with the text in the same
    // place, a row puts no ink outside its own rectangle: none was cut. Each
    // row is drawn where it stands in the window, at the ratio of the screen
    // the window is on, since at a fractional ratio a row's place on the
    // device's pixel grid moves its glyphs and its edges.
    void rowsCutNoGlyph_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<qreal>("ratio");
        // The fonts the package lets Debian choose from, and a script whose
        // words reach far above and below the line.
        const QStringList families{u"DejaVu Sans"_s, u"Liberation Sans"_s, u"Noto Sans"_s,
                                   u"FreeSans"_s, u"Noto Nastaliq Urdu"_s};
        for (const QString& family : families) {
            if (!QFontDatabase::families().contains(family))
                continue;
            for (const qreal ratio : ratios)
                for (const int pixels : {8, 9, 10, 11, 12, 14, 17})
                    QTest::addRow("%s %d px at %g", qPrintable(family), pixels, ratio)
                        << family << pixels << ratio;
        }
    }
    void rowsCutNoGlyph() {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(qreal, ratio);
        if (!moveToScreenOfRatio(ratio))
            QSKIP("no screen of that ratio (the test's screens are in ratios.json)");
        QFont font(family);
        font.setPixelSize(pixels);
        list->setFont(font);
        paste(u"gjpqy ЙЁруф ệ ที่ कि 12 g\u0330\u0330\u0330 e\u0302\u0302\u0302 اُردُو العربيّة"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        for (int row = 0; row < list->count(); ++row) {
            const RowInk ink = inkOfRow(row);
            QVERIFY2(!ink.cut, qPrintable(u"row %1 of %2 px cuts ink at device row %3 of %4"_s
                                              .arg(list->item(row)->text())
                                              .arg(list->visualItemRect(list->item(row)).height())
                                              .arg(ink.cut.value_or(0))
                                              .arg(ink.rows)));
        }
    }

    // The layout's 13 px stand where every row's line and ink fit in them,
    // at every ratio.
    void rowsKeepTheLayoutsHeightWhereTheyFit_data() {
        QTest::addColumn<qreal>("ratio");
        for (const qreal ratio : ratios)
            QTest::addRow("%g", ratio) << ratio;
    }
    void rowsKeepTheLayoutsHeightWhereTheyFit() {
        QFETCH(qreal, ratio);
        if (!moveToScreenOfRatio(ratio))
            QSKIP("no screen of that ratio (the test's screens are in ratios.json)");
        QFont font = list->font();
        font.setPixelSize(8);
        list->setFont(font);
        typeText(edit, u"12 abc ложь"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        for (int row = 0; row < list->count(); ++row)
            QCOMPARE(list->visualItemRect(list->item(row)).height(), 13);
    }

    // How many pixels a word's glyph outlines reach past its line, above or
    // below, whichever is farther: how far the font stacks its marks.
    static qreal outlineReachPastTheLine(const QString& word, const QFont& font) {
        QTextLayout layout(word, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        QRectF outline;
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QList<quint32> indexes = run.glyphIndexes();
            for (qsizetype i = 0; i < indexes.size(); ++i)
                outline |= run.rawFont()
                               .pathForGlyph(indexes[i])
                               .boundingRect()
                               .translated(run.positions()[i]);
        }
        return std::max(-outline.top(), outline.bottom() - line.height());
    }

    // A word of stacked marks takes a taller row of its own where its font
    // stacks them past the line, never more than four plain rows, and draws
    // nothing over its neighbours: their rows keep their height and look as
    // beside a plain word. How far marks stack is the font's to say (DejaVu
    // stops stacking them past 20, and a hundred of them then stay inside
    // its line), so the bound is also reached by a word of eleven lines. Four
    // plain rows of a font taller than the layout's rows are four of its
    // lines, whole pixels each.
    void stackedMarksTakeOnlyTheirOwnRow_data() {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<bool>("bounded");
        QFont windowFont = QApplication::font();
        windowFont.setPixelSize(11);
        QFont taller(u"DejaVu Sans"_s);
        taller.setPixelSize(12);
        for (const auto& [font, name] :
             {std::pair(windowFont, "the window's font"), std::pair(taller, "a 14 px line")}) {
            QTest::addRow("10 marks above and below, %s", name)
                << font << u"Z"_s + u"\u0301\u0316"_s.repeated(5) << false;
            QTest::addRow("100 marks above and below, %s", name)
                << font << u"Z"_s + u"\u0301\u0316"_s.repeated(50) << false;
            QTest::addRow("eleven lines, cut at the bound, %s", name)
                << font << u"Z"_s + u"\u2028Z"_s.repeated(10) << true;
        }
    }
    void stackedMarksTakeOnlyTheirOwnRow() {
        QFETCH(QFont, font);
        QFETCH(QString, middle);
        QFETCH(bool, bounded);
        // Each list shown alone, active, its rows grabbed as drawn, and the
        // middle row's height.
        const auto rowsOf = [&font](const QString& word) {
            TFormMain window;
            window.show();
            if (!QTest::qWaitForWindowActive(&window))
                return std::pair(QList<QImage>(), 0);
            auto* rows = window.findChild<QListWidget*>("ListBoxOut");
            rows->setFont(font);
            window.findChild<QLineEdit*>("EditInput")->setText(u"abc "_s + word + u" gjy"_s);
            window.findChild<QPushButton*>("ButtonOK")->click();
            QList<QImage> images;
            for (int row = 0; row < rows->count(); ++row)
                images << rows->viewport()->grab(rows->visualItemRect(rows->item(row))).toImage();
            return std::pair(images, rows->visualItemRect(rows->item(1)).height());
        };
        const auto [plain, plainHeight] = rowsOf(u"x"_s);
        const auto [beside, stackedHeight] = rowsOf(middle);
        QCOMPARE(plain.size(), 3);
        QCOMPARE(beside.size(), 3);
        const qreal reach = outlineReachPastTheLine(middle, font);
        const QString heights =
            u"%1 px beside %2, outlines %3 px past the line"_s.arg(stackedHeight)
                .arg(plainHeight)
                .arg(reach);
        if (middle.contains(QChar::LineSeparator) || reach >= 1)
            QVERIFY2(stackedHeight > plainHeight, qPrintable(heights));
        else if (reach <= -1)
            QVERIFY2(stackedHeight == plainHeight, qPrintable(heights));
        if (bounded || QFontMetrics(font).height() + 2 * (reach - 1) > 4 * plainHeight)
            QVERIFY2(stackedHeight == 4 * plainHeight, qPrintable(heights));
        else
            QVERIFY2(stackedHeight <= 4 * plainHeight, qPrintable(heights));
        for (const int row : {0, 2})
            QVERIFY2(beside[row] == plain[row], qPrintable(u"row %1 is drawn over"_s.arg(row)));
    }

    // An input method may commit a line break, which the style draws as a
    // new line: that row holds both lines.
    void wordAcrossALineBreakHoldsBothLines_data() {
        QTest::addColumn<QString>("word");
        QTest::newRow("line separator") << u"gj\u2028pq"_s;
        QTest::newRow("line feed") << u"gj\npq"_s;
    }
    void wordAcrossALineBreakHoldsBothLines() {
        QFETCH(QString, word);
        QInputMethodEvent commit;
        commit.setCommitString(word + u" 1"_s);
        QApplication::sendEvent(edit, &commit);
        QTest::mouseClick(button, Qt::LeftButton);
        verifyListState({word, u"1"_s});
        const int lineHeight = QFontMetrics(list->font()).height();
        QVERIFY(list->visualItemRect(list->item(0)).height() >= 2 * lineHeight);
        QVERIFY(list->visualItemRect(list->item(1)).height() < 2 * lineHeight);
        for (int row = 0; row < list->count(); ++row)
            QVERIFY2(!inkOfRow(row).cut, qPrintable(u"row %1 cuts ink"_s.arg(row)));
    }

    // Each row is as wide as a bare list's style measures its text, its
    // widest line where it has several, so that the list scrolls to the end
    // of its longest row.
    void rowsAreAsWideAsTheirText() {
        QInputMethodEvent commit;
        commit.setCommitString(
            u"1 abc Привет,_мир! ที่ g\u0330\u0330 -2147483648 Привет,_мир!\u2028g w\ni"_s);
        QApplication::sendEvent(edit, &commit);
        QTest::mouseClick(button, Qt::LeftButton);
        QListWidget bare;
        bare.setFont(list->font());
        bare.addItems(listLines());
        QStyleOptionViewItem option;
        option.initFrom(&bare);
        option.font = bare.font();
        option.fontMetrics = bare.fontMetrics();
        for (int row = 0; row < list->count(); ++row)
            QVERIFY2(list->item(row)->sizeHint().width() ==
                         bare.itemDelegate()->sizeHint(option, bare.model()->index(row, 0)).width(),
                     qPrintable(list->item(row)->text()));
    }

    // Moved to a screen of another device pixel ratio, the window's rows
    // are measured again: none cuts ink there, and back on the first screen
    // they take their first heights again.
    void rowsAreMeasuredAgainOnAScreenOfAnotherRatio_data() {
        QTest::addColumn<qreal>("ratio");
        for (const qreal ratio : ratios)
            if (ratio != 1)
                QTest::addRow("%g", ratio) << ratio;
    }
    void rowsAreMeasuredAgainOnAScreenOfAnotherRatio() {
        QFETCH(qreal, ratio);
        if (!moveToScreenOfRatio(1) || !moveToScreenOfRatio(ratio) || !moveToScreenOfRatio(1))
            QSKIP("no screens of those ratios (the test's screens are in ratios.json)");
        paste(u"gjpqy ЙЁруф ệ ที่ कि 12 g\u0330\u0330\u0330 e\u0302\u0302\u0302"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        const auto heights = [this] {
            QList<int> rows;
            for (int row = 0; row < list->count(); ++row)
                rows << list->visualItemRect(list->item(row)).height();
            return rows;
        };
        const QList<int> first = heights();
        QVERIFY(moveToScreenOfRatio(ratio));
        for (int row = 0; row < list->count(); ++row) {
            const RowInk ink = inkOfRow(row);
            QVERIFY2(!ink.cut, qPrintable(u"row %1 of %2 device rows cuts ink at %3"_s
                                              .arg(list->item(row)->text())
                                              .arg(ink.rows)
                                              .arg(ink.cut.value_or(0))));
        }
        QVERIFY(moveToScreenOfRatio(1));
        QCOMPARE(heights(), first);
    }

    // A row in a font of its own (an item's font) is measured in it, beside
    // rows of the same glyphs in the list's font, when the list's font
    // changes. DejaVu Sans at 9 and 25 px puts the top circumflex at the same
    // fraction of a pixel, where its ink at one size must not stand for its
    // ink at the other.
    void rowInAFontOfItsOwnCutsNoGlyph() {
        const QString word = u"e\u0302\u0302\u0302"_s;
        typeText(edit, word + u" "_s + word);
        QTest::mouseClick(button, Qt::LeftButton);
        QFont large(u"DejaVu Sans"_s);
        large.setPixelSize(25);
        list->item(1)->setFont(large);
        QFont listFont(u"DejaVu Sans"_s);
        listFont.setPixelSize(9);
        list->setFont(listFont);
        QVERIFY(list->visualItemRect(list->item(1)).height() >
                list->visualItemRect(list->item(0)).height());
        for (int row = 0; row < list->count(); ++row)
            QVERIFY2(!inkOfRow(row).cut, qPrintable(u"row %1 cuts ink"_s.arg(row)));
    }
};

QTEST_MAIN(ListRowsTest)
#include "tst_listrows.moc"
