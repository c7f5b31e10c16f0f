target_link_libraries(${bench} PRIVATE db_drivers_sqlite db_components ${MX_SQLITE3_LIBRARY})
target_include_directories(${bench} PRIVATE ${MX_SQLITE3_INCLUDE_DIR})
