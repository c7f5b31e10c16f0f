target_link_libraries(${bench} PRIVATE platform_net platform_gui)
