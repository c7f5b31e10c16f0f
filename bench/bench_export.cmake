target_link_libraries(${bench} PRIVATE export)
