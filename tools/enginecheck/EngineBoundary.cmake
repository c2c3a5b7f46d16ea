# Proves the engine cannot reach the game: compiled with exactly the engine library's
# include directories, an engine header compiles and a game header is not found; and no
# file under src/engine includes anything but engine headers by a quoted path (a relative
# "../game/..." would get past the include root).
#
# Run by CTest (tools/enginecheck/CMakeLists.txt): cmake -DCXX=... -DINCLUDES="a|b|..." -DSOURCE_DIR=... -DWORK_DIR=... -P EngineBoundary.cmake
# The build runs the scan alone before compiling the engine: -DSCAN_ONLY=ON -DSOURCE_DIR=...
# -DSTAMP=<file written on success>.

set(required SOURCE_DIR)
if(NOT SCAN_ONLY)
    list(APPEND required CXX INCLUDES WORK_DIR)
endif()
foreach(var IN LISTS required)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "EngineBoundary: ${var} is not set")
    endif()
endforeach()

if(NOT SCAN_ONLY)
    string(REPLACE "|" ";" include_dirs "${INCLUDES}")
    set(include_flags)
    foreach(dir IN LISTS include_dirs)
        list(APPEND include_flags "-I${dir}")
    endforeach()
    file(MAKE_DIRECTORY ${WORK_DIR})

    function(compile_probe name header out_result out_output)
        set(probe ${WORK_DIR}/${name}.cpp)
        file(WRITE ${probe} "#include \"${header}\"\nint main() { return 0; }\n")
        execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${include_flags} ${probe}
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        set(${out_result} ${result} PARENT_SCOPE)
        set(${out_output} "${output}" PARENT_SCOPE)
    endfunction()

    # With the engine's flags, the engine itself compiles: the failure below is not a broken probe.
    compile_probe(engine_probe "engine/Scene.h" result output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "EngineBoundary: an engine header does not compile with the engine's include directories:\n${output}")
    endif()

    # And a game header is not there to be found.
    compile_probe(game_probe "game/core/GameControl.h" result output)
    if(result EQUAL 0)
        message(FATAL_ERROR "EngineBoundary: game/core/GameControl.h compiles with the engine's include directories; "
                            "the engine's include root must not contain the game")
    endif()
    if(NOT output MATCHES "game/core/GameControl\\.h: No such file or directory")
        message(FATAL_ERROR "EngineBoundary: the game header probe failed, but not because the header was missing:\n${output}")
    endif()
endif()

# Quoted includes under src/engine name engine headers only.
file(GLOB_RECURSE engine_files ${SOURCE_DIR}/src/engine/*.h ${SOURCE_DIR}/src/engine/*.cpp)
if(NOT engine_files)
    message(FATAL_ERROR "EngineBoundary: no engine files under ${SOURCE_DIR}/src/engine")
endif()
set(offenders)
foreach(f IN LISTS engine_files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"" AND NOT CMAKE_MATCH_1 MATCHES "^engine/")
            file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
            list(APPEND offenders "${rel}: ${line}")
        elseif(line MATCHES "#[ \t]*include[ \t]*<game/")
            file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
            list(APPEND offenders "${rel}: ${line}")
        endif()
    endforeach()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "EngineBoundary: engine files include what is not the engine:\n  ${text}")
endif()
if(SCAN_ONLY)
    if(DEFINED STAMP)
        file(TOUCH ${STAMP})
    endif()
    return()
endif()
list(LENGTH engine_files scanned)
message(STATUS "EngineBoundary: the engine compiles alone, sees no game header; ${scanned} engine files include only the engine")
