target_link_libraries(${bench} PRIVATE ui_skin)
