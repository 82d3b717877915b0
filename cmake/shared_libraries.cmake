# The platform layers' shared libraries: ELF files under the file names the plug-in looks for.

# tessary_dll(target file_name output_dir): the library as output_dir/file_name.dll, exporting what the calling
# folder's src/exports.map lets through, with the folder's include/ as its interface.
function(tessary_dll target file_name output_dir)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${file_name}
    PREFIX ""
    SUFFIX ".dll"
    LIBRARY_OUTPUT_DIRECTORY ${output_dir})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_options(${target} PRIVATE "-Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/src/exports.map")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/exports.map)
endfunction()
