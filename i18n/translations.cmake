# The English translation: perimo_en.ts (kept by hand or with Qt Linguist) compiled by lrelease when
# building and built into the Qt Core library, which both the windows and perimo-cli link, as
# :/i18n/perimo_en.qm; likewise :/i18n/qt_ja.qm. Included from the top level, so that the rule and the
# library that takes its output live in one directory.
find_program(PERIMO_LRELEASE NAMES lrelease lrelease-qt6
    HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}" REQUIRED)
# qt_ja.ts gives Japanese to the few texts Qt writes itself on a command line.
foreach(name perimo_en qt_ja)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/i18n/${name}.qm)
    add_custom_command(OUTPUT ${qm}
        COMMAND ${PERIMO_LRELEASE} -silent ${CMAKE_CURRENT_LIST_DIR}/${name}.ts -qm ${qm}
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${name}.ts VERBATIM)
endforeach()
# One resource file in one target, so the rules above run once per build. Written only when its text
# changes: a configure run that rewrote it would have the resource compiled and everything relinked.
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/i18n/translations.qrc
    CONTENT "<RCC><qresource prefix=\"/i18n\"><file>perimo_en.qm</file><file>qt_ja.qm</file></qresource></RCC>\n")
target_sources(perimo_qtcore PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/i18n/translations.qrc)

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
