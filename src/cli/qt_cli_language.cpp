// The windows' translations, read by the command line too.
#include "cli/qt_cli_language.h"

#include "common/errors.h"
#include "image/qt_translations.h"

#include <QCoreApplication>
#include <exception>

namespace perimo {

void useEnvironmentLanguage(LanguageSwitch &language)
{
    try {
        language.apply(environmentLanguage());
    } catch (const std::exception &) {
        // Nothing to do: the texts stay as they are written.
    }
}

QString coreReason(const std::exception &failure)
{
    const auto *error = dynamic_cast<const Error *>(&failure);
    if (!error)
        return {};
    const QString reason = QCoreApplication::translate("perimo::core", error->reason());
    if (error->subject().empty())
        return reason;
    return QString::fromStdString(error->subject()) + QStringLiteral(": ") + reason;
}

} // namespace perimo
