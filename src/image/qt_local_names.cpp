// Names with stray bytes carried through QString as lone surrogates.
#include "image/qt_local_names.h"

namespace perimo {

namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0.
qsizetype sequenceLength(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out: they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form, so E0 80 80 is refused.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 90 and above would pass U+10FFFF, the last code point.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name counts as stray, and the loop below never reads
    // past the end.
    if (bytes.size() - at < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const unsigned char b = byte(at + i);
        // Only the second byte has the narrowed range; later ones take any continuation byte.
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

constexpr char16_t kEscapeBase = 0xDC00;

bool isEscape(char16_t c)
{
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

} // namespace

// Well-formed runs are converted whole. ASCII is always well formed, so a stray byte is at least
// 0x80 and its escape lies within isEscape's range: E9 becomes U+DCE9.
QString localNameText(const QByteArray &bytes)
{
    QString text;
    qsizetype start = 0; // of the well-formed run not yet added
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = sequenceLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        text += QString::fromUtf8(bytes.constData() + start, at - start);
        text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
        // Only one byte is passed over, so the next is tried as a lead itself: E3 81 41 gives
        // U+DCE3, U+DC81, then A.
        start = ++at;
    }
    return text + QString::fromUtf8(bytes.constData() + start, bytes.size() - start);
}

std::string localName(const QString &text)
{
    std::string bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A pair's low half is never an escape: only a lone one is.
        if (!isEscape(c) || (i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())))
            continue;
        // The text before the escape goes first, to keep the bytes in order.
        bytes += QStringView(text).mid(start, i - start).toUtf8().toStdString();
        bytes += static_cast<char>(c - kEscapeBase);
        start = i + 1;
    }
    return bytes + QStringView(text).mid(start).toUtf8().toStdString();
}

QStringList localArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << localNameText(QByteArray(argv[i]));
    return arguments;
}

QString localFileOf(const QUrl &url)
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return url.toLocalFile();
    // The fully encoded path is pure ASCII, so toLatin1 loses nothing and %E9 comes back as the
    // single byte E9.
    return localNameText(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace perimo
