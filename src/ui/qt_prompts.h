// The seam for everything a window needs from the desktop that blocks or waits.
#pragma once

#include <QString>
#include <optional>

namespace perimo {

// Values of a save dialog's flags: ask before replacing an existing file; the folder must exist; the
// file must exist (open dialogs only).
constexpr int kOverwritePrompt = 2;
constexpr int kPathMustExist = 2048;
constexpr int kFileMustExist = 4096;

// The answers to a question about work not saved: save it, go on without it, or stay.
enum class SaveChoice { Save, Discard, Cancel };

class Prompts
{
public:
    virtual ~Prompts() = default;

    // An OK-only message box without icon, captioned ペリモ.
    virtual void message(const QString &text) = 0;

    // A question box captioned ペリモ with はい and いいえ; true for はい. Closing it answers いいえ.
    virtual bool question(const QString &text) = 0;

    // A question captioned ペリモ about work not saved, with 保存, 保存しない and キャンセル placed as the
    // desktop places them. Closing it answers キャンセル.
    virtual SaveChoice askToSave(const QString &text) = 0;

    // The open dialog. `filter` is in the program's form "description|pattern;pattern".
    // Returns the chosen path, or the empty text when the user cancelled.
    virtual QString openFileName(const QString &filter) = 0;

    // The save dialog offering `name`; when it offers none, it starts at `suggestion` (a path, or the
    // empty text for the dialog's own start). Returns the chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> saveFileName(
        const QString &filter, int flags, const QString &name, const QString &suggestion)
        = 0;

    // Lets the event loop run all pending events.
    virtual void yield() = 0;

    // Whether a long task that checks often should show its progress and yield now. The desktop
    // says so about 30 times a second, so the checks cost next to nothing; by default, every time.
    virtual bool yieldDue() { return true; }
};

} // namespace perimo
