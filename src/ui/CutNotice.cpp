#include "CutNotice.h"

#include <QTextBoundaryFinder>

namespace {

qsizetype graphemeClusters(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

// "не больше N" takes the genitive: singular after a number ending in 1
// (but not 11), plural after any other.
QString CutNoticeText(const QString& keptText) {
    const qsizetype count = graphemeClusters(keptText);
    const bool singular = count % 10 == 1 && count % 100 != 11;
    return QStringLiteral(u"Строка обрезана: в поле помещается не больше %1 %2.")
        .arg(count)
        .arg(singular ? QStringLiteral(u"знака") : QStringLiteral(u"знаков"));
}
