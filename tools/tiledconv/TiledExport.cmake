# Opens every level map with Tiled's own command line (offscreen) and exports it as Tiled
# saves it; the export must succeed, and the saved map must convert to the same template
# and hint file as the original. Run with -DTILED -DTILEDCONV -DLEVELS -DWORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/saved ${WORK_DIR}/out ${WORK_DIR}/config ${WORK_DIR}/runtime)
file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(GLOB maps ${LEVELS}/*.json)
list(LENGTH maps count)
if(count EQUAL 0)
    message(FATAL_ERROR "no level maps in ${LEVELS}")
endif()
set(failures 0)
foreach(map IN LISTS maps)
    get_filename_component(name ${map} NAME)
    get_filename_component(stem ${map} NAME_WE)
    # Tiled keeps its settings in the work folder, not in the user's home.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=${WORK_DIR}/config
                XDG_RUNTIME_DIR=${WORK_DIR}/runtime HOME=${WORK_DIR}/config
                ${TILED} --export-map json ${map} ${WORK_DIR}/saved/${name}
        RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK_DIR}/saved/${name})
        message(SEND_ERROR "${name}: Tiled cannot open the map (${rc}): ${output}")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()
    foreach(source IN ITEMS original saved)
        if(source STREQUAL "original")
            set(input ${map})
        else()
            set(input ${WORK_DIR}/saved/${name})
        endif()
        execute_process(
            COMMAND ${TILEDCONV} build ${input} --template ${WORK_DIR}/out/${source}-${stem}.json
                    --hints ${WORK_DIR}/out/${source}-${stem}-hints.json
            RESULT_VARIABLE rc ERROR_VARIABLE output)
        if(NOT rc EQUAL 0)
            message(SEND_ERROR "${name} (${source}): does not convert: ${output}")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
    foreach(suffix IN ITEMS "" "-hints")
        execute_process(
            COMMAND ${TILEDCONV} compare ${WORK_DIR}/out/original-${stem}${suffix}.json ${WORK_DIR}/out/saved-${stem}${suffix}.json
            RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT rc EQUAL 0)
            message(SEND_ERROR "${name}: saved by Tiled it converts differently: ${output}")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} problems with the level maps")
endif()
message(STATUS "${count} level maps open in Tiled and convert the same after Tiled saved them")
