#include "FormFixture.h"
#include "LayoutScale.h"

#include <QStyle>
#include <QStyleOption>

// The window at the desktop's text size: the layout as it is at 10 pt or
// less, and grown whole in proportion above it, with nothing cut.
class TextScaleTest : public FormFixture {
    Q_OBJECT

private:
    QFont defaultFont;

    void setGeneralFont(qreal points) {
        QFont font = defaultFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }

    // Every control at its layout's place, font and the window's size,
    // grown by the scale.
    void verifyGrownBy(qreal scale) const {
        const std::pair<QWidget*, QRect> places[] = {
            {edit, {56, 90, 561, 40}},
            {button, {288, 160, 75, 25}},
            {list, {216, 88, 233, 97}},
            {cutNotice, {56, 134, 561, 20}},
        };
        for (const auto& [control, place] : places)
            QVERIFY2(control->geometry() == Scaled(place, scale),
                     qPrintable(control->objectName()));
        QCOMPARE(label->pos(), Scaled(QPoint(224, 27), scale));
        QCOMPARE(label->font().pixelSize(), Scaled(32, scale));
        QCOMPARE(edit->font().pixelSize(), Scaled(27, scale));
        QCOMPARE(button->font().pixelSize(), Scaled(11, scale));
        QCOMPARE(list->font().pixelSize(), Scaled(11, scale));
        const QSize client(Scaled(647, scale), Scaled(201, scale));
        QCOMPARE(form->size(), client);
        QCOMPARE(form->minimumSize(), client);
    }

    // The label as large as a bare one with its caption and font, the box's
    // line inside what the style leaves of it for text, the button's caption
    // inside what it leaves for that, every control inside the window.
    void verifyNothingCut() const {
        QLabel bareLabel(label->text());
        bareLabel.setFont(label->font());
        QCOMPARE(label->size(), bareLabel.sizeHint());
        QVERIFY(label->geometry().bottom() < edit->geometry().top());
        QStyleOptionFrame boxOption;
        boxOption.initFrom(edit);
        boxOption.rect = edit->rect();
        boxOption.lineWidth =
            edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &boxOption, edit);
        const QRect boxText =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &boxOption, edit);
        QVERIFY2(boxText.height() >= edit->fontMetrics().height(),
                 qPrintable(QStringLiteral("%1 in %2")
                                .arg(edit->fontMetrics().height())
                                .arg(boxText.height())));
        QStyleOptionButton buttonOption;
        buttonOption.initFrom(button);
        buttonOption.rect = button->rect();
        const QRect buttonText =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &buttonOption, button);
        const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        QVERIFY2(buttonText.width() >= caption.width() && buttonText.height() >= caption.height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(caption.width())
                                .arg(caption.height())
                                .arg(buttonText.width())
                                .arg(buttonText.height())));
        for (QWidget* control : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit),
                                 static_cast<QWidget*>(button), static_cast<QWidget*>(list)})
            QVERIFY2(form->rect().contains(control->geometry()), qPrintable(control->objectName()));
    }

private slots:
    void initTestCase() { defaultFont = QApplication::font(); }
    void cleanup() {
        closeForm();
        QApplication::setFont(defaultFont);
    }

    void layoutAtTheDesktopsFont_data() {
        QTest::addColumn<qreal>("points");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("9 pt keeps the layout") << 9.0 << 1.0;
        QTest::newRow("10 pt keeps the layout") << 10.0 << 1.0;
        QTest::newRow("12 pt grows it by 1.2") << 12.0 << 1.2;
        QTest::newRow("16 pt grows it by 1.6") << 16.0 << 1.6;
        QTest::newRow("24 pt grows it by 2.4") << 24.0 << 2.4;
    }
    void layoutAtTheDesktopsFont() {
        QFETCH(qreal, points);
        QFETCH(qreal, scale);
        setGeneralFont(points);
        openForm();
        verifyGrownBy(scale);
        verifyNothingCut();
    }

    // The layout's own sizes, where the window opened at Qt's default font.
    void layoutAtQtsDefaultFont() {
        openForm();
        verifyGrownBy(1);
    }

    void textScalingFactorGrowsIt_data() {
        QTest::addColumn<qreal>("points");
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("10 pt at 1.5") << 10.0 << 1.5 << 1.5;
        QTest::newRow("8 pt at 1.5") << 8.0 << 1.5 << 1.2;
        QTest::newRow("16 pt at 0.5, not shrunk") << 16.0 << 0.5 << 1.0;
    }
    void textScalingFactorGrowsIt() {
        QFETCH(qreal, points);
        QFETCH(qreal, factor);
        QFETCH(qreal, scale);
        setGeneralFont(points);
        openForm();
        form->setTextScalingFactor(factor);
        verifyGrownBy(scale);
        verifyNothingCut();
    }

    // A font changed on the desktop while the window is open, in either state.
    void followsAChangeWhileOpen() {
        setGeneralFont(10);
        openForm();
        setGeneralFont(16);
        verifyGrownBy(1.6);
        setGeneralFont(10);
        verifyGrownBy(1);
    }

    // Grown wider than the screen, the window narrows to it as the layout
    // does on a small screen, never below what its grown prompt needs.
    void grownLayoutNarrowsToTheScreen() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        setGeneralFont(15.0 * screen.width() / 647);
        openForm();
        QCOMPARE(form->width(), screen.width());
        QCOMPARE(form->minimumWidth(), screen.width());
        QVERIFY(label->width() + 16 <= form->width());
        QVERIFY(edit->width() >= form->width() / 4);
        QCOMPARE(button->size(),
                 Scaled(QRect(288, 160, 75, 25), 1.5 * screen.width() / 647).size());
        for (QWidget* control : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit),
                                 static_cast<QWidget*>(button)})
            QVERIFY2(form->rect().contains(control->geometry()), qPrintable(control->objectName()));
    }

    void listRowsRefittedToAChange() {
        setGeneralFont(10);
        openForm();
        typeText(edit, QStringLiteral("12 abc true"));
        QTest::mouseClick(button, Qt::LeftButton);
        setGeneralFont(20);
        verifyGrownBy(2);
        const int line = list->fontMetrics().height();
        for (int row = 0; row < list->count(); ++row)
            QVERIFY2(list->visualItemRect(list->item(row)).height() >= line,
                     qPrintable(QString::number(row)));
        QCOMPARE(listLines(), QStringList({"12", "abc", QStringLiteral(u"истина")}));
    }
};

QTEST_MAIN(TextScaleTest)
#include "tst_textscale.moc"
