// The failures the core reports by throwing; window handlers trap them and show their messages.
#pragma once

#include <stdexcept>

namespace perimo {

struct Error : std::runtime_error
{
    using std::runtime_error::runtime_error;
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
