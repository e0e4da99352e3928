/*
 * Exercises the line interpreter: TryWordToInt and TryWordToBool on words they take and refuse,
 * and ParseLine, which fills the global ElemList with one element per word and keeps the trimmed
 * line in InputLine. drainDescribed reads the list out as kind:text entries, and parsed lines are
 * compared in that form. The integer rows trace one grammar: an optional sign, an optional hex
 * prefix, then digits, held to 32 bits.
 */
#include "ElemDescription.h"
#include "interpret/UInterpret.h"

#include <QTest>

#include <climits>

class InterpretTest : public QObject {
    Q_OBJECT

private slots:
    void integerWords_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("value");

        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("minus zero") << QByteArray("-0") << 0;
        QTest::newRow("minus double zero") << QByteArray("-00") << 0;
        QTest::newRow("plus sign") << QByteArray("+5") << 5;
        QTest::newRow("minus decimal") << QByteArray("-5") << -5;
        QTest::newRow("minus decimal, several digits") << QByteArray("-1234567") << -1234567;
        QTest::newRow("minus largest decimal") << QByteArray("-2147483647") << -INT_MAX;
        // Leading zeros never make a number octal, so 09 is nine.
        QTest::newRow("leading zeros 007") << QByteArray("007") << 7;
        QTest::newRow("leading zero 09") << QByteArray("09") << 9;
        QTest::newRow("many leading zeros") << QByteArray("000000000000000000000000000042") << 42;
        QTest::newRow("largest decimal") << QByteArray("2147483647") << INT_MAX;
        // -2147483648 is taken although 2147483648 alone is refused, so the range is checked with
        // the sign applied.
        QTest::newRow("smallest decimal") << QByteArray("-2147483648") << INT_MIN;
        QTest::newRow("smallest with leading zeros") << QByteArray("-0002147483648") << INT_MIN;
        // $, x, X, 0x and 0X all start hex, and hex digits take either case.
        QTest::newRow("hex prefix $ lower digits") << QByteArray("$ff") << 255;
        QTest::newRow("hex prefix 0X") << QByteArray("0X1f") << 31;
        QTest::newRow("hex prefix 0x") << QByteArray("0x1F") << 31;
        QTest::newRow("hex prefix x") << QByteArray("x10") << 16;
        QTest::newRow("hex prefix X") << QByteArray("X10") << 16;
        QTest::newRow("hex zero") << QByteArray("0x0") << 0;
        QTest::newRow("hex upper digits A to F") << QByteArray("$ABCDEF") << 0xABCDEF;
        QTest::newRow("hex lower digits a to f") << QByteArray("0xabcdef") << 0xABCDEF;
        QTest::newRow("plus before hex") << QByteArray("+$7FFFFFFF") << INT_MAX;
        // Hex gives a 32-bit pattern read as signed, so $FFFFFFFF is -1 and $80000000 is INT_MIN.
        QTest::newRow("hex all ones is -1") << QByteArray("$FFFFFFFF") << -1;
        // Only significant digits count toward 32 bits, so a leading zero does not push a ninth
        // digit over.
        QTest::newRow("hex leading zero not counted") << QByteArray("$0FFFFFFFF") << -1;
        QTest::newRow("hex many leading zeros") << QByteArray("x00000000000000ff") << 255;
        QTest::newRow("hex sign bit") << QByteArray("$80000000") << INT_MIN;
        // A minus negates the hex result with 32-bit wrap, so -$80000000 stays INT_MIN and
        // -$FFFFFFFF, that is -(-1), gives 1.
        QTest::newRow("minus hex one") << QByteArray("-0x1") << -1;
        QTest::newRow("minus wraps x80000000") << QByteArray("-x80000000") << INT_MIN;
        QTest::newRow("minus wraps $80000000") << QByteArray("-$80000000") << INT_MIN;
        QTest::newRow("minus hex all ones is 1") << QByteArray("-$FFFFFFFF") << 1;
        // A word of x and hex letters is a number, not text.
        QTest::newRow("x prefix word xbad") << QByteArray("xbad") << 0xBAD;
        QTest::newRow("X prefix word Xface") << QByteArray("Xface") << 0xFACE;
        QTest::newRow("x prefix word xcafe") << QByteArray("xcafe") << 0xCAFE;
    }
    void integerWords() {
        QFETCH(QByteArray, word);
        QFETCH(int, value);
        // Seeded with a value no row expects, so a success that forgot to write shows up.
        std::int32_t result = 12345;
        QVERIFY(TryWordToInt(word.toStdString(), result));
        QCOMPARE(result, value);
    }

    void nonIntegerWords_data() {
        QTest::addColumn<QByteArray>("word");

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("above largest") << QByteArray("2147483648");
        QTest::newRow("above largest by two") << QByteArray("2147483649");
        QTest::newRow("below smallest") << QByteArray("-2147483649");
        QTest::newRow("far out of range") << QByteArray("99999999999999999999999999");
        // Leading zeros do not help, because the value, 2147483648, is still over.
        QTest::newRow("out of range with zeros") << QByteArray("0002147483648");
        QTest::newRow("hex over 32 bits") << QByteArray("$100000000");
        QTest::newRow("hex far over 32 bits") << QByteArray("xFFFFFFFFFFFFFFFFFFFF");
        // More than 32 significant bits is refused outright, even where a 64-bit wrap would land
        // back in range.
        QTest::newRow("hex 2^64 would wrap to 0") << QByteArray("$10000000000000000");
        QTest::newRow("hex 2^64 + 5 would wrap to 5") << QByteArray("x10000000000000005");
        QTest::newRow("prefix $ alone") << QByteArray("$");
        QTest::newRow("prefix x alone") << QByteArray("x");
        QTest::newRow("prefix 0x alone") << QByteArray("0x");
        QTest::newRow("prefix X after sign alone") << QByteArray("-X");
        QTest::newRow("minus alone") << QByteArray("-");
        QTest::newRow("plus alone") << QByteArray("+");
        QTest::newRow("double minus") << QByteArray("--5");
        QTest::newRow("plus then minus") << QByteArray("+-5");
        QTest::newRow("sign after prefix") << QByteArray("$-5");
        QTest::newRow("plus after 0x") << QByteArray("0x+5");
        QTest::newRow("exponent") << QByteArray("1e3");
        QTest::newRow("decimal point") << QByteArray("1.5");
        QTest::newRow("trailing letter") << QByteArray("12a");
        QTest::newRow("leading letter") << QByteArray("a12");
        // Without a prefix only decimal digits are taken.
        QTest::newRow("hex digit without prefix") << QByteArray("0a");
        QTest::newRow("non-hex after $") << QByteArray("$G");
        QTest::newRow("non-hex after x") << QByteArray("xg");
        // Only one zero may come before x.
        QTest::newRow("second zero before x") << QByteArray("00x5");
        QTest::newRow("zero before $") << QByteArray("0$5");
        QTest::newRow("two prefixes") << QByteArray("$x5");
        QTest::newRow("leading tab") << QByteArray("\t5");
        QTest::newRow("trailing tab") << QByteArray("5\t");
        // The literal is split so the zero and the 2 are not read as one octal escape, and the
        // length keeps the zero byte.
        QTest::newRow("zero byte inside") << QByteArray("1\0"
                                                        "2",
                                                        3);
        QTest::newRow("trailing zero byte") << QByteArray("12\0", 3);
        QTest::newRow("fullwidth digit") << QByteArray("１");
        QTest::newRow("high byte") << QByteArray("1\xb9");
    }
    void nonIntegerWords() {
        QFETCH(QByteArray, word);
        std::int32_t result = 0;
        QVERIFY(!TryWordToInt(word.toStdString(), result));
    }

    void booleanWords_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("isBoolean");
        QTest::addColumn<bool>("value");

        // Only the exact lower-case words true and false are booleans.
        QTest::newRow("true") << QByteArray("true") << true << true;
        QTest::newRow("false") << QByteArray("false") << true << false;
        QTest::newRow("capitalised True") << QByteArray("True") << false << false;
        QTest::newRow("upper case FALSE") << QByteArray("FALSE") << false << false;
        QTest::newRow("true followed by more") << QByteArray("trueish") << false << false;
        // The whole word must match, so a trailing zero byte makes it no boolean.
        QTest::newRow("true with zero byte") << QByteArray("true\0", 5) << false << false;
        QTest::newRow("prefix of false") << QByteArray("fals") << false << false;
        QTest::newRow("russian word") << QByteArray("истина") << false << false;
        QTest::newRow("digit one") << QByteArray("1") << false << false;
    }
    void booleanWords() {
        QFETCH(QByteArray, word);
        QFETCH(bool, isBoolean);
        QFETCH(bool, value);
        // Start from the opposite so a missing write shows; a failed test
        // must leave the value as it was.
        const bool before = !value;
        bool result = before;
        QCOMPARE(TryWordToBool(word.toStdString(), result), isBoolean);
        QCOMPARE(result, isBoolean ? value : before);
    }

    void parseLine_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArrayList>("elements");

        QTest::newRow("empty line") << QByteArray() << QByteArrayList{};
        // Every byte from 0 to 32, zero included, is trimmed from the ends, leaving no words.
        QTest::newRow("only codes 0 to 32")
            << QByteArray(" \t\r\n\x01\0\x1f  ", 10) << QByteArrayList{};
        // DEL, 127, is outside that range and makes a word.
        QTest::newRow("only DEL is one text")
            << QByteArray("\x7f\x7f") << QByteArrayList{"str:\x7f\x7f"};
        QTest::newRow("words in order, all kinds")
            << QByteArray("12 abc true false")
            << QByteArrayList{"int:12", "str:abc", "bool:истина", "bool:ложь"};
        // Only the space byte separates, and runs of spaces make no empty words.
        QTest::newRow("outer and repeated spaces")
            << QByteArray("  12 abc true  $1F ")
            << QByteArrayList{"int:12", "str:abc", "bool:истина", "int:31"};
        QTest::newRow("outer tabs trimmed")
            << QByteArray("\t\ta b\t") << QByteArrayList{"str:a", "str:b"};
        QTest::newRow("tab inside joins words")
            << QByteArray("a\tb c") << QByteArrayList{"str:a\tb", "str:c"};
        // The literal is split so the 2 is not read as part of the hex escape.
        QTest::newRow("no-break space utf-8 joins words") << QByteArray("1\xc2\xa0"
                                                                        "2")
                                                          << QByteArrayList{"str:1\xc2\xa0"
                                                                            "2"};
        // Byte 160 inside a line is word text, and at the ends it is not trimmed.
        QTest::newRow("byte 160 neither trimmed nor separator")
            << QByteArray("\xa0x\xa0 y") << QByteArrayList{"str:\xa0x\xa0", "str:y"};
        QTest::newRow("zero byte inside a word")
            << QByteArray("a\0b c", 5) << QByteArrayList{QByteArray("str:a\0b", 7), "str:c"};
        // Numbers show their value, so xbad is 0xBAD, 2989, and Xface is 0xFACE, 64206.
        QTest::newRow("value shown, not the typed form")
            << QByteArray("007 $FF -0 xbad Xface")
            << QByteArrayList{"int:7", "int:255", "int:0", "int:2989", "int:64206"};
        // A word the integer reading refuses falls back to text.
        QTest::newRow("range edges") << QByteArray("2147483648 -2147483648")
                                     << QByteArrayList{"str:2147483648", "int:-2147483648"};
        QTest::newRow("case-sensitive booleans")
            << QByteArray("True FALSE") << QByteArrayList{"str:True", "str:FALSE"};
        QTest::newRow("cyrillic words")
            << QByteArray("Привет, мир!") << QByteArrayList{"str:Привет,", "str:мир!"};
        QTest::newRow("single character words")
            << QByteArray("a 1 -") << QByteArrayList{"str:a", "int:1", "str:-"};
    }
    void parseLine() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArrayList, elements);
        ParseLine(line.toStdString());
        QVERIFY(ElemList);
        QCOMPARE(drainDescribed(*ElemList), elements);
    }

    void inputLineKeepsTrimmedLineWithSpace() {
        ParseLine("\t  a  b \r\n");
        // Bytes 0 to 32 go from both ends and one space is added, while the double space inside
        // stays.
        QCOMPARE(InputLine, std::string("a  b "));
        drainDescribed(*ElemList);
        ParseLine(" \t ");
        // A line of nothing but those bytes leaves only the added space.
        QCOMPARE(InputLine, std::string(" "));
        // An empty line still leaves a list, just with no first element.
        QCOMPARE(ElemList->First(), nullptr);
    }

    void eachParseGivesAFreshList() {
        ParseLine("one two");
        drainDescribed(*ElemList);
        // The second list holds only its own word, nothing left from the first parse.
        ParseLine("three");
        QCOMPARE(drainDescribed(*ElemList), QByteArrayList{"str:three"});
    }
};

QTEST_GUILESS_MAIN(InterpretTest)
#include "tst_interpret.moc"
