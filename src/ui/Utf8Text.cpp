/*
 * Converts between QString and UTF-8 std::string; decoding keeps a leading byte-order mark as the
 * character U+FEFF instead of dropping it.
 */
#include "Utf8Text.h"

#include <QStringDecoder>

std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

QString FromUtf8(const std::string& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}
