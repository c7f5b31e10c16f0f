target_link_libraries(${bench} PRIVATE db_drivers_interbase db_components)
