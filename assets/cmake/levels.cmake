# Levels: every levels/map<N>.json is a Tiled map (docs/levels.md). tiledconv turns it into
# the map template Prefabs/Map/map<N>.json and the hint file Json/LinePrompt/Line<N>.json;
# the properties of all maps together become the Level_Item table source, which tablepack
# packs into Pack/ExcelData/Level_Item.bytes. A bad map fails the build with
# "assets/levels/map<N>.json: object: message".
file(GLOB LEVEL_MAPS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/levels/*.json)
set(level_map_files)
foreach(level_map IN LISTS LEVEL_MAPS)
    get_filename_component(map_name ${level_map} NAME_WE)
    string(REGEX REPLACE "^map" "" map_number ${map_name})
    file(RELATIVE_PATH level_map_file ${PROJECT_SOURCE_DIR} ${level_map})
    set(template_out ${INKBLOOM_RESOURCE_ROOT}/Prefabs/Map/${map_name}.json)
    set(hints_out ${INKBLOOM_RESOURCE_ROOT}/Json/LinePrompt/Line${map_number}.json)
    # The designers' other solutions stay out of the shipped resources: only the level
    # checker reads them.
    set(solutions_out ${CMAKE_CURRENT_BINARY_DIR}/levels/solutions/Solutions${map_number}.json)
    add_custom_command(OUTPUT ${template_out} ${hints_out} ${solutions_out}
        COMMAND $<TARGET_FILE:tiledconv> build ${level_map_file} --template ${template_out} --hints ${hints_out}
                --solutions ${solutions_out}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        DEPENDS ${level_map} tiledconv
        COMMENT "Converting level map ${map_name}"
        VERBATIM)
    list(APPEND RESOURCE_OUTPUTS ${template_out} ${hints_out} ${solutions_out})
    list(APPEND level_map_files ${level_map_file})
endforeach()

set(LEVEL_TABLE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/levels/Level_Item.tsv)
set(LEVEL_TABLE_OUT ${INKBLOOM_RESOURCE_ROOT}/Pack/ExcelData/Level_Item.bytes)
add_custom_command(OUTPUT ${LEVEL_TABLE_SOURCE}
    COMMAND $<TARGET_FILE:tiledconv> table --out ${LEVEL_TABLE_SOURCE} ${level_map_files}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DEPENDS ${LEVEL_MAPS} tiledconv
    COMMENT "Collecting the level table from the level maps"
    VERBATIM)
add_custom_command(OUTPUT ${LEVEL_TABLE_OUT}
    COMMAND $<TARGET_FILE:tablepack> pack ${LEVEL_TABLE_SOURCE} ${LEVEL_TABLE_OUT} --table Level_Item
    DEPENDS ${LEVEL_TABLE_SOURCE} tablepack
    COMMENT "Packing table Level_Item"
    VERBATIM)
list(APPEND RESOURCE_OUTPUTS ${LEVEL_TABLE_OUT})
