target_link_libraries(${bench} PRIVATE net)
# The scratch folder and the command runner of the tests.
target_sources(${bench} PRIVATE ${PROJECT_SOURCE_DIR}/tests/export/external_tools.cpp)
