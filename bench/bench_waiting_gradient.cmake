target_link_libraries(${bench} PRIVATE util platform_gui_backend)
