// perimo-cli's messages in the language the environment asks for.
#pragma once

class QTranslator;

namespace perimo {

// Installs the program's English translation when the environment asks for English; the messages
// stay in their own Japanese otherwise. `english` must outlive the run.
void useEnvironmentLanguage(QTranslator &english);

} // namespace perimo
