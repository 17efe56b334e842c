// Qt's own log lines (its picture readers pass on libpng's and libjpeg's notes) told with the picture
// they came from, or kept out with --quiet.
#pragma once

#include <QStringList>

namespace perimo {

// Installs the handler for the whole run. Qt's lines written while a thread reads a picture go to that
// picture's notes (see QtNotesFor); the others are written as Qt writes them, but for its picture
// readers' lines, which `quiet` keeps out.
void installQtNotes(bool quiet);

// While it lives, the Qt lines of the calling thread are kept in `notes`, one a line, each naming its
// category, for the caller to tell with the picture's name.
class QtNotesFor
{
public:
    explicit QtNotesFor(QStringList &notes);
    ~QtNotesFor();
    QtNotesFor(const QtNotesFor &) = delete;
    QtNotesFor &operator=(const QtNotesFor &) = delete;

private:
    QStringList *m_previous;
};

} // namespace perimo
