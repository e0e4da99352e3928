/*
 * Checks the element kinds' fresh state, the next link each carries, and the text ToStr gives.
 * Integers come out in plain decimal with a sign only when negative, strings byte for byte, and
 * booleans as Russian words.
 */
#include "elements/UBoolElem.h"
#include "elements/UIntElem.h"
#include "elements/UStrElem.h"

#include <QTest>

#include <climits>

class ElementsTest : public QObject {
    Q_OBJECT

private slots:
    void freshElementsAreZero() {
        const TIntElem number;
        const TStrElem text;
        const TBoolElem flag;
        QCOMPARE(number.Value, 0);
        QVERIFY(text.Value.empty());
        QCOMPARE(flag.Value, false);
        QCOMPARE(number.GetNext(), nullptr);
        QCOMPARE(text.GetNext(), nullptr);
        QCOMPARE(flag.GetNext(), nullptr);
    }

    void setNextLinksAndUnlinks() {
        TIntElem first;
        TStrElem second;
        // The link goes across kinds, an integer element pointing at a string one.
        first.SetNext(&second);
        QCOMPARE(first.GetNext(), &second);
        first.SetNext(nullptr);
        QCOMPARE(first.GetNext(), nullptr);
    }

    void intToStr_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("zero has no sign") << 0 << QByteArray("0");
        QTest::newRow("positive has no plus") << 7 << QByteArray("7");
        QTest::newRow("negative") << -31 << QByteArray("-31");
        QTest::newRow("no digit grouping") << 1234567 << QByteArray("1234567");
        QTest::newRow("largest") << INT_MAX << QByteArray("2147483647");
        // Both ends of the int range print in full, including the smallest, which has no positive
        // counterpart.
        QTest::newRow("smallest") << INT_MIN << QByteArray("-2147483648");
    }
    void intToStr() {
        QFETCH(int, value);
        QFETCH(QByteArray, line);
        TIntElem elem;
        elem.Value = value;
        QCOMPARE(QByteArray::fromStdString(elem.ToStr()), line);
    }

    void strToStrIsByteForByte_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("plain word") << QByteArray("abc");
        QTest::newRow("tab and control characters") << QByteArray("a\tb\x01\x1f\x7f");
        // The length is given so the two zero bytes stay in the value.
        QTest::newRow("zero bytes") << QByteArray("a\0b\0", 4);
        QTest::newRow("cyrillic utf-8") << QByteArray("Привет");
        // Bytes that are not valid UTF-8 still come back unchanged.
        QTest::newRow("bytes that are not utf-8") << QByteArray("\xa0\xff\xc0");
    }
    void strToStrIsByteForByte() {
        QFETCH(QByteArray, value);
        TStrElem elem;
        elem.Value = value.toStdString();
        // fromStdString keeps every byte, zeros included, so the comparison is exact.
        QCOMPARE(QByteArray::fromStdString(elem.ToStr()), value);
    }

    void boolToStrIsRussian() {
        TBoolElem elem;
        elem.Value = true;
        // The result is read as UTF-8 before comparing.
        QCOMPARE(QString::fromStdString(elem.ToStr()), QStringLiteral(u"истина"));
        elem.Value = false;
        QCOMPARE(QString::fromStdString(elem.ToStr()), QStringLiteral(u"ложь"));
    }
};

QTEST_GUILESS_MAIN(ElementsTest)
#include "tst_elements.moc"
