/*
 * Installs a recording message handler and logs two messages while a PlatformStartGuard lives. It
 * checks that none arrive until the guard leaves its scope, when both arrive with their categories
 * in logging order. A later message then reaches the handler at once.
 */
#include "PlatformStartGuard.h"

#include <QLoggingCategory>
#include <QTest>

#include <vector>

namespace {

struct Received {
    QString category;
    QString text;

    bool operator==(const Received&) const = default;
};

// Shared by the handler and the test, so the test clears it first.
std::vector<Received> received;

void receive(QtMsgType, const QMessageLogContext& context, const QString& text) {
    // qWarning without a category reports the category "default".
    received.push_back({QString::fromLatin1(context.category), text});
}

Q_LOGGING_CATEGORY(platformCategory, "qt.qpa.test")

} // namespace

// Qt's messages while the platform starts are held, then go out as usual.
class StartGuardTest : public QObject {
    Q_OBJECT

private slots:
    void heldMessagesGoOutOnceInOrderAndLaterOnesPass() {
        received.clear();
        const QtMessageHandler before = qInstallMessageHandler(receive);
        {
            PlatformStartGuard guard(DisplayOptions{});
            qWarning("The style \"nosuchstyle\" does not exist");
            qCWarning(platformCategory, "a note from the platform");
            QVERIFY(received.empty());
        }
        const std::vector<Received> replayed{
            {"default", "The style \"nosuchstyle\" does not exist"},
            {"qt.qpa.test", "a note from the platform"}};
        QVERIFY(received == replayed);

        qWarning("after start-up");
        // Restored only after the last message, so that message is still recorded.
        qInstallMessageHandler(before);
        QCOMPARE(received.size(), replayed.size() + 1);
        QCOMPARE(received.back().text, QStringLiteral("after start-up"));
    }
};

QTEST_GUILESS_MAIN(StartGuardTest)
#include "tst_startguard.moc"
