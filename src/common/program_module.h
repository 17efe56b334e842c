// Where the programs' modules are, and whether one may be loaded: the OCR module (perimo_ocr.so) and
// Qt's picture reader for perimo-cli (perimo_picture.so), each loaded only when first needed.
//
// An installed program (in the bin folder it was configured for) takes a module from the library
// folder it was configured for, by that absolute path; any other copy (the build tree, the tests'
// copies) takes it from its own folder. No search path, no current folder, no folder above the
// program's: and the file itself must belong to root or to this user and be writable by no one else,
// and is loaded from the very file checked, so no other user can plant a module.
#pragma once

#include <filesystem>
#include <string>

namespace perimo {

// Why a module was not opened.
enum class ModuleRefusal {
    None,
    CannotLoad, // missing, not a library, or a library it needs is missing
    Foreign, // not a regular file of root's or this user's, or writable by others
};

struct OpenedModule
{
    void *handle = nullptr; // dlopen's, or nullptr when refused
    ModuleRefusal refusal = ModuleRefusal::None;
    std::string subject; // the module's path, with dlerror's text where that says more
};

// Where the module of this file name is looked for (see above).
std::filesystem::path modulePath(const char *fileName);

// Opens the module `fileName` from modulePath, or tells why not. The caller checks its entry points
// (and closes it with dlclose when they are not this build's).
OpenedModule openModule(const char *fileName);

// Why a module was not loaded, each text naming the module (marked for translation by its caller).
struct ModuleTexts
{
    const char *cannotLoad;
    const char *foreign;
    const char *otherBuild;
};

// A module's one entry point, or why there is none: `reason` (one of the caller's texts) for `subject`.
struct ModuleEntry
{
    void *entry = nullptr;
    const char *reason = nullptr;
    std::string subject;
};

// Opens the module `fileName` (openModule) and takes its entry point `entrySymbol` when the module's
// `int interfaceSymbol()` answers `version`; a module of another build is closed, not called. A module
// taken stays loaded to the end: what its code made is released by its code.
ModuleEntry loadModuleEntry(const char *fileName, const char *interfaceSymbol, int version,
    const char *entrySymbol, const ModuleTexts &texts);

} // namespace perimo
