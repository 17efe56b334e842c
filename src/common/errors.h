// The failures the core reports by throwing; window handlers trap them and show their messages.
#pragma once

#include <stdexcept>
#include <string>

// Marks a core text for Qt's translation tools without any Qt here: the text stays as it is, and a
// front door translates it with the context "perimo::core" (lupdate reads this as QT_TRANSLATE_NOOP).
#define PERIMO_TRANSLATE_NOOP(context, text) text

namespace perimo {

// The reason a failure gives: a translatable text, and what it is about (a file, a key), if anything.
struct Error : std::runtime_error
{
    // `reason` is a text marked with PERIMO_TRANSLATE_NOOP("perimo::core", ...), kept as a pointer
    // so that a front door can translate it; `subject` is shown as it is, before the reason.
    explicit Error(const char *reason, std::string subject = {})
        : std::runtime_error(subject.empty() ? std::string(reason) : subject + ": " + reason)
        , m_reason(reason)
        , m_subject(std::move(subject))
    { }

    const char *reason() const { return m_reason; }
    const std::string &subject() const { return m_subject; }

private:
    const char *m_reason;
    std::string m_subject;
};

// A text that should hold a number does not.
struct ConversionError : Error
{
    using Error::Error;
};

// A number does not fit the place it goes to.
struct OverflowError : Error
{
    using Error::Error;
};

// A read past the end of what a file or table holds.
struct RangeError : Error
{
    using Error::Error;
};

// A file could not be opened, read or written.
struct IoError : Error
{
    using Error::Error;
};

} // namespace perimo
