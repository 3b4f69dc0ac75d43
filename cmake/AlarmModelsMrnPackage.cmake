# The CMake package of the installed library: find_package(AlarmModelsMrn) gives the imported targets
# AlarmModelsMrn::AlarmModelsMrn and AlarmModelsMrn::oastub (the platform API it links).
include(CMakePackageConfigHelpers)

install(EXPORT AlarmModelsMrnTargets NAMESPACE AlarmModelsMrn:: DESTINATION ${ALARMSCREEN_INSTALL_CMAKEDIR})
install(EXPORT AlarmModelsMrnPlatformTargets NAMESPACE AlarmModelsMrn:: DESTINATION ${ALARMSCREEN_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/AlarmModelsMrnConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/AlarmModelsMrnConfig.cmake
    INSTALL_DESTINATION ${ALARMSCREEN_INSTALL_CMAKEDIR}
    PATH_VARS ALARMSCREEN_INSTALL_PLUGINDIR CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/AlarmModelsMrnConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/AlarmModelsMrnConfig.cmake
    ${CMAKE_BINARY_DIR}/package/AlarmModelsMrnConfigVersion.cmake DESTINATION ${ALARMSCREEN_INSTALL_CMAKEDIR})
