# Builds every alarm-source and panel plug-in, the shipped ones and those of the tests, into the one plug-in folder of
# the build: <build>/bin/plugins. The library loads "<name>.so" from the folder "bin/plugins" of each project level;
# the build folder is such a level (ALARMSCREEN_PLUGIN_LEVEL), laid out like an installed prefix, which tests and the
# host can add as a project level.
include_guard(GLOBAL)

set(ALARMSCREEN_PLUGIN_LEVEL ${CMAKE_BINARY_DIR} CACHE INTERNAL
    "Project level of the build whose bin/plugins folder holds the built plug-ins")

# alarmscreen_add_plugin(<target> [TEST] SOURCES <sources...>)
# A Qt plug-in "<target>.so" (no "lib" prefix) linked against the shared library. Only the plug-ins without TEST are
# installed, into the plug-in folder of the prefix.
function(alarmscreen_add_plugin target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "TEST" "" "SOURCES")
    add_library(${target} MODULE ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE AlarmModelsMrn)
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${ALARMSCREEN_PLUGIN_LEVEL}/bin/plugins)
    if(NOT arg_TEST)
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "${ALARMSCREEN_RPATH_PLUGIN}")
        install(TARGETS ${target} LIBRARY DESTINATION ${ALARMSCREEN_INSTALL_PLUGINDIR})
    endif()
endfunction()
