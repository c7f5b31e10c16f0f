target_link_libraries(${bench} PRIVATE ui_skin db_components db_drivers_mysql)
