/*
 * Checks the text of the cut notice. The count is of the characters a reader sees, not of UTF-16
 * units. The noun takes the singular genitive "знака" where the number ends in 1 but not 11, and
 * "знаков" otherwise.
 */
#include "CutNotice.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The notice counts what the full box holds as its reader counts characters,
// and words the count as Russian does after "не больше".
class CutNoticeTest : public QObject {
    Q_OBJECT

private slots:
    void counts_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("told");
        QTest::newRow("the limit in Latin letters") << QString(32767, 'a') << u"32767 знаков"_s;
        QTest::newRow("emoji count once, not by their two units")
            << u"😀"_s.repeated(16383) << u"16383 знаков"_s;
        // 21 ends in 1 but not 11, so it takes "знака".
        QTest::newRow("a letter with its marks is one")
            << u"e\u0301\u0302"_s.repeated(21) << u"21 знака"_s;
        QTest::newRow("flags and joined emoji are one each") << u"🇷🇺👩\u200D💻"_s << u"2 знаков"_s;
        QTest::newRow("one character") << u"g\u0330\u0330\u0330"_s << u"1 знака"_s;
        // 11 and 111 end in 11, so they take "знаков" despite their final 1. 101 ends in 01 and
        // takes "знака".
        QTest::newRow("eleven takes the plural") << QString(11, 'a') << u"11 знаков"_s;
        QTest::newRow("a hundred and eleven too") << QString(111, 'a') << u"111 знаков"_s;
        QTest::newRow("one hundred and one takes the singular")
            << QString(101, 'a') << u"101 знака"_s;
    }
    void counts() {
        QFETCH(QString, kept);
        QFETCH(QString, told);
        QCOMPARE(CutNoticeText(kept),
                 u"Строка обрезана: в поле помещается не больше "_s + told + u"."_s);
    }
};

QTEST_APPLESS_MAIN(CutNoticeTest)
#include "tst_cutnotice.moc"
