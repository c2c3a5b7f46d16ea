# Sounds: every assets/sounds/<Name>.json recipe is synthesised by our soundgen tool into
# Music/<Name>.wav in the resource root. A changed recipe or a rebuilt tool remakes it.
file(GLOB SOUND_RECIPES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sounds/*.json)
foreach(recipe IN LISTS SOUND_RECIPES)
    get_filename_component(sound_name ${recipe} NAME_WLE)
    set(sound_out ${INKBLOOM_RESOURCE_ROOT}/Music/${sound_name}.wav)
    add_custom_command(OUTPUT ${sound_out}
        COMMAND $<TARGET_FILE:soundgen> ${recipe} ${sound_out}
        DEPENDS ${recipe} soundgen
        COMMENT "Synthesising Music/${sound_name}.wav"
        VERBATIM)
    list(APPEND RESOURCE_OUTPUTS ${sound_out})
endforeach()
