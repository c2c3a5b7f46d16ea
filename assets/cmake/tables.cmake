# Config tables: every tables/<Table>.tsv is checked and packed by tablepack into
# Pack/ExcelData/<Table>.bytes. A bad value fails the build with its file:row:column.
file(GLOB TABLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tables/*.tsv)
foreach(table_source IN LISTS TABLE_SOURCES)
    get_filename_component(table_name ${table_source} NAME_WE)
    set(table_out ${INKBLOOM_RESOURCE_ROOT}/Pack/ExcelData/${table_name}.bytes)
    add_custom_command(OUTPUT ${table_out}
        COMMAND $<TARGET_FILE:tablepack> pack ${table_source} ${table_out}
        DEPENDS ${table_source} tablepack
        COMMENT "Packing table ${table_name}"
        VERBATIM)
    list(APPEND RESOURCE_OUTPUTS ${table_out})
endforeach()
