// File names as the system holds them (any bytes but NUL and '/') in QStrings and back, losslessly:
// a byte that is not part of well-formed UTF-8 is carried as the lone surrogate U+DC80 + its value
// less 0x80, as Python's surrogateescape does, so a name that is not valid UTF-8 still opens.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <string>

namespace perimo {

// The bytes as text: UTF-8 where they are well formed, each stray byte as its lone surrogate.
QString localNameText(const QByteArray &bytes);

// The bytes of a name that localNameText made, or the UTF-8 of any other text.
std::string localName(const QString &text);

// The program's arguments with every one decoded by localNameText (QCoreApplication's replace the
// bytes that are not UTF-8).
QStringList localArguments(int argc, char **argv);

// The local file a file URL names, its path's bytes as they are (QUrl::toLocalFile would replace the
// bytes that are not UTF-8).
QString localFileOf(const QUrl &url);

} // namespace perimo
