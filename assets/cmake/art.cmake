# Art: every assets/svg/<path>.svg is rasterised by rsvg-convert into <path>.png in the
# resource root (assets/svg/Texture/Icon/Crown.svg -> Texture/Icon/Crown.png), at the
# size the SVG itself declares with its width and height, then recompressed losslessly by
# optipng (the same pixels in about two thirds of the bytes).
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
    message(FATAL_ERROR
        "rsvg-convert was not found; it turns the game's SVG art into PNG textures at build "
        "time. Install the Debian package librsvg2-bin (deps/install does this), then "
        "configure again.")
endif()
find_program(OPTIPNG optipng)
if(NOT OPTIPNG)
    message(FATAL_ERROR
        "optipng was not found; it recompresses the game's PNG textures at build time. Install "
        "the Debian package optipng (deps/install does this), then configure again.")
endif()

file(GLOB_RECURSE SVG_SOURCES CONFIGURE_DEPENDS
    RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/svg ${CMAKE_CURRENT_SOURCE_DIR}/svg/*.svg)
foreach(svg_rel IN LISTS SVG_SOURCES)
    string(REGEX REPLACE "\\.svg$" ".png" png_rel ${svg_rel})
    set(svg_src ${CMAKE_CURRENT_SOURCE_DIR}/svg/${svg_rel})
    set(png_out ${INKBLOOM_RESOURCE_ROOT}/${png_rel})
    get_filename_component(png_dir ${png_out} DIRECTORY)
    # Written beside the target and renamed, so a failed run never leaves a half PNG
    # that looks up to date.
    add_custom_command(OUTPUT ${png_out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
        COMMAND ${RSVG_CONVERT} --format=png --output=${png_out}.partial.png ${svg_src}
        COMMAND ${OPTIPNG} -quiet -o2 -strip all ${png_out}.partial.png
        COMMAND ${CMAKE_COMMAND} -E rename ${png_out}.partial.png ${png_out}
        DEPENDS ${svg_src}
        COMMENT "Rasterising ${png_rel}"
        VERBATIM)
    list(APPEND RESOURCE_OUTPUTS ${png_out})
endforeach()
