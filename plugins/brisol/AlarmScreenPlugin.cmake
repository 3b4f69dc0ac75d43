# Placing alarm-source plug-ins where a project finds them. The library loads "<name>.so" from the folder
# "bin/plugins" of each project level; the build keeps one such level of its own, ALARMSCREEN_PLUGIN_LEVEL, which
# the demo project's host and the tests add as a project level. Shared by the plug-ins of plugins/.
include_guard(GLOBAL)

set(ALARMSCREEN_PLUGIN_LEVEL ${CMAKE_BINARY_DIR}/pluginlevel CACHE INTERNAL
    "Project level of the build whose bin/plugins folder holds the built alarm-source plug-ins")

# Builds <target> as the Qt plug-in "<target>.so" (no "lib" prefix) linked against the shared library, and copies it
# into the plug-in folder of the build's project level after every build.
function(alarmscreen_add_source_plugin target)
    add_library(${target} MODULE ${ARGN})
    target_link_libraries(${target} PRIVATE AlarmModelsMrn)
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ALARMSCREEN_PLUGIN_LEVEL}/bin/plugins
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${ALARMSCREEN_PLUGIN_LEVEL}/bin/plugins/
        COMMENT "Placing ${target} in ${ALARMSCREEN_PLUGIN_LEVEL}/bin/plugins")
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${ALARMSCREEN_RPATH_PLUGIN}")
    install(TARGETS ${target} LIBRARY DESTINATION ${ALARMSCREEN_INSTALL_PLUGINDIR})
endfunction()
