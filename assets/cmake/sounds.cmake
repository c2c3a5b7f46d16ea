# Sounds: every assets/sounds/<Name>.json recipe is synthesised by our soundgen tool. Short
# effects ship as Music/<Name>.wav in the resource root (no decoding when they play); the
# music and every sound of a second or more are encoded by ffmpeg's libvorbis into
# Music/<Name>.ogg, a tenth of the WAV's size. A changed recipe or a rebuilt tool remakes it.
find_program(FFMPEG ffmpeg)
if(NOT FFMPEG)
    message(FATAL_ERROR
        "ffmpeg was not found; it encodes the game's music into Ogg Vorbis at build time. "
        "Install the Debian package ffmpeg (deps/install does this), then configure again.")
endif()
set(INKBLOOM_OGG_MIN_SECONDS 1.0)
file(GLOB SOUND_RECIPES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sounds/*.json)
foreach(recipe IN LISTS SOUND_RECIPES)
    get_filename_component(sound_name ${recipe} NAME_WLE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${recipe})
    file(READ ${recipe} recipe_text)
    string(JSON sound_length ERROR_VARIABLE no_length GET "${recipe_text}" length)
    if(NOT no_length AND sound_length GREATER_EQUAL INKBLOOM_OGG_MIN_SECONDS)
        set(sound_wav ${CMAKE_CURRENT_BINARY_DIR}/sounds/${sound_name}.wav)
        set(sound_out ${INKBLOOM_RESOURCE_ROOT}/Music/${sound_name}.ogg)
        # Bit-exact output (no random stream serial, no encoder tag) so a rebuild makes the
        # same file; a WAV of the same name left by an older build would be found first.
        add_custom_command(OUTPUT ${sound_out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/sounds ${INKBLOOM_RESOURCE_ROOT}/Music
            COMMAND $<TARGET_FILE:soundgen> ${recipe} ${sound_wav}
            COMMAND ${FFMPEG} -nostdin -loglevel error -y -i ${sound_wav} -map_metadata -1
                    -fflags +bitexact -flags:a +bitexact -c:a libvorbis -q:a 3 ${sound_out}.partial.ogg
            COMMAND ${CMAKE_COMMAND} -E rename ${sound_out}.partial.ogg ${sound_out}
            COMMAND ${CMAKE_COMMAND} -E rm -f ${INKBLOOM_RESOURCE_ROOT}/Music/${sound_name}.wav
            DEPENDS ${recipe} soundgen
            COMMENT "Synthesising and encoding Music/${sound_name}.ogg"
            VERBATIM)
    else()
        set(sound_out ${INKBLOOM_RESOURCE_ROOT}/Music/${sound_name}.wav)
        add_custom_command(OUTPUT ${sound_out}
            COMMAND $<TARGET_FILE:soundgen> ${recipe} ${sound_out}
            COMMAND ${CMAKE_COMMAND} -E rm -f ${INKBLOOM_RESOURCE_ROOT}/Music/${sound_name}.ogg
            DEPENDS ${recipe} soundgen
            COMMENT "Synthesising Music/${sound_name}.wav"
            VERBATIM)
    endif()
    list(APPEND RESOURCE_OUTPUTS ${sound_out})
endforeach()
