// A message handler that ties Qt's lines to the picture being read on the same thread.
#include "cli/qt_cli_notes.h"

#include "image/qt_picture_file.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>

namespace perimo {

namespace {

const char *const kQtNote = QT_TRANSLATE_NOOP("perimo::cli", "Qt の注意 (%1): %2");

thread_local QStringList *t_notes = nullptr;
std::atomic<bool> g_quiet { false };
QtMessageHandler g_previous = nullptr;

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Failures and the end of the program stay Qt's own.
    const bool note = type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg;
    if (note && t_notes) {
        const QString category = context.category ? QString::fromLatin1(context.category) : QString();
        t_notes->append(QCoreApplication::translate("perimo::cli", kQtNote).arg(category, message));
        return;
    }
    if (note && g_quiet && fromPictureReaders(context))
        return;
    if (g_previous) {
        g_previous(type, context, message);
        return;
    }
    std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
}

} // namespace

void installQtNotes(bool quiet)
{
    g_quiet = quiet;
    const QtMessageHandler previous = qInstallMessageHandler(handle);
    if (previous != handle)
        g_previous = previous;
}

QtNotesFor::QtNotesFor(QStringList &notes)
    : m_previous(t_notes)
{
    t_notes = &notes;
}

QtNotesFor::~QtNotesFor()
{
    t_notes = m_previous;
}

} // namespace perimo
