// Copies of perimo-cli, each in a folder of its own with one of the programs' modules lying beside it
// in another way: the tests of where a module is taken from and of every refusal.
#pragma once

#include "cli/cli_process.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace perimo::test {

struct ModuleCopy
{
    const char *name; // how the module lies beside the program
    std::filesystem::path program; // the copy of perimo-cli
    std::filesystem::path module; // where the program looks for the module
    std::string refusal; // what the program says of the module; empty: it is loaded
};

// In `folder`, a copy of the build's perimo-cli for each way the module `fileName` (built beside it)
// can lie there: copied with it, missing, not a library, cut short, a folder, a pipe, writable by others, and
// another module of the build (`otherFile`) under its name. The refusals are the module's file name and the
// program's words.
inline std::vector<ModuleCopy> moduleCopies(
    const std::filesystem::path &folder, const std::string &fileName, const std::string &otherFile)
{
    namespace fs = std::filesystem;
    const fs::path built = perimoCliPath();
    const fs::path module = built.parent_path() / fileName;
    const fs::path other = built.parent_path() / otherFile;
    const std::string cannotLoad = fileName + " を読み込めません";
    const struct
    {
        const char *name;
        std::function<void(const fs::path &)> place; // puts a module (or none) at this path
        std::string refusal;
    } ways[] = {
        { "copied with the program", [&](const fs::path &to) { fs::copy_file(module, to); }, {} },
        { "missing", [](const fs::path &) {}, cannotLoad },
        { "not a library", [](const fs::path &to) { writeFile(to, "not a library\n"); }, cannotLoad },
        { "cut short", // past its headers, before the end of what the loader maps
            [&](const fs::path &to) { writeFile(to, readFile(module).substr(0, 12000)); }, cannotLoad },
        { "a folder", [](const fs::path &to) { fs::create_directory(to); }, cannotLoad },
        { "a pipe", [](const fs::path &to) { ::mkfifo(to.c_str(), 0644); }, cannotLoad },
        { "writable by others",
            [&](const fs::path &to) {
                fs::copy_file(module, to);
                fs::permissions(to, fs::perms::others_write, fs::perm_options::add);
            },
            fileName + " は他のユーザーも書き換えられるので使いません" },
        { "another module of the build", [&](const fs::path &to) { fs::copy_file(other, to); },
            fileName + " はこのペリモのものではありません" },
    };
    std::vector<ModuleCopy> copies;
    for (const auto &way : ways) {
        const fs::path programFolder = folder / ("program" + std::to_string(copies.size()));
        fs::create_directories(programFolder);
        ModuleCopy &c = copies.emplace_back(
            ModuleCopy { way.name, programFolder / "perimo-cli", programFolder / fileName, way.refusal });
        fs::copy_file(built, c.program);
        way.place(c.module);
    }
    return copies;
}

} // namespace perimo::test
