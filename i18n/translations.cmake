# The English translation: perimo_en.ts (kept by hand or with Qt Linguist) compiled by lrelease when
# building and built into the picture library, which both the windows and perimo-cli link, as
# :/i18n/perimo_en.qm. Included from the top level, so that the rule and the library that takes its
# output live in one directory.
find_program(PERIMO_LRELEASE NAMES lrelease lrelease-qt6
    HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}" REQUIRED)
set(qm ${CMAKE_CURRENT_BINARY_DIR}/i18n/perimo_en.qm)
add_custom_command(OUTPUT ${qm}
    COMMAND ${PERIMO_LRELEASE} -silent ${CMAKE_CURRENT_LIST_DIR}/perimo_en.ts -qm ${qm}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/perimo_en.ts VERBATIM)
# One resource file in one target, so the rule above runs once per build.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/i18n/translations.qrc
    "<RCC><qresource prefix=\"/i18n\"><file>perimo_en.qm</file></qresource></RCC>\n")
target_sources(perimo_image PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/i18n/translations.qrc)

# `cmake --build <dir> --target update_translations` gathers new texts from the sources into the
# .ts file, where each needs its English before the English test passes.
find_program(PERIMO_LUPDATE NAMES lupdate lupdate-qt6
    HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}")
if(PERIMO_LUPDATE)
    add_custom_target(update_translations
        COMMAND ${PERIMO_LUPDATE} -silent -locations none -no-obsolete -source-language ja -target-language en
            -tr-function-alias QT_TRANSLATE_NOOP+=PERIMO_TRANSLATE_NOOP
            ${PROJECT_SOURCE_DIR}/src -ts ${CMAKE_CURRENT_LIST_DIR}/perimo_en.ts
        VERBATIM)
endif()
