/*
 * Checks that TaList starts empty, chains added elements through their own next links in add
 * order, and leaves the elements to their owner. The shared releases count is expected to rise
 * only when the vector frees them.
 */
#include "TCountedElem.h"
#include "list/UList.h"

#include <QTest>

#include <memory>
#include <vector>

class ListTest : public QObject {
    Q_OBJECT

private slots:
    void newListIsEmpty() {
        const TaList list;
        QCOMPARE(list.First(), nullptr);
    }

    void oneAddedElementIsFirstAndLast() {
        int releases = 0;
        TCountedElem a("a", releases);
        TaList list;
        list.Add(&a);
        QCOMPARE(list.First(), &a);
        QCOMPARE(a.GetNext(), nullptr);
    }

    void walkYieldsAddOrder() {
        int releases = 0;
        TCountedElem a("a", releases), b("b", releases), c("c", releases);
        // Declared after the elements, so the list is destroyed first and never outlives them.
        TaList list;
        list.Add(&a);
        list.Add(&b);
        list.Add(&c);
        QCOMPARE(list.First(), &a);
        QCOMPARE(a.GetNext(), &b);
        QCOMPARE(b.GetNext(), &c);
        QCOMPARE(c.GetNext(), nullptr);
    }

    void listNeverReleasesItsElements() {
        int releases = 0;
        std::vector<std::unique_ptr<TCountedElem>> elems;
        {
            TaList list;
            for (const char* line : {"a", "b", "c"}) {
                elems.push_back(std::make_unique<TCountedElem>(line, releases));
                list.Add(elems.back().get());
            }
        }
        QCOMPARE(releases, 0);
        elems.clear();
        QCOMPARE(releases, 3);
    }
};

QTEST_GUILESS_MAIN(ListTest)
#include "tst_list.moc"
