// perimo-cli's messages in the language the environment asks for.
#pragma once

#include <QString>
#include <exception>

class QTranslator;

namespace perimo {

// Installs the program's English translation when the environment asks for English; the messages
// stay in their own Japanese otherwise. `english` must outlive the run.
void useEnvironmentLanguage(QTranslator &english);

// The reason a core failure gives, in the language of the messages, after what it is about ("Red_Range:
// ..."); empty for a failure that is not the core's own.
QString coreReason(const std::exception &failure);

} // namespace perimo
