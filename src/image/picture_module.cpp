// perimo_picture.so, found and checked as every module of the programs is (common/program_module.h).
#include "image/picture_module.h"

#include "common/errors.h"
#include "common/program_module.h"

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

} // namespace

PerimoPictureDecode pictureModuleDecode()
{
    // (The pictures it decoded are released by its code: it stays loaded.)
    static const ModuleEntry m = loadModuleEntry(kModuleFile, PERIMO_PICTURE_INTERFACE_SYMBOL,
        kPerimoPictureInterface, PERIMO_PICTURE_DECODE_SYMBOL, { kCannotLoad, kForeign, kOtherBuild });
    if (!m.entry)
        throw IoError(m.reason, m.subject);
    return reinterpret_cast<PerimoPictureDecode>(m.entry);
}

} // namespace perimo
