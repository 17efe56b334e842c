// A private-profile (INI) store: read and write one value of a hand-editable text file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace perimo {

// The value of `key` in `section` of an INI text, or the empty text when either is missing.
// Names match without regard to ASCII letter case; the value is what follows the first "=",
// with spaces and tabs trimmed and one enclosing pair of double or single quotes removed.
std::string profileValue(std::string_view content, std::string_view section, std::string_view key);

// The INI text with `key` in `section` set to `value`: an existing entry is replaced in place, a
// missing key is added after the last entry of its section, a missing section at the end. Every
// other byte of the text stays as it was; new lines end with CR LF.
std::string profileWithValue(
    std::string_view content, std::string_view section, std::string_view key, std::string_view value);

// A profile file larger than this is unreadable: reads give the empty text and writes are refused.
constexpr std::size_t kProfileFileLimit = std::size_t { 16 } << 20;

// The whole text of a profile file, read once; the empty text when the file is missing,
// unreadable or larger than kProfileFileLimit. Never throws.
std::string profileText(const std::filesystem::path &file);

// profileValue cut to at most maxBytes bytes (never inside a UTF-8 character) and to the text
// before a NUL.
std::string profileEntry(
    std::string_view content, std::string_view section, std::string_view key, std::size_t maxBytes);

// profileValue on a file, cut to at most maxBytes bytes (never inside a UTF-8 character) and to the
// text before a NUL. A missing or unreadable file reads as empty. Never throws.
std::string profileGet(const std::filesystem::path &file, std::string_view section, std::string_view key,
    std::size_t maxBytes = 1023);

// Stores one value in the file, creating it when missing. The new content goes to a temporary file
// in the same folder that is then renamed over the old one, so a failure leaves the old file whole.
// A file without its owner's write permission is left alone, a link is written through only to a
// regular file of this user, and nothing is created through a dangling link. Returns whether the
// value was stored. Never throws.
bool profilePut(const std::filesystem::path &file, std::string_view section, std::string_view key,
    std::string_view value);

// Keys and values in the order they are stored.
using ProfileEntries = std::vector<std::pair<std::string_view, std::string_view>>;

// profilePut for several values of one section: each goes into the text in turn, as a sequence of
// profilePut calls would put it, and the file is replaced once, so they are stored all or none.
bool profilePutAll(
    const std::filesystem::path &file, std::string_view section, const ProfileEntries &entries);

} // namespace perimo
