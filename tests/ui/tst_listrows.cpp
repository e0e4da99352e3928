#include "FormFixture.h"

using namespace Qt::StringLiterals;

// The list's rows: their size, their drawing and their tooltips.
class ListRowsTest : public FormFixture {
    Q_OBJECT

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
    // place, a row puts no ink outside its own rectangle: none was cut.
    void rowsCutNoGlyph_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        // The fonts the package lets Debian choose from, and a script whose
        // words reach far above and below the line.
        const QStringList families{u"DejaVu Sans"_s, u"Liberation Sans"_s, u"Noto Sans"_s,
                                   u"FreeSans"_s, u"Noto Nastaliq Urdu"_s};
        for (const QString& family : families) {
            if (!QFontDatabase::families().contains(family))
                continue;
            for (const int pixels : {8, 9, 10, 11, 12, 14, 17})
                QTest::addRow("%s %d px", qPrintable(family), pixels) << family << pixels;
        }
    }
    void rowsCutNoGlyph() {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFont font(family);
        font.setPixelSize(pixels);
        list->setFont(font);
        paste(u"gjpqy ЙЁруф ệ ที่ कि 12 g\u0330\u0330\u0330 e\u0302\u0302\u0302 اُردُو العربيّة"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // Ink is what the text adds to the row as drawn without it, whatever
        // the style paints behind the text (a panel). No focus frame: the
        // style sizes it to the text's line, which an empty row's differs from.
        const int margin = 20;
        const auto paintRow = [&](int row, const QRect& rect) {
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.state &= ~QStyle::State_HasFocus;
            option.widget = list;
            option.font = font;
            option.fontMetrics = QFontMetrics(font);
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            option.rect = QRect(0, 0, rect.width(), rect.height() + 2 * margin);
            QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            list->itemDelegate()->paint(&painter, option, list->model()->index(row, 0));
            return image;
        };
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            const QString text = item->text();
            const QRect rect = list->visualItemRect(item);
            const QImage drawn = paintRow(row, rect);
            item->setText(QString());
            const QImage blank = paintRow(row, rect);
            item->setText(text);
            for (int y = 0; y < drawn.height(); ++y) {
                if (y >= margin && y < margin + rect.height())
                    continue;
                for (int x = 0; x < drawn.width(); ++x)
                    QVERIFY2(drawn.pixel(x, y) == blank.pixel(x, y),
                             qPrintable(u"row %1 of %2 px cuts ink at y %3"_s.arg(text)
                                            .arg(rect.height())
                                            .arg(y - margin)));
            }
        }
    }

    // The layout's 13 px stand where every row's line and ink fit in them.
    void rowsKeepTheLayoutsHeightWhereTheyFit() {
        QFont font = list->font();
        font.setPixelSize(8);
        list->setFont(font);
        typeText(edit, u"12 abc ложь"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        for (int row = 0; row < list->count(); ++row)
            QCOMPARE(list->visualItemRect(list->item(row)).height(), 13);
    }

    // A word of stacked marks takes a taller row of its own, never more than
    // four plain rows, and draws nothing over its neighbours: their rows keep
    // their height and look as beside a plain word. How far marks stack is the
    // font's to say (DejaVu stops stacking them past 20), so the bound is also
    // reached by a word of eleven lines.
    void stackedMarksTakeOnlyTheirOwnRow_data() {
        QTest::addColumn<QString>("middle");
        QTest::addColumn<bool>("taller");
        QTest::addColumn<bool>("bounded");
        QTest::newRow("10 marks above and below")
            << u"Z"_s + u"\u0301\u0316"_s.repeated(5) << true << false;
        QTest::newRow("100 marks above and below")
            << u"Z"_s + u"\u0301\u0316"_s.repeated(50) << false << false;
        QTest::newRow("eleven lines, cut at the bound")
            << u"Z"_s + u"\u2028Z"_s.repeated(10) << true << true;
    }
    void stackedMarksTakeOnlyTheirOwnRow() {
        QFETCH(QString, middle);
        QFETCH(bool, taller);
        QFETCH(bool, bounded);
        // Each list shown alone, active, its rows grabbed as drawn.
        const auto rowsOf = [](const QString& word) {
            TFormMain window;
            window.show();
            if (!QTest::qWaitForWindowActive(&window))
                return QList<QImage>();
            window.findChild<QLineEdit*>("EditInput")->setText(u"abc "_s + word + u" gjy"_s);
            window.findChild<QPushButton*>("ButtonOK")->click();
            auto* rows = window.findChild<QListWidget*>("ListBoxOut");
            QList<QImage> images;
            for (int row = 0; row < rows->count(); ++row)
                images << rows->viewport()->grab(rows->visualItemRect(rows->item(row))).toImage();
            return images;
        };
        const QList<QImage> plain = rowsOf(u"x"_s);
        const QList<QImage> beside = rowsOf(middle);
        QCOMPARE(plain.size(), 3);
        QCOMPARE(beside.size(), 3);
        const int plainHeight = plain[1].height();
        const int stackedHeight = beside[1].height();
        if (taller)
            QVERIFY2(stackedHeight > plainHeight, qPrintable(QString::number(stackedHeight)));
        QVERIFY(stackedHeight <= 4 * plainHeight);
        if (bounded)
            QCOMPARE(stackedHeight, 4 * plainHeight);
        for (const int row : {0, 2})
            QVERIFY2(beside[row] == plain[row], qPrintable(u"row %1 is drawn over"_s.arg(row)));
    }

    // An input method may commit a line separator, which the style draws as
    // a line break: that row holds both lines.
    void wordAcrossALineSeparatorHoldsBothLines() {
        QInputMethodEvent commit;
        commit.setCommitString(u"gj\u2028pq 1"_s);
        QApplication::sendEvent(edit, &commit);
        QTest::mouseClick(button, Qt::LeftButton);
        verifyListState({u"gj\u2028pq"_s, u"1"_s});
        const int oneLine = list->visualItemRect(list->item(1)).height();
        QVERIFY(list->visualItemRect(list->item(0)).height() >=
                2 * QFontMetrics(list->font()).height());
        QVERIFY(oneLine < 2 * QFontMetrics(list->font()).height());
    }

    // Each row is as wide as the style measures its text, so that the list
    // scrolls to the end of its longest row.
    void rowsAreAsWideAsTheirText() {
        typeText(edit, u"1 abc Привет,_мир! ที่ g\u0330\u0330 -2147483648"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QStyledItemDelegate styleMeasure;
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        option.fontMetrics = QFontMetrics(list->font());
        for (int row = 0; row < list->count(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            QCOMPARE(list->itemDelegate()->sizeHint(option, index).width(),
                     styleMeasure.sizeHint(option, index).width());
        }
    }
};

QTEST_MAIN(ListRowsTest)
#include "tst_listrows.moc"
