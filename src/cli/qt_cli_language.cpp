// The windows' English translation, read by the command line too.
#include "cli/qt_cli_language.h"

#include "cli/message_language.h"
#include "common/errors.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstdlib>

// The translation is a resource compiled into a static library, whose initialiser the linker drops
// unless something names it.
static void initTranslations()
{
    Q_INIT_RESOURCE(translations);
}

namespace perimo {

void useEnvironmentLanguage(QTranslator &english)
{
    if (!environmentAsksForEnglish([](const char *name) { return std::getenv(name); }))
        return;
    initTranslations();
    if (english.load(QStringLiteral(":/i18n/perimo_en.qm")))
        QCoreApplication::installTranslator(&english);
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
