#include "FormFixture.h"

using namespace Qt::StringLiterals;

// The input box's context menu: its language, and where the keyboard opens
// it.
class BoxMenuTest : public FormFixture {
    Q_OBJECT

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    // Each menu goes once the next one opens: a box whose menu is opened
    // again and again holds one.
    void openingTheMenuAgainLeavesOne() {
        for (int opened = 1; opened <= 3; ++opened) {
            QMenu* menu = openContextMenu();
            QVERIFY(menu);
            menu->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(edit->findChildren<QMenu*>().size(), 1);
    }

    void contextMenuSpeaksRussianUnderARussianLocale() {
        const QString catalogue =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_ru.qm"_s;
        if (!QFile::exists(catalogue))
            QSKIP("Qt's Russian translation is not installed (qt6-translations-l10n)");
        QTranslator* translator = InstallQtTranslations(QLocale(u"ru_RU"_s));
        QVERIFY2(translator, "Qt's Russian translation is installed, but was not loaded");
        QMenu* menu = openContextMenu();
        QVERIFY(menu);
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text().section(u'\t', 0, 0).remove(u'&');
        menu->close();
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QVERIFY2(texts.contains(u"Вставить"_s) && texts.contains(u"Выделить всё"_s),
                 qPrintable(texts.join(u", "_s)));
    }

    // Opened from the keyboard, by either menu key, the menu starts at its
    // first item, which a screen reader speaks as the menu opens.
    void keyboardOpensTheMenuAtItsFirstItem_data() {
        QTest::addColumn<bool>("shiftF10");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Menu key") << false << u"12"_s;
        QTest::newRow("Shift+F10") << true << u"12"_s;
        // Undo, Redo, Cut, Copy and Delete are disabled; Paste is the first.
        QTest::newRow("Menu key, empty box") << false << QString();
        QTest::newRow("Shift+F10, empty box") << true << QString();
    }
    void keyboardOpensTheMenuAtItsFirstItem() {
        QFETCH(bool, shiftF10);
        QFETCH(QString, typed);
        QApplication::clipboard()->setText(u"34"_s);
        typeText(edit, typed);
        QMenu* menu = nullptr;
        if (shiftF10) {
            QTest::keyClick(edit, Qt::Key_F10, Qt::ShiftModifier);
            menu = shownMenu();
        } else {
            menu = openContextMenu();
        }
        QVERIFY(menu);
        QAction* first = nullptr;
        for (QAction* action : menu->actions())
            if (first == nullptr && action->isEnabled() && !action->isSeparator())
                first = action;
        QVERIFY(first);
        QCOMPARE(menu->activeAction(), first);
        // In an empty box the first item that does anything pastes.
        QTest::keyClick(menu, Qt::Key_Return);
        if (typed.isEmpty())
            QCOMPARE(edit->text(), u"34"_s);
    }
};

QTEST_MAIN(BoxMenuTest)
#include "tst_boxmenu.moc"
