target_link_libraries(${bench} PRIVATE db_mysql db_components)
