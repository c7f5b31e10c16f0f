target_link_libraries(${bench} PRIVATE export)
# The report benchmark runs the report engine's test reports.
target_sources(${bench} PRIVATE
               ${PROJECT_SOURCE_DIR}/tests/platform/data/memory_data_set.cpp
               ${PROJECT_SOURCE_DIR}/tests/platform/report/report_fixtures.cpp)
