// perimo_picture.so, found and checked as every module of the programs is (common/program_module.h).
#include "image/picture_module.h"

#include "common/errors.h"
#include "common/program_module.h"

#include <dlfcn.h>
#include <string>

namespace perimo {

namespace {

// The module's file name, as src/image/CMakeLists.txt builds it, is in the texts themselves.
const char *const kModuleFile = "perimo_picture.so";
const char *const kCannotLoad
    = PERIMO_TRANSLATE_NOOP("perimo::core", "画像を読むモジュール perimo_picture.so を読み込めません");
const char *const kForeign = PERIMO_TRANSLATE_NOOP(
    "perimo::core", "画像を読むモジュール perimo_picture.so は他のユーザーも書き換えられるので使いません");
const char *const kOtherBuild = PERIMO_TRANSLATE_NOOP(
    "perimo::core", "画像を読むモジュール perimo_picture.so はこのペリモのものではありません");

struct Module
{
    PerimoPictureDecode decode = nullptr;
    const char *reason = nullptr; // why it did not load
    std::string subject;
};

Module load()
{
    Module m;
    const OpenedModule opened = openModule(kModuleFile);
    m.subject = opened.subject;
    if (!opened.handle) {
        m.reason = opened.refusal == ModuleRefusal::Foreign ? kForeign : kCannotLoad;
        return m;
    }
    const auto interface = reinterpret_cast<PerimoPictureInterface>(
        ::dlsym(opened.handle, PERIMO_PICTURE_INTERFACE_SYMBOL));
    const auto decode
        = reinterpret_cast<PerimoPictureDecode>(::dlsym(opened.handle, PERIMO_PICTURE_DECODE_SYMBOL));
    if (!interface || !decode || interface() != kPerimoPictureInterface) {
        ::dlclose(opened.handle);
        m.reason = kOtherBuild;
        return m;
    }
    // Kept loaded to the end: the pictures it decoded are released by its code.
    m.decode = decode;
    return m;
}

} // namespace

PerimoPictureDecode pictureModuleDecode()
{
    static const Module m = load();
    if (!m.decode)
        throw IoError(m.reason, m.subject);
    return m.decode;
}

} // namespace perimo
