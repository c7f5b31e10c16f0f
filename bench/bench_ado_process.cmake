target_link_libraries(${bench} PRIVATE db_drivers_ado db_components)
target_include_directories(${bench} PRIVATE ${MX_ODBC_INCLUDE_DIR})
