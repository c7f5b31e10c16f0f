find_package(ZLIB REQUIRED)
target_link_libraries(${bench} PRIVATE ui_visual ZLIB::ZLIB)
