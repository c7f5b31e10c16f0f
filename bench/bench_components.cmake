target_link_libraries(${bench} PRIVATE platform_gui)
