# Sample clips: a few seconds of our own art panned over a plain background, encoded by
# the ffmpeg tool into Video/<name>.mp4 in the resource root. They are what the video
# player is tested and benchmarked on, and what a built-in promotion list may point at.
# H.264 in MP4 with the index in front (faststart), no sound, small (about 15 KB each).
find_program(FFMPEG_TOOL ffmpeg)
if(NOT FFMPEG_TOOL)
    message(FATAL_ERROR
        "ffmpeg was not found; it makes the sample video clips from the game's art at build "
        "time. Install the Debian package ffmpeg (deps/install does this), then configure again.")
endif()

# inkbloom_video_clip(<name> <art png in the resource root> <background #RRGGBB> <x expression> <y>)
# The art is scaled to 120 x 120 pixels on a 320 x 180 clip of 3 s at 30 frames per second;
# <x expression> places its left edge over time t (seconds).
function(inkbloom_video_clip name art background x_expr y)
    set(art_png ${INKBLOOM_RESOURCE_ROOT}/${art}.png)
    set(out ${INKBLOOM_RESOURCE_ROOT}/Video/${name}.mp4)
    string(REPLACE "#" "0x" colour ${background})
    # Single-threaded and bit-exact so the same art gives the same file on every build.
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${INKBLOOM_RESOURCE_ROOT}/Video
        COMMAND ${FFMPEG_TOOL} -nostdin -hide_banner -loglevel error -y
                -f lavfi -i color=c=${colour}:s=320x180:r=30:d=3
                -loop 1 -framerate 30 -i ${art_png}
                -filter_complex "[1:v]scale=120:120[art];[0:v][art]overlay=x='${x_expr}':y=${y}:shortest=1,format=yuv420p"
                -c:v libx264 -preset medium -crf 26 -g 30 -threads 1 -an
                -movflags +faststart -map_metadata -1 -fflags +bitexact -flags:v +bitexact
                -f mp4 ${out}.partial
        COMMAND ${CMAKE_COMMAND} -E rename ${out}.partial ${out}
        DEPENDS ${art_png} ${CMAKE_CURRENT_LIST_FILE}
        COMMENT "Encoding sample clip Video/${name}.mp4"
        VERBATIM)
    set(RESOURCE_OUTPUTS ${RESOURCE_OUTPUTS} ${out} PARENT_SCOPE)
endfunction()

# A daisy drifting left to right over the sky, and a cup sliding the other way over sand.
inkbloom_video_clip(sample1 Texture/Flower_Daisy "#64B4F0" "-120+t*147" 30)
inkbloom_video_clip(sample2 Texture/Game/Cup "#F5C26B" "320-t*147" 30)
